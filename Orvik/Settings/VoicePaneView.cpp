#include "Settings/VoicePaneView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

using namespace sundrelane;

VoicePaneView::VoicePaneView(QObject* parent) : PaneView(parent) {}

void VoicePaneView::follow() {
  on(&SettingsState::voiceChanged, this, &VoicePaneView::changed);
  on(&SettingsState::voiceListChanged, this, &VoicePaneView::refresh);
  refresh();
}

void VoicePaneView::refresh() {
  voices_ = state() ? state()->host().voices() : std::vector<VoiceSettings::Voice>{};
  emit changed();
}

QList<SettingChoiceValue> VoicePaneView::voiceChoices() const {
  const VoiceSettings::Labels none;
  const VoiceSettings::Labels& labels = state() ? state()->host().voiceLabels() : none;
  QList<SettingChoiceValue> out{{QString(), qmlvalue::text(VoiceSettings::bestRow(voices_, labels)), {}}};
  for (const VoiceSettings::Voice& voice : voices_)
    out.append({qmlvalue::text(voice.id), qmlvalue::text(VoiceSettings::displayName(voice, labels)), {}});
  return out;
}

QString VoicePaneView::voice() const {
  return state() ? qmlvalue::text(state()->host().spokenVoiceID().value_or(std::string())) : QString();
}

void VoicePaneView::setVoice(const QString& id) {
  if (state()) state()->host().setSpokenVoiceID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

const VoiceSettings::Voice* VoicePaneView::named() const {
  return state() ? VoiceSettings::namedVoice(voices_, state()->host().spokenVoiceID()) : nullptr;
}

QString VoicePaneView::voiceLabel() const {
  const VoiceSettings::Voice* voice = named();
  if (voice == nullptr) return {};
  const auto& labels = state()->host().voiceLabels();
  const auto label = labels.find(voice->id);
  return label == labels.end() ? QString() : qmlvalue::text(label->second);
}

void VoicePaneView::setVoiceLabel(const QString& name) {
  if (const VoiceSettings::Voice* voice = named()) state()->host().setVoiceLabel(name.toStdString(), voice->id);
}

QString VoicePaneView::labelPlaceholder() const {
  const VoiceSettings::Voice* voice = named();
  return voice ? qmlvalue::text(voice->descriptiveName) : QString();
}

double VoicePaneView::rate() const { return state() ? state()->host().spokenRate() : VoiceSettings::defaultRate; }

void VoicePaneView::setRate(double rate) {
  if (state()) state()->host().setSpokenRate(rate);
}

double VoicePaneView::slowestRate() { return VoiceSettings::slowestRate; }
double VoicePaneView::fastestRate() { return VoiceSettings::fastestRate; }

bool VoicePaneView::betterVoices() const { return VoiceSettings::hasBetterThanStandard(voices_); }

QList<VoiceSuggestionValue> VoicePaneView::suggestions() const {
  QList<VoiceSuggestionValue> out;
  for (const VoiceSettings::Suggestion& s : VoiceSettings::worthDownloading())
    out.append({qmlvalue::text(SettingsTexts::suggestionName(s)), qmlvalue::text(SettingsTexts::suggestionDetail(s)),
                VoiceSettings::isInstalled(s, voices_)});
  return out;
}

void VoicePaneView::hearIt() {
  if (state()) state()->host().speak(std::string(SettingsTexts::testPhrase));
}

}  // namespace orvik
