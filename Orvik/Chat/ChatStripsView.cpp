#include "Chat/ChatStripsView.hpp"

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/Strips.hpp"
#include "Retrieval/WikiMessageCommand.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

Strips::ModeStrip modeOf(const AppModel& m) {
  const Conversation* chat = m.selectedChat();
  if (chat == nullptr) return {};
  return Strips::modeStrip(true, chat->sensitivity == Sensitivity::sensitive, chat->isIncognito.value_or(false),
                           m.sending().currentWikiMode(), m.dismissedTips());
}

Strips::WakeStrip wakeOf(const AppModel& m) {
  return Strips::wakeStrip(m.preferences().wakeWordEnabled(), m.voiceChatActive(), m.wakeMuted(), m.machineAsleep(),
                           m.wakeListening(), m.dismissedTips());
}

}  // namespace

ChatStripsView::ChatStripsView(QObject* parent) : ModelView(parent) {}

void ChatStripsView::follow() {
  group({&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &ModelSource::choiceChanged,
         &AppModel::dismissedTipsChanged},
        &ChatStripsView::chatChanged);
  group({&AppModel::voiceChatActiveChanged, &AppModel::voiceStatusChanged, &Preferences::wakeWordEnabledChanged,
         &AppModel::wakeMutedChanged, &AppModel::machineAsleepChanged, &AppModel::wakeListeningChanged,
         &AppModel::dismissedTipsChanged},
        &ChatStripsView::voiceChanged);
}

QVariantMap ChatStripsView::modeStrip() const {
  const auto strip = appModel() ? modeOf(*appModel()) : Strips::ModeStrip{};
  return {{"shows", strip.shows()},
          {"privateRow", strip.privateRow},
          {"privateText", qmlvalue::text(Strips::privateSentence())},
          {"tip", qmlvalue::text(strip.tip.value_or(""))},
          {"incognitoRow", strip.incognitoRow},
          {"incognitoText", qmlvalue::text(Strips::incognitoSentence())}};
}

QVariantMap ChatStripsView::voiceStrip() const {
  if (!appModel()) return {{"shows", false}};
  return {{"shows", appModel()->voiceChatActive()}, {"text", qmlvalue::text(Strips::voiceText(appModel()->voiceStatus()))}};
}

QVariantMap ChatStripsView::wakeStrip() const {
  if (!appModel()) return {{"shows", false}};
  const auto strip = wakeOf(*appModel());
  return {{"shows", strip.shows}, {"symbol", qmlvalue::text(strip.symbol)}, {"text", qmlvalue::text(strip.text)}, {"button", qmlvalue::text(strip.button)}};
}

void ChatStripsView::hideTip() {
  if (!appModel()) return;
  const auto strip = modeOf(*appModel());
  if (!strip.tip) return;
  auto tips = appModel()->dismissedTips();
  tips.insert(strip.tipKey);
  appModel()->setDismissedTips(std::move(tips));
}

void ChatStripsView::toggleMute() {
  if (appModel()) appModel()->setWakeMuted(!appModel()->wakeMuted());
}

void ChatStripsView::hideWakeNotice() {
  if (!appModel()) return;
  auto tips = appModel()->dismissedTips();
  tips.insert(wakeOf(*appModel()).key);
  appModel()->setDismissedTips(std::move(tips));
}

}  // namespace orvik
