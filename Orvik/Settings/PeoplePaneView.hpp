#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

#include "PaneView.hpp"
#include "PersonRows.hpp"

namespace orvik {

// The base of a pane that edits made-up people in place (the mailbox's people, the friends): their rows,
// and the edits the rows send by row number, which reach the person of that row as typed. A row that is
// not there changes nothing. Main thread only.
class PeoplePaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(orvik::PersonRows* people READ people CONSTANT)

 public:
  explicit PeoplePaneView(QObject* parent = nullptr) : PaneView(parent) {}

  PersonRows* people() { return &people_; }

  Q_INVOKABLE void rename(int row, const QString& name);
  Q_INVOKABLE void describe(int row, const QString& about);
  Q_INVOKABLE void add();
  // Replaces everything the people belong to with the starting ones.
  Q_INVOKABLE void startOver();

  Q_SIGNAL void changed();

 protected:
  // Shows `people` and tells the view's own properties.
  void show(const std::vector<sundrelane::Persona>& people);

  // The edits on the host, which a pane sends to its own feature.
  virtual void renameOn(SettingsHost& host, const sundrelane::Uuid& id, const std::string& name) = 0;
  virtual void describeOn(SettingsHost& host, const sundrelane::Uuid& id, const std::string& about) = 0;
  virtual void addOn(SettingsHost& host) = 0;
  virtual void startOverOn(SettingsHost& host) = 0;

 private:
  PersonRows people_;
};

}  // namespace orvik
