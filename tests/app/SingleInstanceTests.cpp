/*
 * Checks that one process at a time holds a data folder and that later launches reach it over a
 * local socket. A SingleInstance claims a temporary folder, then a real app process, another
 * SingleInstance or a bare socket plays the later launch. Activations are counted by a QSignalSpy,
 * which has to be attached before the later launch, and the event loop has to run before the count
 * is read.
 */
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "App/SingleInstance.hpp"
#include "Platform/Files.hpp"
#include "support/AppEnvironment.hpp"
#include "support/TempDir.hpp"

namespace single_instance_tests {

using orvik::SingleInstance;
using orvik::test::TempDir;
using Claim = SingleInstance::Claim;

namespace {

std::filesystem::path madeFolder(const std::filesystem::path& folder) {
  sundrelane::Files::makeFolders(folder);
  return folder;
}

bool waitForActivations(const QSignalSpy& spy, int count) {
  // Returns as soon as the count is reached, so the ten seconds are spent in full only on failure.
  // A surplus passes too, which is why the checks for no activation wait a fixed time instead.
  return QTest::qWaitFor([&] { return spy.count() >= count; }, 10000);
}

TEST(SingleInstance, ASecondLaunchOfTheAppBringsTheFirstForwardAndEnds) {
  const TempDir home;
  SingleInstance first(madeFolder(home / "data" / "Sundrelane"));
  ASSERT_EQ(first.claim(), Claim::first);
  const QSignalSpy activations(&first, &SingleInstance::activationRequested);

  QProcess second;
  second.setProcessEnvironment(orvik::test::appEnvironment(home));
  second.start(ORVIK_APP_BINARY, {});
  if (!second.waitForFinished(30000)) {
    second.kill();
    second.waitForFinished();
    FAIL() << "the second launch kept running";
  }
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(waitForActivations(activations, 1));
  // The second launch never got as far as its settings.
  EXPECT_FALSE(std::filesystem::exists(home / "config" / "Sundrelane" / "settings.json"));
}

TEST(SingleInstance, KeepsEachDataFolderToItsOwnProcess) {
  const TempDir home;
  SingleInstance firstOfA(madeFolder(home / "a"));
  SingleInstance firstOfB(madeFolder(home / "b"));
  ASSERT_EQ(firstOfA.claim(), Claim::first);
  ASSERT_EQ(firstOfB.claim(), Claim::first);
  EXPECT_NE(firstOfA.socketPath(), firstOfB.socketPath());
  // Only the bits of group and others are kept: a socket of mode 0600 gives 0 here, while 0660
  // would leave 0060 and fail.
  const auto permissions = std::filesystem::status(firstOfA.socketPath().toStdString()).permissions();
  EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  const QSignalSpy activationsOfA(&firstOfA, &SingleInstance::activationRequested);
  const QSignalSpy activationsOfB(&firstOfB, &SingleInstance::activationRequested);

  // Another spelling of folder a: the claim has to go by the folder itself, not by the text of its
  // path.
  SingleInstance laterOfA(home / "a" / ".." / "a");
  EXPECT_EQ(laterOfA.claim(), Claim::handedOver);
  ASSERT_TRUE(waitForActivations(activationsOfA, 1));
  QTest::qWait(100);
  EXPECT_EQ(activationsOfB.count(), 0);
}

TEST(SingleInstance, AnswersNothingButTheActivationMessage) {
  const TempDir home;
  SingleInstance first(madeFolder(home / "data"));
  ASSERT_EQ(first.claim(), Claim::first);
  const QSignalSpy activations(&first, &SingleInstance::activationRequested);

  // Near misses: no line end, two messages in one write, another word, the wrong case and nothing
  // at all.
  for (const QByteArray& message : {QByteArray("activate"), QByteArray("activate\nactivate\n"),
                                    QByteArray("quit\n"), QByteArray("ACTIVATE\n"), QByteArray()}) {
    QLocalSocket socket;
    socket.connectToServer(first.socketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(message);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
  }
  QTest::qWait(300);
  EXPECT_EQ(activations.count(), 0);

  // A message that is accepted after the five refused ones shows that the zero above was not due
  // to a listener that had stopped.
  QLocalSocket socket;
  socket.connectToServer(first.socketPath());
  ASSERT_TRUE(socket.waitForConnected(2000));
  socket.write(SingleInstance::activationMessage);
  socket.waitForBytesWritten(2000);
  ASSERT_TRUE(waitForActivations(activations, 1));
}

}  // namespace

}  // namespace single_instance_tests
