#include "Settings/MailPaneView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

using namespace sundrelane;

MailPaneView::MailPaneView(QObject* parent) : PaneView(parent) {}

void MailPaneView::follow() {
  on(&SettingsState::mailChanged, this, &MailPaneView::showPeople);
  on(&ModelSource::localModelsChanged, this, &MailPaneView::changed);
  showPeople();
}

void MailPaneView::showPeople() {
  people_.show(state() ? state()->host().people() : std::vector<Persona>{});
  emit changed();
}

QString MailPaneView::mailModel() const { return state() ? qmlvalue::text(state()->host().mailModel()) : QString(); }

void MailPaneView::setMailModel(const QString& name) {
  if (state()) state()->host().setMailModel(name.toStdString());
}

QList<SettingChoiceValue> MailPaneView::modelChoices() const {
  QList<SettingChoiceValue> out{{QString(), qmlvalue::text(SettingsTexts::libraryModelChoice), {}}};
  if (state())
    for (const std::string& name : state()->models().ollamaModels()) out.append({qmlvalue::text(name), qmlvalue::text(name), {}});
  return out;
}

void MailPaneView::refreshModels() {
  if (state()) state()->models().refreshOllama();
}

void MailPaneView::rename(int row, const QString& name) {
  if (const Persona* person = people_.at(row); person && state()) state()->host().renamePerson(person->id, name.toStdString());
}

void MailPaneView::describe(int row, const QString& about) {
  if (const Persona* person = people_.at(row); person && state()) state()->host().describePerson(person->id, about.toStdString());
}

void MailPaneView::addPerson() {
  if (state()) state()->host().addPerson();
}

void MailPaneView::startOver() {
  if (state()) state()->host().startMailOver();
}

}  // namespace orvik
