#pragma once

#include <QQmlNetworkAccessManagerFactory>

namespace orvik {

// The network access of the QML engine: every request is refused at once, before anything leaves the
// process. The screens load only what is compiled into the app, so nothing QML shows (an image in rich
// text, a source URL) can reach an outside server past the kill switch. Any thread (the engine asks for
// managers on its loader threads).
class RefusingNetworkAccessFactory final : public QQmlNetworkAccessManagerFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override;

  // How many requests have been refused in this process.
  static int refusedCount();
};

}  // namespace orvik
