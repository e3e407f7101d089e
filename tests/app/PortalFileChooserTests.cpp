// The desktop portal's save dialog and folder chooser, asked over a private bus of a fake portal: what the
// app asks for, what it takes from the answers, and when it shows its own dialog instead.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include <optional>
#include <vector>

#include "Controls/PortalFileChooser.hpp"
#include "MainWindowFixture.hpp"
#include "support/DesktopEnv.hpp"

namespace portal_file_chooser_tests {

using namespace orvik;
using namespace orvik::test;
namespace fs = std::filesystem;

namespace {

const QString kService = QStringLiteral("org.orvik.test.Portal");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A file chooser portal: notes what it is asked and answers each request with `response` and `uris`.
class FakePortal final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
  Q_PROPERTY(uint version READ version)

 public:
  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}
  uint version() const { return versionNumber; }

  uint versionNumber = 4;
  uint response = 0;
  QStringList uris;
  struct Asked {
    QString method;
    QString title;
    QVariantMap options;
  };
  std::vector<Asked> asked;

 public Q_SLOTS:
  QDBusObjectPath SaveFile(const QString&, const QString& title, const QVariantMap& options, const QDBusMessage& call) {
    return answer(QStringLiteral("SaveFile"), title, options, call);
  }
  QDBusObjectPath OpenFile(const QString&, const QString& title, const QVariantMap& options, const QDBusMessage& call) {
    return answer(QStringLiteral("OpenFile"), title, options, call);
  }

 private:
  // The request's path follows from the caller's name and its token, as the portal documents it.
  QDBusObjectPath answer(const QString& method, const QString& title, const QVariantMap& options,
                         const QDBusMessage& call) {
    asked.push_back({method, title, options});
    QString sender = call.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = kPath + "/request/" + sender + "/" + options.value("handle_token").toString();
    QTimer::singleShot(0, this, [this, path] {
      QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
      signal << response << QVariantMap{{"uris", uris}};
      bus_.send(signal);
    });
    return QDBusObjectPath(path);
  }

  QDBusConnection bus_;
};

class PortalFileChooserTest : public ::testing::Test {
 protected:
  PrivateBus bus;
  std::optional<PortalFileChooser::Answer> answer;

  void TearDown() override {
    QDBusConnection::disconnectFromBus("portal-client");
    QDBusConnection::disconnectFromBus("portal-service");
  }
  QDBusConnection client() { return QDBusConnection::connectToBus(bus.address(), "portal-client"); }
  QDBusConnection service() { return QDBusConnection::connectToBus(bus.address(), "portal-service"); }
  PortalFileChooser::Answered keep() {
    answer.reset();
    return [this](PortalFileChooser::Answer a) { answer = std::move(a); };
  }
  bool answered() { return waitFor([&] { return answer.has_value(); }); }
  // Puts `portal` on the bus under the portal's name and path.
  bool publish(FakePortal& portal) {
    return service().registerObject(kPath, &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
           service().registerService(kService);
  }
};

}  // namespace

TEST_F(PortalFileChooserTest, AsksThePortalsSaveDialogAndTakesItsAnswer) {
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  FakePortal portal(service());
  ASSERT_TRUE(publish(portal));
  PortalFileChooser chooser(client(), kService);

  portal.uris = {"file:///home/ana/Docs/Memo%20for%20Ana.pdf"};
  chooser.saveFile("Save the memo as a PDF", "Memo.pdf", "PDF (*.pdf)", ".pdf", "/home/ana/Docs", keep());
  ASSERT_TRUE(answered());
  EXPECT_EQ(answer->outcome, PortalFileChooser::Outcome::chosen);
  EXPECT_EQ(answer->path, fs::path("/home/ana/Docs/Memo for Ana.pdf"));
  ASSERT_EQ(portal.asked.size(), 1u);
  const FakePortal::Asked& asked = portal.asked[0];
  EXPECT_EQ(asked.method, "SaveFile");
  EXPECT_EQ(asked.title, "Save the memo as a PDF");
  EXPECT_EQ(asked.options.value("current_name").toString(), "Memo.pdf");
  EXPECT_EQ(asked.options.value("current_folder").toByteArray(), QByteArray("/home/ana/Docs\0", 15));
  EXPECT_TRUE(asked.options.value("modal").toBool());
  EXPECT_EQ(asked.options.value("filters").value<QDBusArgument>().currentSignature(), "a(sa(us))");

  // Cancelled in the portal: nothing is chosen, and the app shows nothing of its own.
  portal.response = 1;
  chooser.saveFile("Save", "Memo.pdf", "PDF (*.pdf)", ".pdf", "/home/ana/Docs", keep());
  ASSERT_TRUE(answered());
  EXPECT_EQ(answer->outcome, PortalFileChooser::Outcome::cancelled);
}

