/*
 * Works out what the empty chat offers from the followed ChatScreenState, storing only a chosen
 * day itself. follow ties changes of the state and its preferences to suggestionsChanged and
 * quickChanged, and the getters compute their answer afresh on each read. Without a model,
 * suggestions is empty and both button rules are false.
 */
#include "Chat/EmptyStateView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Records/SuggestedPrompts.hpp"

namespace orvik {

using namespace sundrelane;

EmptyStateView::EmptyStateView(QObject* parent) : StateView(ChatScreenState::staticMetaObject, parent) {}

ChatScreenHost* EmptyStateView::host() const {
  auto* state = static_cast<ChatScreenState*>(model());
  return state ? &state->host() : nullptr;
}

// A getter that starts reading another input needs that input's signal here, or bindings keep the
// old value.
void EmptyStateView::follow() {
  auto* state = static_cast<ChatScreenState*>(model());
  group(state,
        {&ChatScreenState::selectedIDChanged, &ChatScreenState::conversationsChanged,
         &ChatScreenState::sectionsChanged},
        &EmptyStateView::suggestionsChanged);
  on(host() ? &host()->preferences() : nullptr, {&Preferences::showSidebarChanged, &Preferences::showContextPanelChanged},
     &EmptyStateView::quickChanged);
  group(state, {&ChatScreenState::focusModeChanged, &ChatScreenState::todoBusyChanged}, &EmptyStateView::quickChanged);
}

QDate EmptyStateView::day() const { return day_.isValid() ? day_ : QDate::currentDate(); }

// An invalid date makes day() follow the current date again.
void EmptyStateView::setDay(QDate day) {
  if (day == day_) return;
  day_ = day;
  emit dayChanged();
  emit suggestionsChanged();
}

QList<SuggestedPrompt> EmptyStateView::suggestions() const {
  QList<SuggestedPrompt> out;
  if (!host()) return out;
  const Conversation* chat = host()->selectedChat();
  // An absent attachment list and an empty one both count as no attachment.
  const bool hasAttachment = chat && chat->attachments && !chat->attachments->empty();
  const int rotation = std::max(day().dayOfYear(), 0);  // 0 when the calendar gives none
  for (const auto& prompt : SuggestedPrompts::choose(hasAttachment, host()->hasOpenSection(), 4, rotation))
    out.append({.title = qmlvalue::text(prompt.title),
                .text = qmlvalue::text(prompt.text),
                .symbol = qmlvalue::text(prompt.symbol)});
  return out;
}

bool EmptyStateView::quickIconOnly() const {
  // Focus mode wins over the preferences: with both columns switched on, this is still false.
  return host() && host()->preferences().showSidebar() && host()->preferences().showContextPanel() && !host()->focusMode();
}

bool EmptyStateView::quickEnabled() const { return host() && !host()->todoBusy(); }

void EmptyStateView::openSearch() {
  if (host()) host()->showPalette();
}

}  // namespace orvik
