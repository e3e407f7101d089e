#include "App/SingleInstance.hpp"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "Platform/Crypto.hpp"

namespace orvik {

namespace fs = std::filesystem;

namespace {

const QByteArray kActivation(SingleInstance::activationMessage);

// Whether the process at the other end of `socket` runs as this user.
bool peerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

// Asks the process listening on `path` to come forward. It may have taken the lock a moment ago and not
// be listening yet, so connecting is tried for a few seconds.
bool sendActivation(const QString& path) {
  for (int attempt = 0; attempt < 30; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(500)) {
      socket.write(kActivation);
      const bool sent = socket.waitForBytesWritten(2000);
      socket.disconnectFromServer();
      if (sent) return true;
    }
    QThread::msleep(100);
  }
  return false;
}

// "orvik-" and 16 hex digits of the data folder's hash, so that each data folder has its own socket.
QString socketPathFor(const fs::path& dataFolder) {
  std::error_code error;
  fs::path folder = fs::weakly_canonical(dataFolder, error);
  if (error) folder = dataFolder.lexically_normal();
  const std::string digest = sundrelane::Crypto::sha256Hex(folder.string()).substr(0, 16);
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/orvik-") +
         QString::fromStdString(digest) + QStringLiteral(".socket");
}

}  // namespace

SingleInstance::SingleInstance(fs::path dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)), socketPath_(socketPathFor(dataFolder_)) {}

SingleInstance::~SingleInstance() {
  if (lockFile_ >= 0) ::close(lockFile_);
}

QString SingleInstance::socketPath() const { return socketPath_; }

SingleInstance::Claim SingleInstance::claim() {
  const fs::path lockPath = dataFolder_ / "orvik.lock";
  const int file = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) {
    std::fprintf(stderr, "Orvik cannot make its lock file %s: %s\n", lockPath.c_str(), std::strerror(errno));
    return Claim::first;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(file);
    if (error == EWOULDBLOCK) {
      if (!sendActivation(socketPath_)) {
        std::fprintf(stderr, "Orvik is already running with this data folder and did not answer.\n");
      }
      return Claim::handedOver;
    }
    std::fprintf(stderr, "Orvik cannot lock %s: %s\n", lockPath.c_str(), std::strerror(error));
    return Claim::first;
  }
  lockFile_ = file;
  listen();
  return Claim::first;
}

void SingleInstance::listen() {
  const QString& path = socketPath_;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Only the holder of the lock listens, so a socket file found here was left by a process that ended.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    std::fprintf(stderr, "Orvik cannot listen on %s: %s\n", qPrintable(path), qPrintable(server_->errorString()));
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
      socket->abort();
      continue;
    }
    // A peer that never finishes its message is dropped.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
    auto received = std::make_shared<QByteArray>();
    const auto read = [this, socket, received] {
      received->append(socket->readAll());
      if (*received == kActivation) {
        socket->disconnectFromServer();
        emit activationRequested();
      } else if (!kActivation.startsWith(*received)) {
        socket->abort();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    if (socket->bytesAvailable() > 0) read();
  }
}

}  // namespace orvik
