/*
 * Turns the banner state into rows for QML and carries their buttons back to the host. follow ties
 * the changes of the notices, the preferences and the banner to rowsChanged; that signal runs
 * tellNew, which takes a snapshot through stateOf, lets noticeRows pick the rows, puts them in the
 * list model and announces texts that were not there before. In the other direction dismiss and
 * act get a row's kind as a string and call the host; they do not touch the rows themselves.
 */
#include "Base/NoticesView.hpp"

#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>

#include "AppModel/QmlValue.hpp"
#include "ChatScreen/NoticeRows.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// These strings are the keys of the rows and what dismiss and act compare with, so both sides have
// to change together.
const char* kindName(NoticeRow::Kind kind) {
  switch (kind) {
    case NoticeRow::Kind::saveReady: return "saveReady";
    case NoticeRow::Kind::saveRunning: return "saveRunning";
    case NoticeRow::Kind::library: return "library";
    case NoticeRow::Kind::info: return "info";
    case NoticeRow::Kind::calendar: return "calendar";
    case NoticeRow::Kind::error: return "error";
  }
  return "";
}

const char* tintName(NoticeRow::Tint tint) {
  switch (tint) {
    case NoticeRow::Tint::green: return "green";
    case NoticeRow::Tint::blue: return "blue";
    case NoticeRow::Tint::accent: return "accent";
    case NoticeRow::Tint::warning: return "warning";
  }
  return "";
}

NoticeState stateOf(const NoticeBannerHost& m) {
  NoticeState s;
  // A running job wins over a review that is also there.
  s.job = m.kbJob().isWorking() ? NoticeState::Job::working
          : m.kbJob().reviewOrNull() != nullptr ? NoticeState::Job::review
                                                : NoticeState::Job::idle;
  s.jobSheetVisible = m.kbSheetVisible();
  // Focus mode counts as a hidden sidebar even with the preference on.
  s.sidebarShown = m.preferences().showSidebar() && !m.focusMode();
  s.libraryNotice = m.notices().library();
  s.canUndo = m.canUndoLastSave();
  s.infoNotice = m.notices().info();
  s.todoToMove = m.todoToMove();
  s.errorMessage = m.notices().error();
  s.errorHasAction = m.notices().errorActionURL().has_value();
  return s;
}

}  // namespace

QVariant NoticeList::data(const QModelIndex& index, int role) const {
  const NoticeListRow* row = rowAt(index);
  if (!row) return {};
  switch (role) {
    case KindRole: return row->key;
    case SymbolRole: return row->symbol;
    case TintRole: return row->tint;
    case TextRole: return row->text;
    case ActionsRole: return row->actions;
    default: return {};
  }
}

QHash<int, QByteArray> NoticeList::roleNames() const {
  return {{KindRole, "kind"}, {SymbolRole, "symbol"}, {TintRole, "tint"}, {TextRole, "text"}, {ActionsRole, "actions"}};
}

void NoticeList::show(std::vector<NoticeListRow> rows) { replaceRows(std::move(rows)); }

NoticesView::NoticesView(QObject* parent) : StateView(NoticeBanner::staticMetaObject, parent), rows_(this) {
  connect(this, &NoticesView::rowsChanged, this, &NoticesView::tellNew);
}

NoticeBannerHost* NoticesView::host() const {
  // The cast relies on the model being a NoticeBanner, the type the constructor names to
  // StateView.
  auto* state = static_cast<NoticeBanner*>(model());
  return state ? &state->host() : nullptr;
}

void NoticesView::tellNew() {
  std::vector<NoticeListRow> rows = shownRows();
  QStringList texts;
  // Taken before the rows are moved into the list model.
  for (const NoticeListRow& row : rows) texts << row.text;
  rows_.show(std::move(rows));
  // Compared by text and not by kind: with "A" shown before and "A" and "B" now, only "B" is
  // announced, and a row whose text changes is announced again.
  if (following_)
    for (const QString& text : texts)
      if (!shownTexts_.contains(text)) emit appeared(text);
  // Without a model this goes back to false, so the rows of the next one come in silently.
  following_ = model() != nullptr;
  shownTexts_ = std::move(texts);
}

void NoticesView::follow() {
  on(host() ? &host()->notices() : nullptr, {&Notices::libraryChanged, &Notices::infoChanged, &Notices::errorChanged},
     &NoticesView::rowsChanged);
  on(host() ? &host()->preferences() : nullptr, {&Preferences::showSidebarChanged}, &NoticesView::rowsChanged);
  group(static_cast<NoticeBanner*>(model()), {&NoticeBanner::focusModeChanged, &NoticeBanner::rowsChanged},
        &NoticesView::rowsChanged);
}

std::vector<NoticeListRow> NoticesView::shownRows() const {
  std::vector<NoticeListRow> out;
  if (!host()) return out;
  for (const auto& row : noticeRows(stateOf(*host()))) {
    QStringList actions;
    for (const auto& action : row.actions) actions.append(qmlvalue::text(action));
    out.push_back({kindName(row.kind), qmlvalue::text(row.symbol), tintName(row.tint), qmlvalue::text(row.text), actions});
  }
  return out;
}

void NoticesView::dismiss(const QString& kind) {
  NoticeBannerHost* m = host();
  if (!m) return;
  if (kind == "saveReady") {
    m->showKBSheet();
  } else if (kind == "saveRunning") {
    m->cancelKBJob();
  } else if (kind == "library") {
    m->notices().clear(NoticeContext::Line::library);
  } else if (kind == "info") {
    m->notices().clear(NoticeContext::Line::info);
  } else if (kind == "calendar") {
    m->dropMoveSuggestion();
  } else if (kind == "error") {
    m->notices().clear(NoticeContext::Line::error);
  }
}

void NoticesView::act(const QString& kind, int index) {
  NoticeBannerHost* m = host();
  // Only the first button does something here; later indexes and kinds without a branch, such as
  // "saveRunning", are ignored.
  if (!m || index != 0) return;
  if (kind == "saveReady") {
    m->showKBSheet();
  } else if (kind == "library") {
    m->undoLastSave();
  } else if (kind == "calendar") {
    m->moveSuggestedTodo();
  } else if (kind == "error" && m->notices().errorActionURL()) {
    // The line stays: the user may still want to read it after the settings open.
    QDesktopServices::openUrl(QUrl(qmlvalue::text(*m->notices().errorActionURL())));
  }
}

}  // namespace orvik
