#include "Browser/WebController.hpp"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QMetaMethod>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "Base/BackgroundJob.hpp"
#include "Browser/BrowserAddress.hpp"
#include "Browser/BrowserTexts.hpp"
#include "Browser/NavigationPolicy.hpp"
#include "Platform/IPAddress.hpp"
#include "Platform/NetworkGate.hpp"
#include "Rules/ContentRule.hpp"
#include "Rules/EasyListBundle.hpp"
#include "Rules/RuleListStore.hpp"
#include "Rules/TrackerRules.hpp"
#include "Scripts/AdLeftovers.hpp"
#include "Scripts/PageDarkening.hpp"

namespace orvik {

using sundrelane::NetworkGate;
using sundrelane::web::BrowserSettings;
using sundrelane::web::RuleDecision;
using sundrelane::web::RuleMatcher;
namespace web = sundrelane::web;
namespace texts = sundrelane::BrowserTexts;

namespace {

constexpr const char* pageTextScript = "document.body ? document.body.innerText : ''";
constexpr std::chrono::seconds loadLimit{60};

// A request that would leave this computer: a network scheme to a host that is not a numeric loopback
// address (a name counts as outside, whatever it resolves to).
bool goesOutside(const QUrl& url) {
  static const QStringList network = {"http", "https", "ws", "wss", "ftp"};
  if (!network.contains(url.scheme().toLower())) return false;
  return !sundrelane::IPAddress::isLoopback(url.host().toStdString());
}

// The first `limit` characters of `text` as a reader counts them (a letter with its accents is one).
std::string firstCharacters(const QString& text, int limit) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  qsizetype end = 0;
  while (count < limit) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) break;
    end = next;
    ++count;
  }
  return text.left(end).toStdString();
}

}  // namespace

// Asks requestDecision of every request of the pages of one profile. The engine asks on the GUI thread;
// the rules are swapped only there.
class RequestGate final : public RequestJudge {
 public:
  explicit RequestGate(QObject* parent) : RequestJudge(parent) {}
  void setRules(std::vector<std::shared_ptr<const RuleMatcher>> rules) {
    rules_ = std::move(rules);
    matchers_.clear();
    for (const auto& list : rules_) matchers_.push_back(list.get());
  }
  bool refuses(const QUrl& url, const QUrl& pageUrl, std::string_view engineType) const override;

 private:
  std::vector<std::shared_ptr<const RuleMatcher>> rules_;
  std::vector<const RuleMatcher*> matchers_;  // rules_, as every request's decision reads them
};

RuleDecision requestDecision(const QUrl& url, const QUrl& pageUrl, std::string_view engineType, bool gateBlocks,
                             const std::vector<const RuleMatcher*>& rules) {
  if (gateBlocks && goesOutside(url)) return RuleDecision::block;
  if (rules.empty()) return RuleDecision::allow;
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  const std::string pageHost = pageUrl.host().toStdString();
  return web::decideAll(rules, {address, pageHost, web::resourceTypeForEngine(engineType)});
}

bool RequestGate::refuses(const QUrl& url, const QUrl& pageUrl, std::string_view engineType) const {
  return requestDecision(url, pageUrl, engineType, NetworkGate::shared().blocksOutbound(), matchers_) ==
         RuleDecision::block;
}

StoredProfileFolders storedProfileFolders() {
  const auto under = [](QStandardPaths::StandardLocation location) {
    return std::filesystem::path(QStandardPaths::writableLocation(location).toStdString()) / "Browser";
  };
  return {under(QStandardPaths::AppDataLocation), under(QStandardPaths::CacheLocation)};
}

