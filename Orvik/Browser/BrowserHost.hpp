#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

#include "Browser/BrowserSettings.hpp"

namespace orvik {

// The page the browser shows, as the browser's state sees it: the web view and its controller behind it.
// Main thread only.
class BrowserPage {
 public:
  virtual ~BrowserPage() = default;

  // The address of the page shown, in its absolute form; nothing before the first page.
  virtual std::optional<std::string> url() const = 0;
  // The page's title; empty when it has none.
  virtual std::string title() const = 0;
  // The one sentence the browser shows as its notice; nothing clears it.
  virtual void setMessage(std::optional<std::string> sentence) = 0;
  // The visible text of the page, at most `limit` characters; empty when there is none or it cannot be read.
  virtual QCoro::Task<std::string> pageText(int limit) = 0;
  // Takes changed settings (a change that needs a new web view reopens the page once its rules are in).
  virtual void apply(const sundrelane::web::BrowserSettings& settings) = 0;
  // Stops loading the page.
  virtual void stop() = 0;
  // Removes the browser's cookies, cache, visited links and stored site data, starts the page afresh in a
  // new profile, and says so when all of it is done (or that some of what was kept on disk stayed). True
  // when all of it went.
  virtual QCoro::Task<bool> clearBrowsingData() = 0;
};

// What the browser reaches of the rest of the app: the web engine that makes its page, and the Library
// its pages are saved into. The App gives one from the running app; a test gives its own. Main thread only.
class BrowserHost {
 public:
  virtual ~BrowserHost() = default;

  // A page made with `settings`, for an app shown dark when `themeDark`; asked once per run, on the
  // browser's first use.
  virtual std::unique_ptr<BrowserPage> makePage(const sundrelane::web::BrowserSettings& settings, bool themeDark) = 0;
  // Hands `text` titled `title` to the Library, which picks the section and opens its review.
  virtual void saveToLibrary(std::string title, std::string text) = 0;
  // Clears the notice the Library's save left (shown in the browser's banner).
  virtual void clearLibraryNotice() = 0;
  // Hands an http or https address to the user's default browser.
  virtual void openOutside(const std::string& url) = 0;
  // Removes the sign-ins and site data kept on disk while they were remembered, with no page made to do it;
  // true when all of it went.
  virtual QCoro::Task<bool> forgetSignIns() = 0;
};

}  // namespace orvik
