#pragma once

// The seam between the browser and the web engine. The engine's side lives in a library of its own
// (Engine/WebEngineLibrary.cpp, built as libOrvikWebEngine.so) that is loaded the first time a page needs
// the engine, so the program does not link the engine and a run that never browses never maps it. Only
// Qt's types and virtual calls cross the seam: the library holds no copy of the app's code, so the app's
// one network gate and rules answer every request its pages make.

#include <QObject>
#include <QString>
#include <QUrl>

#include <string_view>

namespace orvik {

// The engine's error domain of a failed connection (QWebEngineLoadingInfo::ConnectionErrorDomain, which
// the library checks this against).
inline constexpr int connectionErrorDomain = 2;

// Decides about each request the pages of a profile make. The engine asks on the GUI thread; what the
// library attaches to a profile for it is a child of the judge, and goes with it.
class RequestJudge : public QObject {
 public:
  using QObject::QObject;
  // Whether the request for `url`, made by a page at `pageUrl`, is refused; `engineType` is the engine's
  // kind of resource by its name ("MainFrame", "SubFrame", "Stylesheet", "Script", "Image", "FontResource",
  // "Media", "Object", "Favicon", else "Other").
  virtual bool refuses(const QUrl& url, const QUrl& pageUrl, std::string_view engineType) const = 0;
};

// The profile a generation of the browser's view takes.
struct ProfileChoice {
  // The profile kept on disk in these folders (sign-ins remembered), the same one for the same folders
  // while it lives; else a profile off the record of its own.
  bool stored = false;
  QString storage;
  QString cache;
  bool refuseThirdPartyCookies = false;
};

// The engine's side, as the library gives it. Main thread only.
class WebEngine {
 public:
  // The engine's profile for `choice`, owned by `parent` (the stored one by the parent it was first made
  // with, and taken up again after), asking `judge` about each of its requests from now on. The caller may
  // delete a profile once no view uses it.
  virtual QObject* makeProfile(const ProfileChoice& choice, RequestJudge& judge, QObject* parent) = 0;

 protected:
  ~WebEngine() = default;
};

// The name of the library's one exported function, which gives its WebEngine.
inline constexpr const char* webEngineEntry = "orvikWebEngine";
using WebEngineEntry = WebEngine* (*)();

// Readies the process for the engine without loading it; call once before the QGuiApplication is made.
// Without it (tests) the engine is never loaded, the browser makes no profile and no page is ever shown.
void initializeWebEngine();
bool webEngineReady() noexcept;

// The engine library's file name, found where Modules::libraryPath says.
inline constexpr const char* webEngineFileName = "libOrvikWebEngine.so";

// The engine, its library loaded on the first call from Modules::libraryPath. Nothing before
// initializeWebEngine(), or when the library cannot be loaded (said once on standard error). Main thread only.
WebEngine* webEngine();

}  // namespace orvik
