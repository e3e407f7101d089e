#include "Browser/BrowserPageView.hpp"

#include <optional>
#include <string>

#include "Base/Clipboard.hpp"
#include "Browser/AddressHover.hpp"
#include "Browser/BrowserTexts.hpp"
#include "Browser/Url.hpp"
#include "Library/LinkCleaner.hpp"

namespace orvik {

namespace texts = sundrelane::BrowserTexts;

BrowserPageView::BrowserPageView(QObject* parent) : QObject(parent) {}

void BrowserPageView::setThemeDark(bool dark) {
  if (dark == themeDark_) return;
  themeDark_ = dark;
  Q_EMIT themeDarkChanged();
}

void BrowserPageView::componentComplete() {
  building_ = false;
  follow();
}

void BrowserPageView::setModel(BrowserState* model) {
  if (!model_.follow(model)) return;
  if (!building_) follow();
}

void BrowserPageView::follow() {
  controller_ = model_ ? dynamic_cast<WebController*>(&model_->browser(themeDark_)) : nullptr;
  shownUrl_ = controller_ ? controller_->qmlUrl() : QUrl();
  if (model_) {
    model_.on(&BrowserState::libraryNoticeChanged, this, &BrowserPageView::noticeChanged);
    model_.on(&BrowserState::libraryBusyChanged, this, &BrowserPageView::pageChanged);
    model_.on(&BrowserState::hasLibrarySectionsChanged, this, &BrowserPageView::pageChanged);
    model_.on(&BrowserState::browserSettingsChanged, this, &BrowserPageView::placeholderChanged);
  }
  if (controller_) {
    model_.keep(connect(controller_.data(), &WebController::pageChanged, this, &BrowserPageView::controllerReported));
    model_.keep(connect(controller_.data(), &WebController::messageChanged, this, &BrowserPageView::noticeChanged));
  }
  Q_EMIT modelChanged();
  Q_EMIT pageChanged();
  Q_EMIT noticeChanged();
  Q_EMIT placeholderChanged();
}

void BrowserPageView::controllerReported() {
  const QUrl url = controller_->qmlUrl();
  if (url != shownUrl_) {
    shownUrl_ = url;
    if (!url.isEmpty()) Q_EMIT addressShown(url.toString(QUrl::FullyEncoded));
  }
  Q_EMIT pageChanged();
}

bool BrowserPageView::hasAddress() const { return controller_ && !controller_->qmlUrl().isEmpty(); }

bool BrowserPageView::canReload() const { return hasAddress() || (controller_ && controller_->isLoading()); }

bool BrowserPageView::secure() const { return hasAddress() && controller_->qmlUrl().scheme() == QLatin1String("https"); }

bool BrowserPageView::canSave() const {
  return hasAddress() && model_->hasLibrarySections() && !model_->libraryBusy();
}

bool BrowserPageView::startShown() const { return !hasAddress() && !(controller_ && controller_->isLoading()); }

QString BrowserPageView::addressHelp() const {
  std::optional<sundrelane::web::Url> page;
  if (const auto url = controller_ ? controller_->url() : std::nullopt) page = sundrelane::web::Url::parse(*url);
  return QString::fromStdString(sundrelane::web::AddressHover::text(page));
}

QString BrowserPageView::notice() const {
  if (controller_ && controller_->message()) return QString::fromStdString(*controller_->message());
  if (model_ && model_->libraryNotice()) return QString::fromStdString(*model_->libraryNotice());
  return {};
}

QString BrowserPageView::placeholder() const {
  if (!model_) return {};
  return QString::fromStdString(texts::placeholder(sundrelane::web::name(model_->browserSettings().searchEngine)));
}

void BrowserPageView::reloadOrStop() {
  if (!controller_) return;
  if (controller_->isLoading())
    controller_->stop();
  else if (hasAddress())
    controller_->reload();
}

void BrowserPageView::closeNotice() {
  if (controller_) controller_->clearMessage();
  if (model_) model_->host().clearLibraryNotice();
}

void BrowserPageView::copyCleanLink() {
  const auto url = controller_ ? controller_->url() : std::nullopt;
  if (url) putOnClipboard(QString::fromStdString(sundrelane::LinkCleaner::cleanLinks(*url)));
}

void BrowserPageView::openOutside() {
  const auto url = controller_ ? controller_->url() : std::nullopt;
  if (url) model_->host().openOutside(sundrelane::LinkCleaner::strip(*url));
}

void BrowserPageView::save() {
  if (model_) model_->saveCurrentPageToLibrary();
}

}  // namespace orvik
