#include "Chat/ChatStripsView.hpp"

#include "AppModel/QmlValue.hpp"
#include "ChatScreen/Strips.hpp"
#include "Retrieval/WikiMessageCommand.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

Strips::ModeStrip modeOf(const ChatScreenHost& m) {
  const Conversation* chat = m.selectedChat();
  if (chat == nullptr) return {};
  return Strips::modeStrip(true, chat->sensitivity == Sensitivity::sensitive, chat->isIncognito.value_or(false),
                           m.sending().currentWikiMode(), m.dismissedTips());
}

Strips::WakeStrip wakeOf(const ChatScreenHost& m) {
  return Strips::wakeStrip(m.preferences().wakeWordEnabled(), m.voiceChatActive(), m.wakeMuted(), m.machineAsleep(),
                           m.wakeListening(), m.dismissedTips());
}

}  // namespace

ChatStripsView::ChatStripsView(QObject* parent) : StateView(ChatScreenState::staticMetaObject, parent) {}

ChatScreenHost* ChatStripsView::host() const {
  auto* state = static_cast<ChatScreenState*>(model());
  return state ? &state->host() : nullptr;
}

void ChatStripsView::follow() {
  auto* state = static_cast<ChatScreenState*>(model());
  ChatScreenHost* reach = host();
  on(reach ? &reach->models() : nullptr, {&ModelSource::choiceChanged}, &ChatStripsView::chatChanged);
  group(state,
        {&ChatScreenState::selectedIDChanged, &ChatScreenState::conversationsChanged,
         &ChatScreenState::dismissedTipsChanged},
        &ChatStripsView::chatChanged);
  on(reach ? &reach->preferences() : nullptr, {&Preferences::wakeWordEnabledChanged}, &ChatStripsView::voiceChanged);
  group(state, {&ChatScreenState::voiceChanged, &ChatScreenState::dismissedTipsChanged},
        &ChatStripsView::voiceChanged);
}

ModeStripValue ChatStripsView::modeStrip() const {
  const auto strip = host() ? modeOf(*host()) : Strips::ModeStrip{};
  return {.shows = strip.shows(),
          .privateRow = strip.privateRow,
          .privateText = qmlvalue::text(Strips::privateSentence()),
          .tip = qmlvalue::text(strip.tip.value_or("")),
          .incognitoRow = strip.incognitoRow,
          .incognitoText = qmlvalue::text(Strips::incognitoSentence())};
}

VoiceStripValue ChatStripsView::voiceStrip() const {
  if (!host()) return {};
  return {.shows = host()->voiceChatActive(), .text = qmlvalue::text(Strips::voiceText(host()->voiceStatus()))};
}

WakeStripValue ChatStripsView::wakeStrip() const {
  if (!host()) return {};
  const auto strip = wakeOf(*host());
  return {.shows = strip.shows,
          .symbol = qmlvalue::text(strip.symbol),
          .text = qmlvalue::text(strip.text),
          .button = qmlvalue::text(strip.button)};
}

void ChatStripsView::hideTip() {
  if (!host()) return;
  const auto strip = modeOf(*host());
  if (!strip.tip) return;
  auto tips = host()->dismissedTips();
  tips.insert(strip.tipKey);
  host()->setDismissedTips(std::move(tips));
}

void ChatStripsView::stopVoice() {
  if (host()) host()->stopVoiceChat();
}

void ChatStripsView::toggleMute() {
  if (host()) host()->setWakeMuted(!host()->wakeMuted());
}

void ChatStripsView::hideWakeNotice() {
  if (!host()) return;
  auto tips = host()->dismissedTips();
  tips.insert(wakeOf(*host()).key);
  host()->setDismissedTips(std::move(tips));
}

}  // namespace orvik
