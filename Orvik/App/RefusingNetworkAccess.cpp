/*
 * Each request is counted and answered with a reply built in its failed state, whose signals
 * follow from the event loop; the base class's createRequest is not called, so no transfer starts.
 */
#include "App/RefusingNetworkAccess.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <atomic>

namespace orvik {

namespace {

// Managers on several threads add to this one count, hence atomic.
std::atomic<int> refused{0};

// A reply that has already failed: no connection is made, no byte is sent.
class RefusedReply final : public QNetworkReply {
 public:
  RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
      : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    setOpenMode(QIODevice::ReadOnly);
    setError(QNetworkReply::ContentAccessDenied, QStringLiteral("Orvik loads nothing from the network here."));
    setFinished(true);
    // Emitted straight from the constructor, these signals would be lost, since the caller has no
    // reply to connect to yet.
    QTimer::singleShot(0, this, [this] {
      emit errorOccurred(QNetworkReply::ContentAccessDenied);
      emit finished();
    });
  }
  // Nothing is under way to stop: the reply is finished from its construction.
  void abort() override {}
  qint64 bytesAvailable() const override { return 0; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
};

class RefusingManager final : public QNetworkAccessManager {
 public:
  using QNetworkAccessManager::QNetworkAccessManager;

 protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override {
    ++refused;
    // The manager is the parent, so a reply nobody deletes goes with it.
    return new RefusedReply(operation, request, this);
  }
};

}  // namespace

QNetworkAccessManager* RefusingNetworkAccessFactory::create(QObject* parent) { return new RefusingManager(parent); }

int RefusingNetworkAccessFactory::refusedCount() { return refused.load(); }

}  // namespace orvik