namespace {

// The stored profile of this run, taken up again by every generation that remembers sign-ins: a second
// profile on the same folder would not see what the first keeps. Each stored profile has folders of its
// own, numbered: one started afresh never shares a folder with one the engine may still be closing, or
// with one whose folders are being removed.
struct StoredProfile {
  QPointer<QObject> profile;
  int number = 0;        // of the newest folder this run made or let go of
  bool started = false;  // whether `number` is known yet (the first profile of a run takes up the newest)
};
StoredProfile& storedProfile() {
  static StoredProfile shared;
  return shared;
}

// The number a stored profile's folder under `root` is named by; 0 for any other entry.
int folderNumber(const std::filesystem::path& folder) {
  const std::string name = folder.filename().string();
  if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(name);
}

int newestFolderNumber(const std::filesystem::path& root) {
  int newest = 0;
  std::error_code failed;
  for (std::filesystem::directory_iterator entry(root, failed), end; !failed && entry != end; entry.increment(failed))
    newest = std::max(newest, folderNumber(entry->path()));
  return newest;
}

// Removes `entry` and all it holds; what is already gone counts as removed. The engine may still be
// writing what a profile it just let go of kept, so a folder that is not empty yet is tried again.
bool removeTree(const std::filesystem::path& entry) {
  for (int attempt = 0;; ++attempt) {
    std::error_code failed;
    std::filesystem::remove_all(entry, failed);
    if (!failed || failed == std::errc::no_such_file_or_directory) return true;
    if (attempt == 4) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Removes every entry under `root` but the numbered folders above `upTo`; false when one stays.
bool removeUpTo(const std::filesystem::path& root, int upTo) {
  std::error_code failed;
  std::vector<std::filesystem::path> entries;
  for (std::filesystem::directory_iterator entry(root, failed), end; !failed && entry != end; entry.increment(failed))
    entries.push_back(entry->path());
  if (failed && failed != std::errc::no_such_file_or_directory) return false;
  bool removed = true;
  for (const auto& entry : entries)
    if (folderNumber(entry) <= upTo) removed = removeTree(entry) && removed;
  // The folder itself goes when nothing is left in it.
  std::filesystem::remove(root, failed);
  return removed;
}

}  // namespace

bool removeStoredProfiles(int upTo) {
  const StoredProfileFolders folders = storedProfileFolders();
  const bool storage = removeUpTo(folders.storage, upTo);
  const bool cache = removeUpTo(folders.cache, upTo);
  return storage && cache;
}

QObject* makeEngineProfile(const BrowserSettings& settings, RequestGate* gate, QObject* parent) {
  WebEngine* engine = webEngine();
  if (engine == nullptr) return nullptr;
  ProfileChoice choice;
  choice.stored = settings.rememberSignIns;
  StoredProfile& stored = storedProfile();
  if (choice.stored) {
    const StoredProfileFolders roots = storedProfileFolders();
    // The first of a run takes up what the last run kept; after one was let go, the next starts in
    // folders of its own.
    if (!stored.profile) {
      stored.number = stored.started ? stored.number + 1 : std::max(1, newestFolderNumber(roots.storage));
      stored.started = true;
    }
    const std::string folder = std::to_string(stored.number);
    choice.storage = QString::fromStdString((roots.storage / folder).string());
    choice.cache = QString::fromStdString((roots.cache / folder).string());
  }
  choice.refuseThirdPartyCookies = settings.blockTrackers;
  QObject* profile = engine->makeProfile(choice, *gate, parent);
  if (choice.stored) stored.profile = profile;
  return profile;
}

QCoro::Task<bool> forgetStoredProfile() {
  StoredProfile& stored = storedProfile();
  const QPointer<QObject> old = std::exchange(stored.profile, nullptr);
  // Every folder there is now goes; any stored profile made from here on has a higher number.
  if (!stored.started) stored.number = newestFolderNumber(storedProfileFolders().storage);
  stored.started = true;
  const int upTo = stored.number;
  // Its view goes with the generation the caller makes next; the engine lets go of that view's page on
  // later turns, and the profile must outlive it.
  for (int turn = 0; turn < 3; ++turn) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  delete old.data();
  const auto removed = co_await onPool([upTo] { return removeStoredProfiles(upTo); });
  co_return removed && removed.value();
}

WebController::WebController(const BrowserSettings& settings, ProfileMaker makeProfile, QObject* parent)
    : QObject(parent), settings_(settings), makeProfile_(std::move(makeProfile)), timers_(makeQtTimers()) {
  build();
}

WebController::~WebController() {
  for (auto& [token, answer] : std::exchange(textWaiters_, {})) answer({});
}

std::optional<std::string> WebController::url() const {
  if (url_.isEmpty()) return std::nullopt;
  return url_.toString(QUrl::FullyEncoded).toStdString();
}

void WebController::setMessage(std::optional<std::string> sentence) {
  if (sentence == message_) return;
  message_ = std::move(sentence);
  Q_EMIT messageChanged();
}

void WebController::build() {
  ++generation_;
  ++loadId_;  // the new view's loads are its own
  // A view of the last generation that never answered for its text will not answer now.
  for (auto& [token, answer] : std::exchange(textWaiters_, {})) answer({});
  rulesInstalled_ = false;
  rules_.clear();
  // The old profile stays until its view is gone; the profiles of a run are few (one per rebuild kept off
  // the record, and the one stored).
  gate_ = new RequestGate(this);
  profile_ = makeProfile_ ? makeProfile_(settings_, gate_, this) : nullptr;
  if (engineMissing()) setMessageText(std::string(sundrelane::BrowserTexts::engineUnavailable));
  Q_EMIT generationChanged();
  // The new view is made on this change; its rules go in on the next turn, and only while it is current.
  QTimer::singleShot(0, this, [this, generation = generation_] {
    if (generation == generation_) installRules();
  });
}

void WebController::installRules() {
  setEasyListReady(false);
  if (settings_.blockTrackers) {
    try {
      rules_ = {std::make_shared<const RuleMatcher>(web::parseRuleList(web::TrackerRules::json()))};
    } catch (const std::exception&) {
      setMessageText(std::string(texts::trackerBlockingFailed));
      return;  // loads keep waiting
    }
  }
  gate_->setRules(rules_);
  rulesInstalled_ = true;
  // The waiting page opens with the built-in list; the filter lists follow when they are ready.
  if (auto parked = std::exchange(pending_, std::nullopt)) load(*parked);
  if (settings_.blockTrackers && easyList_) addEasyList(generation_);
}

namespace {

using Lists = std::vector<std::shared_ptr<const RuleMatcher>>;

// Converts and compiles the parts of `source` into its store, then removes the parts of older lists.
Lists prepareEasyList(const EasyListSource& source) {
  const web::RuleListStore store(source.store);
  Lists lists;
  std::set<std::string> current;
  for (const web::EasyListBundle::Part& part : web::EasyListBundle::parts(source.lists)) {
    current.insert(part.identifier);
    if (auto list = store.compile(part.identifier, part.json)) lists.push_back(std::move(list));
  }
  for (const std::string& identifier : store.identifiers()) {
    if (!identifier.starts_with(web::EasyListBundle::identifierPrefix) || current.contains(identifier)) continue;
    try {
      store.remove(identifier);
    } catch (const std::exception&) {
      // an old list left behind costs only room
    }
  }
  return lists;
}

using SourceKey = std::pair<std::filesystem::path, std::filesystem::path>;

// The preparations under way or done, one per source, shared by their callers; each numbered.
struct Preparation {
  std::shared_future<Lists> lists;
  int number = 0;
};
struct Preparations {
  std::mutex lock;
  std::map<SourceKey, Preparation> running;
  int started = 0;
};
Preparations& preparations() {
  static Preparations shared;
  return shared;
}

Preparation preparation(const EasyListSource& source) {
  Preparations& all = preparations();
  const std::scoped_lock held(all.lock);
  const SourceKey key{source.lists, source.store};
  auto found = all.running.find(key);
  if (found == all.running.end()) {
    Preparation fresh{std::async(std::launch::async, prepareEasyList, source).share(), ++all.started};
    found = all.running.emplace(key, std::move(fresh)).first;
  }
  return found->second;
}

// Forgets a preparation that failed, so the next caller starts another.
void forget(const EasyListSource& source, int number) {
  Preparations& all = preparations();
  const std::scoped_lock held(all.lock);
  const auto found = all.running.find(SourceKey{source.lists, source.store});
  if (found != all.running.end() && found->second.number == number) all.running.erase(found);
}

}  // namespace

EasyListRules easyListRules(const EasyListSource& source) {
  const std::vector<std::string> identifiers = web::EasyListBundle::identifiers(source.lists);
  if (identifiers.empty()) return {};
  EasyListRules found{{}, identifiers.size()};
  const web::RuleListStore store(source.store);
  for (const std::string& identifier : identifiers)
    if (auto list = store.lookUp(identifier)) found.lists.push_back(std::move(list));
  if (found.lists.size() == identifiers.size()) return found;
  const Preparation prepared = preparation(source);
  try {
    found.lists = prepared.lists.get();
  } catch (...) {
    forget(source, prepared.number);
    throw;
  }
  return found;
}

QCoro::Task<> WebController::addEasyList(int generation) {
  const QPointer<WebController> self(this);
  // A named job: the compiler destroys a temporary with a path inside a co_await expression twice.
  auto job = [source = std::make_shared<const EasyListSource>(*easyList_)] { return easyListRules(*source); };
  auto found = co_await onPool(std::move(job));
  // Only for the generation that asked, while it still blocks trackers.
  if (!self || generation != generation_ || !settings_.blockTrackers) co_return;
  if (!found) {
    setMessageText(std::string(texts::easyListFailed));
    co_return;
  }
  if (found.value().expected == 0) co_return;
  for (auto& list : found.value().lists) rules_.push_back(std::move(list));
  gate_->setRules(rules_);
  setEasyListReady(found.value().lists.size() == found.value().expected);
}

QCoro::Task<bool> WebController::clearBrowsingData() {
  const QPointer<WebController> self(this);
  // Site data goes with the profile that holds it (the engine can empty a profile's cookies and cache but
  // not its site storage or visited links): the page opens again in a new profile, and the stored one's
  // folders go once the engine has let go of them.
  std::optional<QCoro::Task<bool>> forgetting;
  if (makeProfile_) forgetting.emplace(forgetStoredProfile());
  if (!url_.isEmpty()) pending_ = url_;
  build();
  bool removed = true;
  if (forgetting) removed = co_await std::move(*forgetting);
  // Said after the new page's rules went in and the page reopened, which clears the notice line.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!self) co_return removed;
  setMessageText(std::string(removed ? texts::browsingDataCleared : texts::browsingDataLeft));
  co_return removed;
}

void WebController::setEasyListReady(bool ready) {
  if (ready == easyListReady_) return;
  easyListReady_ = ready;
  Q_EMIT easyListReadyChanged();
}

QStringList WebController::pageScripts() const {
  QStringList scripts;
  if (settings_.darkenLightPages) scripts.append(QString::fromStdString(std::string(web::PageDarkening::script())));
  if (settings_.blockTrackers) scripts.append(QString::fromStdString(std::string(web::AdLeftovers::script())));
  return scripts;
}

QString WebController::hidingScript(const QUrl& page) const {
  const std::string address = page.toString(QUrl::FullyEncoded).toStdString();
  const std::string host = page.host().toStdString();
  std::string sheet;
  for (const auto& list : rules_)
    for (const std::string& selector : list->hiddenSelectors(address, host)) sheet += selector + " { display: none !important; }\n";
  if (sheet.empty()) return {};
  // Each selector is a rule of its own, so one the engine does not know leaves the others in force.
  const std::string literal = nlohmann::json(sheet).dump();
  // At document creation the document has no element yet: the sheet goes in with its first one.
  return QString::fromStdString(
      "(function () { const sheet = document.createElement('style'); sheet.textContent = " + literal +
      "; const add = () => (document.head || document.documentElement).appendChild(sheet);"
      " if (document.documentElement) { add(); return; }"
      " new MutationObserver((changes, watch) => { if (document.documentElement) { watch.disconnect(); add(); } })"
      ".observe(document, {childList: true}); })();");
}

void WebController::apply(const BrowserSettings& settings) {
  const BrowserSettings old = std::exchange(settings_, settings);
  const bool rebuild = old.rememberSignIns != settings.rememberSignIns || old.httpsOnly != settings.httpsOnly ||
                       old.javaScript != settings.javaScript || old.blockTrackers != settings.blockTrackers ||
                       old.darkenLightPages != settings.darkenLightPages;
  if (!rebuild) return;
  // Forgetting sign-ins forgets the ones kept so far, and a later "remember" starts a stored profile afresh.
  if (old.rememberSignIns && !settings.rememberSignIns && makeProfile_) forgetStoredProfile();
  // The page shown opens again in the new view once its rules are in; without one a parked address does.
  if (!url_.isEmpty()) pending_ = url_;
  build();
}

void WebController::submit(const QString& text) {
  const auto result = web::BrowserAddress::resolve(text.toStdString(), settings_.searchEngine);
  std::visit(
      [this](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, web::BrowserAddress::Result::Refused>)
          setMessageText(value.sentence);
        else
          load(QUrl(QString::fromStdString(value.url.text()), QUrl::StrictMode));
      },
      result.value);
}

void WebController::load(const QUrl& address) {
  if (NetworkGate::shared().blocksOutbound() && goesOutside(address)) {
    setMessageText(std::string(NetworkGate::explanation));
    return;
  }
  if (engineMissing()) {
    setMessageText(std::string(sundrelane::BrowserTexts::engineUnavailable));
    return;
  }
  if (!rulesInstalled_ && settings_.blockTrackers) {
    pending_ = address;
    return;
  }
  setMessage(std::nullopt);
  const auto parsed = web::Url::parse(address.toString(QUrl::FullyEncoded).toStdString());
  if (!parsed) return;
  const web::NavigationDecision decision = web::NavigationPolicy::decide(*parsed, settings_);
  if (const auto* block = std::get_if<web::NavigationDecision::Block>(&decision.value)) {
    setMessageText(block->sentence);
  } else if (const auto* replace = std::get_if<web::NavigationDecision::Replace>(&decision.value)) {
    Q_EMIT loadAsked(QUrl(QString::fromStdString(replace->url.text())));
  } else {
    Q_EMIT loadAsked(address);
  }
}

bool WebController::mayNavigate(const QUrl& target, bool mainFrame) {
  if (NetworkGate::shared().blocksOutbound() && goesOutside(target)) {
    setMessageText(std::string(NetworkGate::explanation));
    return false;
  }
  if (!mainFrame || target.isEmpty()) return true;
  const auto parsed = web::Url::parse(target.toString(QUrl::FullyEncoded).toStdString());
  if (!parsed) return false;
  const web::NavigationDecision decision = web::NavigationPolicy::decide(*parsed, settings_);
  if (const auto* block = std::get_if<web::NavigationDecision::Block>(&decision.value)) {
    setMessageText(block->sentence);
    return false;
  }
  if (const auto* replace = std::get_if<web::NavigationDecision::Replace>(&decision.value)) {
    // Started afresh on the next turn, where this same decision meets the new address.
    QTimer::singleShot(0, this, [this, next = QUrl(QString::fromStdString(replace->url.text())), generation = generation_] {
      if (generation == generation_) Q_EMIT loadAsked(next);
    });
    return false;
  }
  return true;
}

void WebController::windowRequested(const QUrl& target, bool userInitiated) {
  if (userInitiated && !target.isEmpty()) {
    load(target);
    return;
  }
  if (settings_.blockPopups) setMessageText(std::string(texts::popUpBlocked));
}

void WebController::mediaRefused() {
  setMessageText(std::string(texts::mediaRefused));
}

void WebController::downloadRefused() { setMessageText(std::string(texts::downloadRefused)); }

void WebController::loadFailed(bool cancelled, bool insecure, const QString& description) {
  if (cancelled) return;
  if (insecure) {
    setMessageText(std::string(texts::insecureSite));
    return;
  }
  setMessageText(texts::loadFailed(description.toStdString()));
}

LoadFailure loadFailure(int domain, int code) {
  constexpr int aborted = -3;
  constexpr int sslProtocolError = -107;
  constexpr int sslVersionOrCipherMismatch = -113;
  if (code == aborted) return LoadFailure::cancelled;
  if (domain == connectionErrorDomain &&
      (code == sslProtocolError || code == sslVersionOrCipherMismatch))
    return LoadFailure::insecure;
  return LoadFailure::other;
}

void WebController::engineLoadFailed(int domain, int code, const QString& description) {
  const LoadFailure failure = loadFailure(domain, code);
  loadFailed(failure == LoadFailure::cancelled, failure == LoadFailure::insecure, description);
}

bool pagesDark(web::PageAppearance appearance, bool themeDark) noexcept {
  switch (appearance) {
    case web::PageAppearance::light: return false;
    case web::PageAppearance::dark: return true;
    case web::PageAppearance::matchOrvik: return themeDark;
  }
  return themeDark;
}

void showPagesDark(bool dark) {
  if (!dark) return;
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags.contains("--force-dark-mode")) return;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --force-dark-mode").trimmed());
}

