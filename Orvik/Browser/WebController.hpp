#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Timers.hpp"
#include "Browser/BrowserHost.hpp"
#include "Browser/BrowserSettings.hpp"
#include "Browser/WebEngine.hpp"
#include "Rules/RuleMatcher.hpp"

namespace orvik {

// What the browser does with one request a page makes: every request to another computer is refused
// while the network gate blocks, then the content rules decide.
sundrelane::web::RuleDecision requestDecision(const QUrl& url, const QUrl& pageUrl, std::string_view engineType,
                                              bool gateBlocks, const std::vector<const sundrelane::web::RuleMatcher*>& rules);

class RequestGate;

// Where the browser's filter lists (EasyList and EasyPrivacy) are read from, and the folder their compiled
// rule lists are kept in between runs.
struct EasyListSource {
  std::filesystem::path lists;
  std::filesystem::path store;
};

// The compiled EasyList parts of `source`: looked up in its store, or, when any is missing, converted and
// compiled there, at most once per process and source while that succeeds (callers share one
// preparation), with the parts of older lists removed. `expected` is the number of parts the lists make;
// none when a list is missing. Throws when a part fails to compile. Blocking: call off the GUI thread.
struct EasyListRules {
  std::vector<std::shared_ptr<const sundrelane::web::RuleMatcher>> lists;
  std::size_t expected = 0;
};
EasyListRules easyListRules(const EasyListSource& source);

// How a failed load reads: stopped or replaced (nothing to say), refused for want of a secure connection,
// or anything else.
enum class LoadFailure { cancelled, insecure, other };
// The engine's failure of `code` in its error `domain` (QWebEngineLoadingInfo::ErrorDomain): the engine's
// network error numbers, where -3 is an aborted load.
LoadFailure loadFailure(int domain, int code);

// Whether pages are asked for their dark look: the appearance chosen, or the app's when it is to match.
bool pagesDark(sundrelane::web::PageAppearance appearance, bool themeDark) noexcept;
// Tells the engine to ask pages for their dark look; read by the engine when it starts (the first page's
// profile), so a later change applies after a restart.
void showPagesDark(bool dark);

// The built-in browser's controller: the settings the current web view was built with, the page state it
// reports, the one notice line, and every decision about what the page may load, open or ask for. The web
// view itself is the screen's (it reports and forwards here); each build of new settings starts a new
// generation, with a profile of its own, and no address is loaded before that generation's rules are in.
// Main thread only.
class WebController final : public QObject, public BrowserPage {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the browser's state")

  Q_PROPERTY(QUrl url READ qmlUrl NOTIFY pageChanged)
  Q_PROPERTY(QString title READ qmlTitle NOTIFY pageChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY pageChanged)
  Q_PROPERTY(double progress READ progress NOTIFY pageChanged)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
  Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY pageChanged)
  Q_PROPERTY(QString message READ qmlMessage NOTIFY messageChanged)
  Q_PROPERTY(QObject* profile READ profile NOTIFY generationChanged)
  Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
  Q_PROPERTY(bool javaScript READ javaScript NOTIFY generationChanged)
  Q_PROPERTY(QStringList pageScripts READ pageScripts NOTIFY generationChanged)
  // Every EasyList part is in force for the current generation.
  Q_PROPERTY(bool easyListReady READ easyListReady NOTIFY easyListReadyChanged)

 public:
  // Makes the engine's profile of one generation: off the record, or the stored one while sign-ins are
  // remembered, with `gate` asked about each of its requests. Without one (tests) no profile exists.
  using ProfileMaker =
      std::function<QObject*(const sundrelane::web::BrowserSettings& settings, RequestGate* gate, QObject* parent)>;

  WebController(const sundrelane::web::BrowserSettings& settings, ProfileMaker makeProfile, QObject* parent = nullptr);
  ~WebController() override;

  // ---- BrowserPage ----
  std::optional<std::string> url() const override;
  std::string title() const override { return title_.toStdString(); }
  void setMessage(std::optional<std::string> sentence) override;
  QCoro::Task<std::string> pageText(int limit) override;
  void apply(const sundrelane::web::BrowserSettings& settings) override;
  void stop() override { Q_EMIT stopAsked(); }
  QCoro::Task<bool> clearBrowsingData() override;

  const sundrelane::web::BrowserSettings& settings() const noexcept { return settings_; }
  bool rulesInstalled() const noexcept { return rulesInstalled_; }
  const std::optional<QUrl>& pending() const noexcept { return pending_; }
  // Adds the EasyList parts of `source` after the built-in list, from the next installation on.
  void useEasyList(EasyListSource source) { easyList_ = std::move(source); }
  bool easyListReady() const noexcept { return easyListReady_; }
  // The timers the load limit runs on (Qt's unless a test gives its own).
  void useTimers(std::unique_ptr<Timers> timers) { timers_ = std::move(timers); }

  // ---- What the screen calls ----
  // Opens what the user typed: an address, a search, or a sentence saying why not.
  Q_INVOKABLE void submit(const QString& text);
  // Opens an address through the gate, the rules' installation and the navigation policy.
  Q_INVOKABLE void load(const QUrl& address);
  Q_INVOKABLE void goBack() { Q_EMIT backAsked(); }
  Q_INVOKABLE void goForward() { Q_EMIT forwardAsked(); }
  Q_INVOKABLE void reload() { Q_EMIT reloadAsked(); }
  Q_INVOKABLE void clearMessage() { setMessage(std::nullopt); }

