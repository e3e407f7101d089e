#include "Settings/MailPaneView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

using namespace sundrelane;

MailPaneView::MailPaneView(QObject* parent) : PeoplePaneView(parent) {}

void MailPaneView::follow() {
  on(&SettingsState::mailChanged, this, &MailPaneView::showPeople);
  on(&ModelSource::localModelsChanged, this, &MailPaneView::changed);
  showPeople();
}

void MailPaneView::showPeople() { show(state() ? state()->host().people() : std::vector<Persona>{}); }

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

void MailPaneView::renameOn(SettingsHost& host, const Uuid& id, const std::string& name) { host.renamePerson(id, name); }
void MailPaneView::describeOn(SettingsHost& host, const Uuid& id, const std::string& about) { host.describePerson(id, about); }
void MailPaneView::addOn(SettingsHost& host) { host.addPerson(); }
void MailPaneView::startOverOn(SettingsHost& host) { host.startMailOver(); }

}  // namespace orvik
