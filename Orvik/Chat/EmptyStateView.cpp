#include "Chat/EmptyStateView.hpp"

#include <QVariantMap>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "Records/SuggestedPrompts.hpp"

namespace orvik {

using namespace sundrelane;

EmptyStateView::EmptyStateView(QObject* parent) : ModelView(parent) {}

void EmptyStateView::follow() {
  group({&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::librarySectionsChanged},
        &EmptyStateView::suggestionsChanged);
  group({&Preferences::showSidebarChanged, &Preferences::showContextPanelChanged, &AppModel::focusModeChanged,
         &AppModel::todoBusyChanged},
        &EmptyStateView::quickChanged);
}

QDate EmptyStateView::day() const { return day_.isValid() ? day_ : QDate::currentDate(); }

void EmptyStateView::setDay(QDate day) {
  if (day == day_) return;
  day_ = day;
  emit dayChanged();
  emit suggestionsChanged();
}

QVariantList EmptyStateView::suggestions() const {
  QVariantList out;
  if (!appModel()) return out;
  const Conversation* chat = appModel()->selectedChat();
  const bool hasAttachment = chat && chat->attachments && !chat->attachments->empty();
  const int rotation = std::max(day().dayOfYear(), 0);  // 0 when the calendar gives none
  for (const auto& prompt : SuggestedPrompts::choose(hasAttachment, !appModel()->kbs().empty(), 4, rotation))
    out.append(QVariantMap{{"title", qmlvalue::text(prompt.title)},
                           {"text", qmlvalue::text(prompt.text)},
                           {"symbol", qmlvalue::text(prompt.symbol)}});
  return out;
}

bool EmptyStateView::quickIconOnly() const {
  return appModel() && appModel()->preferences().showSidebar() && appModel()->preferences().showContextPanel() && !appModel()->focusMode();
}

bool EmptyStateView::quickEnabled() const { return appModel() && !appModel()->todoBusy(); }

void EmptyStateView::openSearch() {
  if (appModel()) appModel()->setShowPalette(true);
}

}  // namespace orvik
