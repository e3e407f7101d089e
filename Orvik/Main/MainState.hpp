#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Main/MainHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the main window's views read beside their own state: the previewed document, with its two ways
// out. Made once by the App with the host it gives; the App relays the host's changes as this state's
// signals. Main thread only.
class MainState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  MainState(MainHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(MainState, "orvikMainState")

  const std::optional<sundrelane::Attachment>& previewedAttachment() const { return host_.previewedAttachment(); }
  void closePreview() { host_.closePreview(); }
  void importAttachment(const sundrelane::Attachment& attachment) { host_.importAttachment(attachment); }
  Q_SIGNAL void previewedAttachmentChanged();

 private:
  MainHost& host_;
};

}  // namespace orvik
