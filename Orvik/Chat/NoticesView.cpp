/*
 * Turns the app's save job, notices, errors and calendar suggestion into rows for QML, and carries
 * clicks on them back to the app model. stateOf takes a snapshot, noticeRows derives the rows from
 * it, and shownRows converts them to QML values. On rowsChanged, tellNew refills the list and
 * emits appeared for new texts. The names from kindName come back as the kind in dismiss and act,
 * so the spellings must agree in all three.
 */
#include "Chat/NoticesView.hpp"

#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "ChatScreen/NoticeRows.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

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

NoticeState stateOf(const AppModel& m) {
  NoticeState s;
  // A working job wins over a review, so the review state is reported only once no work is
  // running.
  s.job = m.kbJob().isWorking() ? NoticeState::Job::working
          : m.kbJob().reviewOrNull() != nullptr ? NoticeState::Job::review
                                                : NoticeState::Job::idle;
  s.jobSheetVisible = m.kbSheetVisible();
  // Focus mode counts as a hidden sidebar whatever the preference says.
  s.sidebarShown = m.preferences().showSidebar() && !m.focusMode();
  s.libraryNotice = m.notices().library();
  s.canUndo = m.canUndoLastSave();
  s.infoNotice = m.notices().info();
  if (m.calendarMoveSuggestion()) s.todoToMove = m.calendarMoveSuggestion()->text;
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

NoticesView::NoticesView(QObject* parent) : ModelView(parent), rows_(this) {
  connect(this, &NoticesView::rowsChanged, this, &NoticesView::tellNew);
}

void NoticesView::tellNew() {
  std::vector<NoticeListRow> rows = shownRows();
  QStringList texts;
  // The texts are copied out first, because the rows are moved into the list below.
  for (const NoticeListRow& row : rows) texts << row.text;
  rows_.show(std::move(rows));
  // The first pass with a model only records its texts, so notices already there are not announced
  // as new. After that, going from "A" to "A" and "B" emits "B" alone. A pass without a model
  // turns this off again.
  if (following_)
    for (const QString& text : texts)
      if (!shownTexts_.contains(text)) emit appeared(text);
  following_ = appModel() != nullptr;
  shownTexts_ = std::move(texts);
}

// Names the signals behind the values stateOf reads; a value added there needs its signal here, or
// the rows go stale.
void NoticesView::follow() {
  group({&AppModel::kbJobChanged, &AppModel::kbSheetVisibleChanged, &Preferences::showSidebarChanged,
         &AppModel::focusModeChanged, &Notices::libraryChanged, &AppModel::lastAppliedChanged,
         &Notices::infoChanged, &AppModel::calendarMoveSuggestionChanged, &Notices::errorChanged},
        &NoticesView::rowsChanged);
}

std::vector<NoticeListRow> NoticesView::shownRows() const {
  std::vector<NoticeListRow> out;
  if (!appModel()) return out;
  for (const auto& row : noticeRows(stateOf(*appModel()))) {
    QStringList actions;
    for (const auto& action : row.actions) actions.append(qmlvalue::text(action));
    out.push_back({kindName(row.kind), qmlvalue::text(row.symbol), tintName(row.tint), qmlvalue::text(row.text), actions});
  }
  return out;
}

// A ready save opens its sheet, just as in act, and a running one is cancelled. The other kinds
// drop their line or suggestion, and an unknown kind does nothing.
void NoticesView::dismiss(const QString& kind) {
  if (!appModel()) return;
  if (kind == "saveReady") {
    appModel()->setKbSheetVisible(true);
  } else if (kind == "saveRunning") {
    appModel()->cancelKBJob();
  } else if (kind == "library") {
    appModel()->notices().clear(NoticeContext::Line::library);
  } else if (kind == "info") {
    appModel()->notices().clear(NoticeContext::Line::info);
  } else if (kind == "calendar") {
    appModel()->dropMoveSuggestion();
  } else if (kind == "error") {
    appModel()->notices().clear(NoticeContext::Line::error);
  }
}

void NoticesView::act(const QString& kind, int index) {
  // Only a row's first action is handled; the kinds without a branch below, saveRunning and info,
  // ignore it.
  if (!appModel() || index != 0) return;
  if (kind == "saveReady") {
    appModel()->setKbSheetVisible(true);
  } else if (kind == "library") {
    appModel()->undoLastSave();
  } else if (kind == "calendar") {
    appModel()->moveSuggestedTodo();
  } else if (kind == "error" && appModel()->notices().errorActionURL()) {
    // The line stays: the user may still want to read it after the settings open.
    QDesktopServices::openUrl(QUrl(qmlvalue::text(*appModel()->notices().errorActionURL())));
  }
}

}  // namespace orvik