  // ---- What the web view reports ----
  Q_INVOKABLE void pageReported(const QUrl& url, const QString& title, bool loading, double progress, bool canGoBack,
                                bool canGoForward);
  // Whether the view may start a navigation to `target` (a main frame, or a sub-frame); a replaced address
  // is loaded afresh.
  Q_INVOKABLE bool mayNavigate(const QUrl& target, bool mainFrame);
  // A page asked for a window: a link the user clicked opens here, nothing else opens anywhere.
  Q_INVOKABLE void windowRequested(const QUrl& target, bool userInitiated);
  Q_INVOKABLE void mediaRefused();
  Q_INVOKABLE void downloadRefused();
  // A load failed; `cancelled` for a load stopped or replaced, `insecure` for a site without https.
  Q_INVOKABLE void loadFailed(bool cancelled, bool insecure, const QString& description);
  // A load failed as the engine tells it (see loadFailure).
  Q_INVOKABLE void engineLoadFailed(int domain, int code, const QString& description);
  // The page's text for request `token` arrived (anything but text reads as none).
  Q_INVOKABLE void textArrived(int token, const QVariant& text);
  // The load under way timed out.
  Q_INVOKABLE void loadTimedOut();

  QUrl qmlUrl() const { return url_; }
  QString qmlTitle() const { return title_; }
  bool isLoading() const noexcept { return isLoading_; }
  double progress() const noexcept { return progress_; }
  bool canGoBack() const noexcept { return canGoBack_; }
  bool canGoForward() const noexcept { return canGoForward_; }
  QString qmlMessage() const { return message_ ? QString::fromStdString(*message_) : QString(); }
  const std::optional<std::string>& message() const noexcept { return message_; }
  QObject* profile() const noexcept { return profile_; }
  int generation() const noexcept { return generation_; }
  bool javaScript() const noexcept { return settings_.javaScript; }
  // The sources of the page scripts of this generation, in the order they run.
  QStringList pageScripts() const;
  // The style sheet hiding the rules' selectors on a page at `page`, as a script adding it at document
  // creation; empty when nothing is hidden there.
  Q_INVOKABLE QString hidingScript(const QUrl& page) const;

  Q_SIGNAL void pageChanged();
  Q_SIGNAL void messageChanged();
  Q_SIGNAL void generationChanged();
  Q_SIGNAL void easyListReadyChanged();
  Q_SIGNAL void loadAsked(const QUrl& address);
  Q_SIGNAL void stopAsked();
  Q_SIGNAL void backAsked();
  Q_SIGNAL void forwardAsked();
  Q_SIGNAL void reloadAsked();
  Q_SIGNAL void textAsked(int token, const QString& script);

 private:
  void build();
  void installRules();
  QCoro::Task<> addEasyList(int generation);
  void setEasyListReady(bool ready);
  void setMessageText(std::string sentence) { setMessage(std::optional<std::string>(std::move(sentence))); }
  // A profile was to be made and none came: the engine could not be loaded.
  bool engineMissing() const noexcept { return makeProfile_ && profile_ == nullptr; }

  sundrelane::web::BrowserSettings settings_;
  ProfileMaker makeProfile_;
  QObject* profile_ = nullptr;
  RequestGate* gate_ = nullptr;
  int generation_ = 0;
  bool rulesInstalled_ = false;
  std::optional<QUrl> pending_;
  std::vector<std::shared_ptr<const sundrelane::web::RuleMatcher>> rules_;
  std::optional<EasyListSource> easyList_;
  bool easyListReady_ = false;
  QUrl url_;
  QString title_;
  bool isLoading_ = false;
  double progress_ = 0;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  std::optional<std::string> message_;
  int nextToken_ = 0;
  std::unique_ptr<Timers> timers_;
  // Each load the view starts is numbered; only the limit of the one under way stops it.
  int loadId_ = 0;
  std::unique_ptr<TimerHandle> loadLimit_;
  std::map<int, std::function<void(std::string)>> textWaiters_;
};

// Where the profiles kept while sign-ins are remembered store their site data and their cache, each in
// a numbered folder under these.
struct StoredProfileFolders {
  std::filesystem::path storage;
  std::filesystem::path cache;
};
StoredProfileFolders storedProfileFolders();
// Removes what stored profiles left on disk but the numbered folders above `upTo`; false when something
// could not go. Blocking: call off the GUI thread.
bool removeStoredProfiles(int upTo);
// Lets the run's stored profile go and removes the sign-ins and site data kept on disk so far: no later
// generation takes the profile up (the next stored profile starts empty, in folders of its own), it is
// deleted once the view made before the caller's next turn has let go of it, and then every stored folder
// there was goes. True when all of them went.
QCoro::Task<bool> forgetStoredProfile();

// The web engine's profile for `settings`, owned by `parent`: off the record, or the one kept on disk while
// sign-ins are remembered; third-party cookies refused while trackers are blocked. Loads the engine on the
// first call; nothing when it cannot be loaded (see webEngine()).
QObject* makeEngineProfile(const sundrelane::web::BrowserSettings& settings, RequestGate* gate, QObject* parent);

}  // namespace orvik