void WebController::loadTimedOut() {
  if (!isLoading_) return;
  Q_EMIT stopAsked();
  loadFailed(false, false, QString::fromUtf8(texts::loadTimedOut.data(), qsizetype(texts::loadTimedOut.size())));
}

void WebController::pageReported(const QUrl& url, const QString& title, bool loading, double progress, bool canGoBack,
                                 bool canGoForward) {
  const bool changed = url != url_ || title != title_ || loading != isLoading_ || progress != progress_ ||
                       canGoBack != canGoBack_ || canGoForward != canGoForward_;
  const bool started = loading && !isLoading_;
  url_ = url;
  title_ = title;
  isLoading_ = loading;
  progress_ = progress;
  canGoBack_ = canGoBack;
  canGoForward_ = canGoForward;
  if (started) {
    // A new load replaces the limit of the last one, which can then never cut this one short.
    loadLimit_ = timers_->start(loadLimit, [this, load = ++loadId_] {
      if (load == loadId_) loadTimedOut();
    });
  }
  if (changed) Q_EMIT pageChanged();
}

QCoro::Task<std::string> WebController::pageText(int limit) {
  if (!isSignalConnected(QMetaMethod::fromSignal(&WebController::textAsked))) co_return std::string();  // no view shows a page
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  const int token = ++nextToken_;
  textWaiters_[token] = [promise](std::string text) {
    promise->addResult(QString::fromStdString(text));
    promise->finish();
  };
  Q_EMIT textAsked(token, QString::fromLatin1(pageTextScript));
  const QString text = co_await future;
  co_return firstCharacters(text, limit);
}

void WebController::textArrived(int token, const QVariant& text) {
  const auto found = textWaiters_.find(token);
  if (found == textWaiters_.end()) return;
  auto answer = std::move(found->second);
  textWaiters_.erase(found);
  answer(text.typeId() == QMetaType::QString ? text.toString().toStdString() : std::string());
}

}  // namespace orvik
