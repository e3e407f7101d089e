/*
 * Edits the browser's settings through one pending copy: every setter goes through change(), which
 * edits what shown() returns, keeps it in waiting_ and restarts a timer, and settle() passes it to
 * the host. The getters read shown() too, so QML sees the pending copy before the browser has it.
 */
#include "Settings/BrowserPaneView.hpp"

#include <QPointer>

#include "AppModel/QmlValue.hpp"
#include "Browser/BrowserTexts.hpp"
#include "Platform/RawValues.hpp"
#include "Rules/EasyListBundle.hpp"

namespace orvik {

using namespace sundrelane;

BrowserPaneView::BrowserPaneView(QObject* parent) : PaneView(parent) {}

BrowserPaneView::~BrowserPaneView() { settle(); }

// Drops a waiting change instead of handing it over, so the getters read the host again from here
// on.
void BrowserPaneView::follow() {
  timer_.reset();
  waiting_.reset();
  on(&SettingsState::browserChanged, this, &BrowserPaneView::changed);
  emit changed();
}

BrowserPaneView::Settings BrowserPaneView::shown() const {
  if (waiting_) return *waiting_;
  return state() ? state()->host().browserSettings() : Settings{};
}

QString BrowserPaneView::searchEngine() const { return qmlvalue::text(rawValue(shown().searchEngine)); }

void BrowserPaneView::setSearchEngine(const QString& engine) {
  if (const auto chosen = fromRawValue<web::SearchEngine>(engine.toStdString())) set(&Settings::searchEngine, *chosen);
}

QString BrowserPaneView::pageAppearance() const { return qmlvalue::text(rawValue(shown().pageAppearance)); }

void BrowserPaneView::setPageAppearance(const QString& appearance) {
  if (const auto chosen = fromRawValue<web::PageAppearance>(appearance.toStdString()))
    set(&Settings::pageAppearance, *chosen);
}

void BrowserPaneView::change(const std::function<void(Settings&)>& edit) {
  if (!state()) return;
  Settings changed = shown();
  edit(changed);
  if (changed == shown()) return;
  // Stored before the signal, because QML then re-reads the getters, which go through shown().
  // Switches flipped at 0 ms and 300 ms go out together at about 700 ms: the second edit starts
  // from the first one's copy and restarts the 400 ms wait.
  waiting_ = changed;
  emit this->changed();
  if (Timers* timers = state()->timers()) timer_ = timers->start(settleTime, [this] { settle(); });
  else settle();
}

void BrowserPaneView::settle() {
  timer_.reset();
  if (!waiting_) return;
  // Taken out of waiting_ before the host is called, so a browserChanged raised during that call
  // makes the getters read the host and not the old copy.
  const Settings settings = *waiting_;
  waiting_.reset();
  if (state()) state()->host().setBrowserSettings(settings);
}

QString BrowserPaneView::easyListNotice() const {
  // A small file beside the packaged lists, else a built-in sentence: read once, when the fold opens.
  if (!easyListNotice_) easyListNotice_ = QString::fromStdString(web::EasyListBundle::notice());
  return *easyListNotice_;
}

void BrowserPaneView::clearBrowsingData() {
  if (!state() || clearing_) return;
  clear();
}

QCoro::Task<> BrowserPaneView::clear() {
  const QPointer<BrowserPaneView> self(this);
  // A switch flipped just before, such as "remember" turned off, decides what clearing removes.
  settle();
  clearing_ = true;
  clearedNote_.clear();
  emit clearingChanged();
  const bool cleared = co_await state()->host().clearBrowsingData();
  // The pane can be destroyed during the wait; no member may be touched then.
  if (!self) co_return;
  clearing_ = false;
  clearedNote_ = qmlvalue::text(cleared ? BrowserTexts::browsingDataCleared : BrowserTexts::browsingDataLeft);
  emit clearingChanged();
}

}  // namespace orvik
