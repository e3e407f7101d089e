#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "PaneView.hpp"

namespace orvik {

// The network settings' status line under the kill switch: shown only while the switch is on, and then
// whether the VPN state the network watch last read lets Orvik's traffic through, in words. Follows the
// switch and the VPN state as they change. Main thread only.
class KillSwitchLine : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)

 public:
  explicit KillSwitchLine(QObject* parent = nullptr);

  bool shown() const;
  bool allowed() const;
  QString text() const;

  Q_SIGNAL void changed();

 private:
  void follow() override;
};

}  // namespace orvik
