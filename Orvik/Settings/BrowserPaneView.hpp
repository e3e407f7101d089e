#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Base/Timers.hpp"
#include "PaneView.hpp"

namespace orvik {

// What the browser pane shows of the browser's settings: the search engine and page colours (raw values)
// and the switches. Each change shows at once; the changes made within settleTime of each other reach the
// browser together, so flipping several switches rebuilds its page once. A change still waiting when the
// pane goes is handed over then. Follows the settings while they change elsewhere. Main thread only.
class BrowserPaneView : public orvik::PaneView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString searchEngine READ searchEngine WRITE setSearchEngine NOTIFY changed)
  Q_PROPERTY(QString pageAppearance READ pageAppearance WRITE setPageAppearance NOTIFY changed)
  Q_PROPERTY(bool blockTrackers READ blockTrackers WRITE setBlockTrackers NOTIFY changed)
  Q_PROPERTY(bool stripTrackingParameters READ stripTrackingParameters WRITE setStripTrackingParameters NOTIFY changed)
  Q_PROPERTY(bool httpsOnly READ httpsOnly WRITE setHttpsOnly NOTIFY changed)
  Q_PROPERTY(bool blockPopups READ blockPopups WRITE setBlockPopups NOTIFY changed)
  Q_PROPERTY(bool javaScript READ javaScript WRITE setJavaScript NOTIFY changed)
  Q_PROPERTY(bool darkenLightPages READ darkenLightPages WRITE setDarkenLightPages NOTIFY changed)
  Q_PROPERTY(bool rememberSignIns READ rememberSignIns WRITE setRememberSignIns NOTIFY changed)
  Q_PROPERTY(bool clearing READ clearing NOTIFY clearingChanged)
  Q_PROPERTY(QString clearedNote READ clearedNote NOTIFY clearingChanged)
  // The filter lists' attribution, read when first asked for (the pane asks once its fold opens).
  Q_PROPERTY(QString easyListNotice READ easyListNotice CONSTANT)

 public:
  using Settings = sundrelane::web::BrowserSettings;

  // How long the pane waits after a change for the next before it hands them over.
  static constexpr std::chrono::milliseconds settleTime{400};

  explicit BrowserPaneView(QObject* parent = nullptr);
  ~BrowserPaneView() override;

  QString searchEngine() const;
  void setSearchEngine(const QString& engine);
  QString pageAppearance() const;
  void setPageAppearance(const QString& appearance);
  bool blockTrackers() const { return shown().blockTrackers; }
  void setBlockTrackers(bool on) { set(&Settings::blockTrackers, on); }
  bool stripTrackingParameters() const { return shown().stripTrackingParameters; }
  void setStripTrackingParameters(bool on) { set(&Settings::stripTrackingParameters, on); }
  bool httpsOnly() const { return shown().httpsOnly; }
  void setHttpsOnly(bool on) { set(&Settings::httpsOnly, on); }
  bool blockPopups() const { return shown().blockPopups; }
  void setBlockPopups(bool on) { set(&Settings::blockPopups, on); }
  bool javaScript() const { return shown().javaScript; }
  void setJavaScript(bool on) { set(&Settings::javaScript, on); }
  bool darkenLightPages() const { return shown().darkenLightPages; }
  void setDarkenLightPages(bool on) { set(&Settings::darkenLightPages, on); }
  bool rememberSignIns() const { return shown().rememberSignIns; }
  void setRememberSignIns(bool on) { set(&Settings::rememberSignIns, on); }

  // While the browser's data is being cleared; the sentence that says it was (or what stayed), once done.
  bool clearing() const noexcept { return clearing_; }
  QString clearedNote() const { return clearedNote_; }
  QString easyListNotice() const;
  // Hands the waiting change over, then clears the browser's data; one clearing at a time.
  Q_INVOKABLE void clearBrowsingData();

  Q_SIGNAL void changed();
  Q_SIGNAL void clearingChanged();

 private:
  void follow() override;
  // The settings as the pane shows them: the waiting change, else the browser's.
  Settings shown() const;
  template <class Field>
  void set(Field Settings::*field, Field value) {
    change([&](Settings& settings) { settings.*field = value; });
  }
  void change(const std::function<void(Settings&)>& edit);
  // Hands the waiting change to the browser.
  void settle();

  QCoro::Task<> clear();

  std::optional<Settings> waiting_;
  bool clearing_ = false;
  QString clearedNote_;
  mutable std::optional<QString> easyListNotice_;
  std::unique_ptr<TimerHandle> timer_;
};

}  // namespace orvik
