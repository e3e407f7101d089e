#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Base/NoticeBannerHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The notice banner's state: what it reads through the host the App gives, and the host's changes that
// are not the notice lines' or the settings' own, relayed by the App. Main thread only.
class NoticeBanner final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  NoticeBanner(NoticeBannerHost& host, QObject* parent);
  ORVIK_STATE_SINGLETON(NoticeBanner, "orvikNoticeBanner")

  NoticeBannerHost& host() const noexcept { return host_; }

  Q_SIGNAL void focusModeChanged();
  // The Library job or its sheet, the last save's undo, or the calendar's suggested move.
  Q_SIGNAL void rowsChanged();

 private:
  NoticeBannerHost& host_;
};

}  // namespace orvik
