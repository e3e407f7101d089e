#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "PaneView.hpp"

namespace orvik {

// What the RSS Reader pane shows of the feed reader: its article order (a raw value), which stores itself
// when set, and how many feeds are followed. Follows the reader while it changes. Main thread only.
class FeedsPaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString sort READ sort WRITE setSort NOTIFY changed)
  Q_PROPERTY(QString feedCount READ feedCount NOTIFY changed)

 public:
  explicit FeedsPaneView(QObject* parent = nullptr);

  QString sort() const;
  // A text that names no order changes nothing.
  void setSort(const QString& sort);
  QString feedCount() const;

  Q_SIGNAL void changed();

 private:
  void follow() override;
};

}  // namespace orvik
