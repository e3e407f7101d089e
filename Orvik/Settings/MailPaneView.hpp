#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "PaneChoices.hpp"
#include "PaneView.hpp"
#include "PersonRows.hpp"

namespace orvik {

// What the mail pane shows of the practice mailbox: the local model that plays its people (a name, "" for
// the Library's) with the choices of the installed local models, and the people, edited in place. Every
// edit saves the mailbox. Follows the mailbox and the installed models while they change. Main thread only.
class MailPaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString mailModel READ mailModel WRITE setMailModel NOTIFY changed)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> modelChoices READ modelChoices NOTIFY changed)
  Q_PROPERTY(orvik::PersonRows* people READ people CONSTANT)

 public:
  explicit MailPaneView(QObject* parent = nullptr);

  QString mailModel() const;
  void setMailModel(const QString& name);
  // "Same as the Library’s local model" (""), then each installed local model under its own name.
  QList<SettingChoiceValue> modelChoices() const;
  PersonRows* people() { return &people_; }

  // Asks the local model server which models are installed now.
  Q_INVOKABLE void refreshModels();
  Q_INVOKABLE void rename(int row, const QString& name);
  Q_INVOKABLE void describe(int row, const QString& about);
  Q_INVOKABLE void addPerson();
  // Replaces every mail and person with the starting ones; the model choice stays.
  Q_INVOKABLE void startOver();

  Q_SIGNAL void changed();

 private:
  void follow() override;
  void showPeople();

  PersonRows people_;
};

}  // namespace orvik
