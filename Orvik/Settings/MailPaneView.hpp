#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "PaneChoices.hpp"
#include "PeoplePaneView.hpp"

namespace orvik {

// What the mail pane shows of the practice mailbox: the local model that plays its people (a name, "" for
// the Library's) with the choices of the installed local models, and the people, edited in place. Every
// edit saves the mailbox; a start over replaces every mail and person, and the model choice stays. Follows
// the mailbox and the installed models while they change. Main thread only.
class MailPaneView : public orvik::PeoplePaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString mailModel READ mailModel WRITE setMailModel NOTIFY changed)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> modelChoices READ modelChoices NOTIFY changed)

 public:
  explicit MailPaneView(QObject* parent = nullptr);

  QString mailModel() const;
  void setMailModel(const QString& name);
  // "Same as the Library’s local model" (""), then each installed local model under its own name.
  QList<SettingChoiceValue> modelChoices() const;

  // Asks the local model server which models are installed now.
  Q_INVOKABLE void refreshModels();

 private:
  void follow() override;
  void showPeople();
  void renameOn(SettingsHost& host, const sundrelane::Uuid& id, const std::string& name) override;
  void describeOn(SettingsHost& host, const sundrelane::Uuid& id, const std::string& about) override;
  void addOn(SettingsHost& host) override;
  void startOverOn(SettingsHost& host) override;
};

}  // namespace orvik
