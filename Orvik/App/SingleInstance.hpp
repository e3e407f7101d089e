#pragma once

#include <QObject>
#include <QString>

#include <filesystem>

class QLocalServer;

namespace orvik {

// Keeps a data folder to one Orvik process: two processes writing the same stores would lose data. The
// first process holds an exclusive lock on a file in the data folder for its whole run and listens on a
// local socket in the user's runtime folder, named after the data folder; a later launch finds the lock
// taken, hands its activation to the first over that socket and ends. Main thread only.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // The one message a later launch sends; anything else is refused.
  static constexpr char activationMessage[] = "activate\n";

  enum class Claim {
    first,       // this process holds the data folder
    handedOver,  // another process holds it and was asked to come forward: end this one
  };

  explicit SingleInstance(std::filesystem::path dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock. On success starts listening and returns Claim::first; when another process holds the
  // lock, asks it to come forward and returns Claim::handedOver. A lock file that cannot be made or locked
  // for another reason does not stop the start (there is no second process to protect from): it returns
  // Claim::first and reports why on standard error.
  Claim claim();

  // The local socket's full path: "orvik-" and 16 hex digits of the data folder's hash, ".socket", in
  // $XDG_RUNTIME_DIR (Qt's private runtime folder when that is unset).
  QString socketPath() const;

 signals:
  // A later launch on the same data folder asked this process to come forward.
  void activationRequested();

 private:
  void listen();
  void accept();

  std::filesystem::path dataFolder_;
  QString socketPath_;
  int lockFile_ = -1;
  QLocalServer* server_ = nullptr;
};

}  // namespace orvik