TEST_F(PortalFileChooserTest, ChoosesFoldersOnlyWithAPortalThatCan) {
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  FakePortal portal(service());
  ASSERT_TRUE(publish(portal));
  PortalFileChooser chooser(client(), kService);

  portal.uris = {"file:///home/ana/Notes"};
  chooser.chooseFolder("Choose a folder for notes", "Use for notes", "/home/ana/Documents", keep());
  ASSERT_TRUE(answered());
  EXPECT_EQ(answer->outcome, PortalFileChooser::Outcome::chosen);
  EXPECT_EQ(answer->path, fs::path("/home/ana/Notes"));
  ASSERT_EQ(portal.asked.size(), 1u);
  EXPECT_EQ(portal.asked[0].method, "OpenFile");
  EXPECT_TRUE(portal.asked[0].options.value("directory").toBool());
  EXPECT_EQ(portal.asked[0].options.value("accept_label").toString(), "Use for notes");
  EXPECT_EQ(portal.asked[0].options.value("current_folder").toByteArray(), QByteArray("/home/ana/Documents\0", 20));

  // A portal before version 3 would offer files: the app's own chooser shows instead.
  portal.versionNumber = 2;
  chooser.chooseFolder("Choose", "Use", "/home/ana", keep());
  ASSERT_TRUE(answered());
  EXPECT_EQ(answer->outcome, PortalFileChooser::Outcome::unavailable);
  EXPECT_EQ(portal.asked.size(), 1u);
}

TEST_F(PortalFileChooserTest, WithoutAPortalTheAppsOwnDialogAnswersOneRequestAtATime) {
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  PortalFileChooser chooser(client(), kService);
  chooser.saveFile("Save", "Memo.pdf", "PDF (*.pdf)", ".pdf", "/tmp", keep());
  ASSERT_TRUE(answered());
  EXPECT_EQ(answer->outcome, PortalFileChooser::Outcome::unavailable);

  // The session shows the app's own dialog, whose answer goes to the request; a newer request answers
  // the one still open with nothing.
  ChooserSession session("org.orvik.test.NoPortal");
  int shown = 0;
  std::vector<std::optional<fs::path>> answers;
  const auto note = [&](std::optional<fs::path> chosen) { answers.push_back(std::move(chosen)); };
  session.askFolder({"Choose", "Use", "/tmp"}, note, [&] { ++shown; });
  ASSERT_TRUE(waitFor([&] { return shown == 1; }));
  session.askSave({"Save", "Memo.pdf", "PDF (*.pdf)"}, "/tmp", note, [&] { ++shown; });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::nullopt);
  ASSERT_TRUE(waitFor([&] { return shown == 2; }));
  session.answerOwn(fs::path("/tmp/Memo.pdf"));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], fs::path("/tmp/Memo.pdf"));
  session.answerOwn(fs::path("/tmp/Other.pdf"));
  EXPECT_EQ(answers.size(), 2u);
}

}  // namespace portal_file_chooser_tests

#include "PortalFileChooserTests.moc"
