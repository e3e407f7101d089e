#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Privacy/ReviewHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the privacy review sheet reads and asks of the rest of the app, through the host the App gives; the
// App relays the changes of the hide list as this state's signal. The held message signals its own
// changes through the host's send. Main thread only.
class ReviewState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  ReviewState(ReviewHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(ReviewState, "orvikReviewState")

  ReviewHost& host() const noexcept { return host_; }

  // The hide list changed, and with it what a preview hides.
  Q_SIGNAL void hideListChanged();

 private:
  ReviewHost& host_;
};

}  // namespace orvik
