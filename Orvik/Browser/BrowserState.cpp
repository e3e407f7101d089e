#include "Browser/BrowserState.hpp"

#include <QUrl>

#include <chrono>
#include <utility>

#include "Base/SettingForms.hpp"
#include "Settings/HideListEditor.hpp"

namespace orvik {

using sundrelane::web::BrowserSettings;

namespace {

constexpr std::string_view settingsKey = "browserSettings";

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

// Stored as the bytes of its JSON document; bytes that do not decode read as nothing stored.
using StoredSettings = SettingForm::OptionalJson<BrowserSettings>;

}  // namespace

std::string savedPageText(const std::optional<std::string>& url, const std::string& day, const std::string& text) {
  return "Source: " + url.value_or(std::string()) + "\nSaved from the browser on " + day + "\n\n" + text;
}

std::string savedPageTitle(const std::string& title, const std::optional<std::string>& url) {
  if (!title.empty()) return title;
  if (url) {
    const QString host = QUrl(QString::fromStdString(*url)).host();
    if (!host.isEmpty()) return host.toStdString();
  }
  return "Web page";
}

BrowserState::BrowserState(BrowserHost& host, QObject* parent) : QObject(parent), host_(host) {}

BrowserState::~BrowserState() = default;

void BrowserState::setBrowserSettings(const BrowserSettings& settings) {
  if (settings == settings_) return;
  const bool forget = settings_.rememberSignIns && !settings.rememberSignIns;
  settings_ = settings;
  // Forgetting sign-ins forgets those of earlier runs too, whether or not the browser was opened in this one.
  if (page_) page_->apply(settings_);
  else if (forget) host_.forgetSignIns();
  Q_EMIT browserSettingsChanged();
}

void BrowserState::keepSettingsIn(AppContext context) {
  if (context.settings) {
    if (auto stored = *StoredSettings::read(*context.settings, settingsKey, std::nullopt)) setBrowserSettings(*stored);
  }
  connect(this, &BrowserState::browserSettingsChanged, this, [this, context = std::move(context)] {
    if (!context.settings) return;
    context.writeSetting([&](sundrelane::SettingsStore& store) { StoredSettings::write(store, settingsKey, settings_); });
  });
}

BrowserPage& BrowserState::browser(bool themeDark) {
  if (!page_) page_ = host_.makePage(settings_, themeDark);
  return *page_;
}

QCoro::Task<> BrowserState::saveCurrentPageToLibrary() {
  BrowserPage& page = browser();
  // The address and title are taken before the text is read, so a page left meanwhile is not saved under
  // the next page's address.
  const std::optional<std::string> url = page.url();
  if (!url || saving_) co_return;
  const std::string title = page.title();
  saving_ = true;
  const std::string text = co_await page.pageText(savedTextLimit);
  saving_ = false;
  if (blank(text)) {
    page.setMessage("There is no readable text on this page to save.");
    co_return;
  }
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  host_.saveToLibrary(savedPageTitle(title, url),
                      savedPageText(url, sundrelane::HideListEditor::abbreviatedDate(now), text));
}

QCoro::Task<bool> BrowserState::clearBrowsingData() {
  // No page is made for it: without one only what earlier runs kept is there to clear.
  if (page_) co_return co_await page_->clearBrowsingData();
  co_return co_await host_.forgetSignIns();
}

void BrowserState::networkBlocked() {
  if (page_) page_->stop();
}

}  // namespace orvik
