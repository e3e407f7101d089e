// The application program as a user starts it: what it has loaded by its first frame with content.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include "App/FirstFrameMark.hpp"
#include "support/AppEnvironment.hpp"
#include "support/TempDir.hpp"

namespace program_start_tests {

using orvik::test::TempDir;

namespace {

// The libraries of process `pid` mapped now, one file per line.
QString mappedFiles(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(maps.readAll());
}

TEST(ProgramStart, TheWebEngineIsNotLoadedBeforeTheBrowserIsUsed) {
  const TempDir home;
  QProcess app;
  QProcessEnvironment environment = orvik::test::appEnvironment(home);
  environment.insert("ORVIK_FIRST_FRAME_MARK", "1");
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::SeparateChannels);
  app.start(ORVIK_APP_BINARY, {});
  ASSERT_TRUE(app.waitForStarted(10000));
  QByteArray told;
  const bool waited = QTest::qWaitFor(
      [&] {
        told += app.readAllStandardError();
        return told.contains(orvik::kFirstFrameMark) || app.state() == QProcess::NotRunning;
      },
      30000);
  const bool marked = waited && told.contains(orvik::kFirstFrameMark);
  const QString mapped = mappedFiles(app.processId());
  app.terminate();
  if (!app.waitForFinished(10000)) {
    app.kill();
    app.waitForFinished();
  }
  ASSERT_TRUE(marked && !mapped.isEmpty()) << "the program marked no frame:\n" << told.toStdString();
  EXPECT_TRUE(mapped.contains("libQt6Quick.so")) << "the maps were not read";
  EXPECT_FALSE(mapped.contains("WebEngine", Qt::CaseInsensitive));
}

}  // namespace

}  // namespace program_start_tests
