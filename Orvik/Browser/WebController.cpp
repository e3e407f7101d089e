#include "Browser/WebController.hpp"

#include <QCoroFuture>
#include <QMetaMethod>
#include <QPromise>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "Browser/BrowserAddress.hpp"
#include "Browser/NavigationPolicy.hpp"
#include "Platform/IPAddress.hpp"
#include "Platform/NetworkGate.hpp"
#include "Rules/ContentRule.hpp"
#include "Rules/TrackerRules.hpp"
#include "Scripts/AdLeftovers.hpp"
#include "Scripts/PageDarkening.hpp"

namespace orvik {

using sundrelane::NetworkGate;
using sundrelane::web::BrowserSettings;
using sundrelane::web::RuleDecision;
using sundrelane::web::RuleMatcher;
namespace web = sundrelane::web;

namespace {

constexpr const char* pageTextScript = "document.body ? document.body.innerText : ''";
constexpr int loadLimitMilliseconds = 60000;

// A request that would leave this computer: a network scheme to a host that is not a numeric loopback
// address (a name counts as outside, whatever it resolves to).
bool goesOutside(const QUrl& url) {
  static const QStringList network = {"http", "https", "ws", "wss", "ftp"};
  if (!network.contains(url.scheme().toLower())) return false;
  return !sundrelane::IPAddress::isLoopback(url.host().toStdString());
}

std::string_view engineTypeName(QWebEngineUrlRequestInfo::ResourceType type) {
  switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame: return "MainFrame";
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame: return "SubFrame";
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet: return "Stylesheet";
    case QWebEngineUrlRequestInfo::ResourceTypeScript: return "Script";
    case QWebEngineUrlRequestInfo::ResourceTypeImage: return "Image";
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource: return "FontResource";
    case QWebEngineUrlRequestInfo::ResourceTypeMedia: return "Media";
    case QWebEngineUrlRequestInfo::ResourceTypeObject: return "Object";
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon: return "Favicon";
    default: return "Other";
  }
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

// Asks requestDecision of every request of the pages of one profile. The engine calls it on the GUI
// thread; the rules are swapped only there.
class RequestGate final : public QWebEngineUrlRequestInterceptor {
 public:
  explicit RequestGate(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}
  void setRules(std::vector<std::shared_ptr<const RuleMatcher>> rules) {
    rules_ = std::move(rules);
    matchers_.clear();
    for (const auto& list : rules_) matchers_.push_back(list.get());
  }
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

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

void RequestGate::interceptRequest(QWebEngineUrlRequestInfo& info) {
  const RuleDecision decision = requestDecision(info.requestUrl(), info.firstPartyUrl(),
                                                engineTypeName(info.resourceType()),
                                                NetworkGate::shared().blocksOutbound(), matchers_);
  // Third-party cookies are the cookie filter's; a blocked load goes nowhere.
  if (decision == RuleDecision::block) info.block(true);
}

QObject* makeEngineProfile(const BrowserSettings& settings, RequestGate* gate, QObject* parent) {
  auto* profile = new QQuickWebEngineProfile(parent);
  if (settings.rememberSignIns) {
    profile->setStorageName(QStringLiteral("browser"));
    profile->setOffTheRecord(false);
  } else {
    profile->setOffTheRecord(true);
  }
  profile->setUrlRequestInterceptor(gate);
  if (settings.blockTrackers)
    profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest& request) { return !request.thirdParty; });
  return profile;
}

WebController::WebController(const BrowserSettings& settings, ProfileMaker makeProfile, QObject* parent)
    : QObject(parent), settings_(settings), makeProfile_(std::move(makeProfile)) {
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
  // A view of the last generation that never answered for its text will not answer now.
  for (auto& [token, answer] : std::exchange(textWaiters_, {})) answer({});
  rulesInstalled_ = false;
  rules_.clear();
  // The old profile stays until its view is gone; the profiles of a run are few (one per rebuild).
  gate_ = new RequestGate(this);
  profile_ = makeProfile_ ? makeProfile_(settings_, gate_, this) : nullptr;
  Q_EMIT generationChanged();
  // The new view is made on this change; its rules go in on the next turn, and only while it is current.
  QTimer::singleShot(0, this, [this, generation = generation_] {
    if (generation == generation_) installRules();
  });
}

void WebController::installRules() {
  if (settings_.blockTrackers) {
    try {
      rules_ = {std::make_shared<const RuleMatcher>(web::parseRuleList(web::TrackerRules::json()))};
    } catch (const std::exception&) {
      setMessageText(
          "Orvik could not load its tracker blocking, so pages will not open until it works. Try again, or switch "
          "tracker blocking off in Settings.");
      return;  // loads keep waiting
    }
  }
  gate_->setRules(rules_);
  rulesInstalled_ = true;
  if (auto parked = std::exchange(pending_, std::nullopt)) load(*parked);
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
  return QString::fromStdString("(function () { const sheet = document.createElement('style'); sheet.textContent = " +
                                literal + "; (document.head || document.documentElement).appendChild(sheet); })();");
}

void WebController::apply(const BrowserSettings& settings) {
  const BrowserSettings old = std::exchange(settings_, settings);
  const bool rebuild = old.rememberSignIns != settings.rememberSignIns || old.httpsOnly != settings.httpsOnly ||
                       old.javaScript != settings.javaScript || old.blockTrackers != settings.blockTrackers ||
                       old.darkenLightPages != settings.darkenLightPages;
  if (!rebuild) return;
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
  if (settings_.blockPopups) setMessageText("A pop-up was blocked.");
}

void WebController::mediaRefused() {
  setMessageText("A site asked for your camera or microphone. Orvik’s browser always says no.");
}

void WebController::downloadRefused() { setMessageText("Downloads are switched off in Orvik’s browser."); }

void WebController::loadFailed(bool cancelled, bool insecure, const QString& description) {
  if (cancelled) return;
  if (insecure) {
    setMessageText("That site does not offer a secure (https) connection, so it was not opened.");
    return;
  }
  setMessageText("The page could not be opened: " + description.toStdString());
}

void WebController::loadTimedOut() {
  if (!isLoading_) return;
  Q_EMIT stopAsked();
  loadFailed(false, false, QStringLiteral("The request timed out."));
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
    QTimer::singleShot(loadLimitMilliseconds, this, [this, generation = generation_, url] {
      if (generation == generation_ && url == url_) loadTimedOut();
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
