#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>

#include "Base/AppContext.hpp"
#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Browser/BrowserHost.hpp"
#include "Browser/BrowserSettings.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the browser shows of the Library's saving, kept in step by the App: X(Type, name, Name, initial, rule).
#define ORVIK_BROWSER_VALUES(X)                                              \
  X(std::optional<std::string>, libraryNotice, LibraryNotice, {}, ifChanged) \
  X(bool, libraryBusy, LibraryBusy, false, ifChanged)                        \
  X(bool, hasLibrarySections, HasLibrarySections, false, ifChanged)

// The built-in browser: its settings, kept in the settings file, and its one page, made on first use and
// kept for the rest of the run. Made once by the App. Main thread only.
class BrowserState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  BrowserState(BrowserHost& host, QObject* parent);
  ~BrowserState() override;

  ORVIK_STATE_SINGLETON(BrowserState, "orvikBrowserState")

  ORVIK_BROWSER_VALUES(ORVIK_STATE_VALUE)

 public:

  // The most characters of a page's text a save hands to the Library.
  static constexpr int savedTextLimit = 60000;

  const sundrelane::web::BrowserSettings& browserSettings() const noexcept { return settings_; }
  // Stores the settings (a change only when they differ) and hands them to the page when there is one.
  void setBrowserSettings(const sundrelane::web::BrowserSettings& settings);
  Q_SIGNAL void browserSettingsChanged();

  // Reads the settings from the settings file under "browserSettings", when it holds them and they
  // decode (otherwise the defaults stay), and from then on stores every change there.
  void keepSettingsIn(AppContext context);

  // The browser's page: made from the settings of that moment on the first call, the same one after;
  // `themeDark` tells whether the app shows dark when it is made.
  BrowserPage& browser(bool themeDark = false);
  BrowserHost& host() const noexcept { return host_; }

  // Saves the page shown into the Library: its address and title as they are now, then its text. Does
  // nothing without a page or while a save waits for its text; a page without text says so instead.
  QCoro::Task<> saveCurrentPageToLibrary();
  bool saving() const noexcept { return saving_; }

  // Clears the browser's data, through its page when there is one (which then says so), else by removing
  // what earlier runs kept on disk; true when all of it went.
  QCoro::Task<bool> clearBrowsingData();

  // Outside connections were just blocked: the page stops loading.
  void networkBlocked();

 private:
  BrowserHost& host_;
  sundrelane::web::BrowserSettings settings_;
  std::unique_ptr<BrowserPage> page_;
  bool saving_ = false;
};

// The text a saved page is proposed with: a "Source: " line with its address, a line with the day of the
// save, an empty line and the page's text as it came.
std::string savedPageText(const std::optional<std::string>& url, const std::string& day, const std::string& text);
// The title a saved page is proposed under: its own, else its address's host, else "Web page".
std::string savedPageTitle(const std::string& title, const std::optional<std::string>& url);

}  // namespace orvik
