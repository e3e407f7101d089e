// The web engine's side of the browser (see Browser/WebEngine.hpp): built as a library of its own, which
// the app loads the first time a page needs the engine. Only Qt's libraries are linked here; everything of
// the app's is reached through the seam's virtual calls.
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "Browser/WebEngine.hpp"

namespace orvik {

namespace {

static_assert(QWebEngineLoadingInfo::ConnectionErrorDomain == connectionErrorDomain);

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

// Hands every request of a profile's pages to the judge; a child of the judge.
class RequestInterceptor final : public QWebEngineUrlRequestInterceptor {
 public:
  explicit RequestInterceptor(RequestJudge& judge) : QWebEngineUrlRequestInterceptor(&judge), judge_(judge) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    // Third-party cookies are the cookie filter's; a refused load goes nowhere.
    if (judge_.refuses(info.requestUrl(), info.firstPartyUrl(), engineTypeName(info.resourceType()))) info.block(true);
  }

 private:
  RequestJudge& judge_;
};

class Engine final : public WebEngine {
 public:
  QObject* makeProfile(const ProfileChoice& choice, RequestJudge& judge, QObject* parent) override {
    // The stored profile is taken up again by every generation that remembers sign-ins in its folder: a
    // second profile on the same folder would not see what the first keeps.
    QQuickWebEngineProfile* profile = nullptr;
    if (!choice.stored) {
      profile = new QQuickWebEngineProfile(parent);
      profile->setOffTheRecord(true);
    } else if (stored_ && storedIn_ == choice.storage) {
      profile = stored_;
    } else {
      profile = stored_ = new QQuickWebEngineProfile(parent);
      storedIn_ = choice.storage;
      profile->setStorageName(QStringLiteral("browser"));
      profile->setOffTheRecord(false);
      profile->setPersistentStoragePath(choice.storage);
      profile->setCachePath(choice.cache);
    }
    profile->setUrlRequestInterceptor(new RequestInterceptor(judge));
    if (choice.refuseThirdPartyCookies)
      profile->cookieStore()->setCookieFilter(
          [](const QWebEngineCookieStore::FilterRequest& request) { return !request.thirdParty; });
    else
      profile->cookieStore()->setCookieFilter(nullptr);
    return profile;
  }

 private:
  QPointer<QQuickWebEngineProfile> stored_;
  QString storedIn_;
};

}  // namespace

}  // namespace orvik

extern "C" Q_DECL_EXPORT orvik::WebEngine* orvikWebEngine() {
  static orvik::Engine engine;
  return &engine;
}
