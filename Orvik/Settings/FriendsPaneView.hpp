#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "PeoplePaneView.hpp"

namespace orvik {

// What the friends pane shows of the practice friends: the user's handle and the friends, edited in place.
// Every edit saves the friends; a handle with nothing in it is refused with a sentence and the one before
// stays; a start over replaces every friend, chat and the handle. Follows the friends while they change.
// Main thread only.
class FriendsPaneView : public orvik::PeoplePaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString myHandle READ myHandle WRITE setMyHandle NOTIFY changed)
  Q_PROPERTY(QString handleRefusal READ handleRefusal NOTIFY handleRefusalChanged)

 public:
  explicit FriendsPaneView(QObject* parent = nullptr);

  QString myHandle() const;
  void setMyHandle(const QString& handle);
  // Why the handle typed last was not kept; empty once one is.
  QString handleRefusal() const { return handleRefusal_; }
  Q_SIGNAL void handleRefusalChanged();

 private:
  void follow() override;
  void showFriends();
  void refuseHandle(QString refusal);
  void renameOn(SettingsHost& host, const sundrelane::Uuid& id, const std::string& name) override;
  void describeOn(SettingsHost& host, const sundrelane::Uuid& id, const std::string& about) override;
  void addOn(SettingsHost& host) override;
  void startOverOn(SettingsHost& host) override;

  QString handleRefusal_;
};

}  // namespace orvik
