#include "ReaderView.hpp"

#include <QPointer>

#include "AppModel/QmlValue.hpp"
#include "Base/RichTextModel.hpp"
#include "Library/ChangeCardRules.hpp"
#include "Library/LineDiff.hpp"
#include "Library/ReaderTexts.hpp"
#include "Records/SafeMarkdown.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

QCoro::Task<> compareLater(QPointer<ReaderView> view, AppModel* model, PageVersion version, std::string current,
                           std::function<void(std::vector<DiffLine>)> show) {
  QCoro::Task<std::optional<Page>> reading = model->versionPreview(version);
  const std::optional<Page> stored = co_await reading;
  if (!view || !stored) co_return;
  show(LineDiff::diff(current, stored->body));
}

}  // namespace

ReaderView::ReaderView(QObject* parent) : QObject(parent), blocks_(new RichTextModel(linkColour_, this)) {}

QObject* ReaderView::model() const { return model_.get(); }

void ReaderView::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  model_.on({&AppModel::shownPageChanged}, this, &ReaderView::pageShown);
  model_.on({&AppModel::kbsChanged, &AppModel::allWikiPagesChanged, &AppModel::workspacesChanged}, this,
            &ReaderView::changed);
  model_.on({&AppModel::pageOpenedFromChatChanged, &AppModel::conversationsChanged, &AppModel::lockedHeadersChanged},
            this, &ReaderView::returnChanged);
  pageShown();
  emit returnChanged();
  emit modelChanged();
}

bool ReaderView::canReturnToChat() const { return model_ && model_->canReturnToChat(); }

void ReaderView::returnToChat() {
  if (model_) model_->returnToChat();
}

QString ReaderView::state() const {
  if (!model_) return QStringLiteral("empty");
  if (model_->shownPage()) return QStringLiteral("page");
  return model_->kbs().empty() ? QStringLiteral("empty") : QStringLiteral("home");
}

QString ReaderView::title() const {
  return model_ && model_->shownPage() ? qmlvalue::text(model_->shownPage()->page.title) : QString();
}

QString ReaderView::location() const {
  return model_ && model_->shownPage() ? qmlvalue::text(model_->shownPage()->ref.pageID.path()) : QString();
}

QString ReaderView::updated() const {
  return model_ && model_->shownPage() ? qmlvalue::text(ReaderTexts::updatedLine(model_->shownPage()->page.updated))
                                       : QString();
}

QString ReaderView::tags() const {
  return model_ && model_->shownPage() ? qmlvalue::text(ReaderTexts::tagLine(model_->shownPage()->page.tags))
                                       : QString();
}

QObject* ReaderView::blocks() const { return blocks_; }

void ReaderView::setLinkColour(const QColor& colour) {
  if (colour == linkColour_) return;
  linkColour_ = colour;
  blocks_->setLinkColour(colour);
  emit linkColourChanged();
}

QVariantList ReaderView::backlinks() const {
  QVariantList out;
  if (!model_ || !model_->shownPage()) return out;
  const OpenPage& shown = *model_->shownPage();
  for (const PageID& page : shown.backlinks) {
    const std::string path = page.path();
    // Looked up in the page's own section, and named with it when there are several.
    const std::string label = model_->sourceLabel(shown.ref.workspaceID.string() + "#" + path);
    out.append(QVariantMap{{"path", qmlvalue::text(path)}, {"label", qmlvalue::text(label)}});
  }
  return out;
}

QVariantList ReaderView::versions() const {
  QVariantList out;
  if (!model_ || !model_->shownPage()) return out;
  for (const PageVersion& version : model_->shownPage()->history)
    out.append(QVariantMap{{"id", qmlvalue::text(version.id)},
                           {"date", qmlvalue::text(ReaderTexts::dateTime(version.date, true))},
                           {"comparing", compared_ == version}});
  return out;
}

QVariantList ReaderView::diffRows() const {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(diff_.size()));
  for (const DiffLine& line : diff_)
    out.append(QVariantMap{{"kind", qmlvalue::text(std::string(ChangeCardRules::kindName(line.kind)))},
                           {"text", qmlvalue::text(std::string(ChangeCardRules::prefix(line.kind)) + line.text)}});
  return out;
}

void ReaderView::pageShown() {
  const OpenPage* shown = model_ && model_->shownPage() ? &*model_->shownPage() : nullptr;
  const std::optional<PageRef> ref = shown ? std::optional(shown->ref) : std::nullopt;
  if (ref != shownRef_) {
    // Another page: its comparison starts closed, and any comparison still being read is dropped.
    compared_.reset();
    diff_.clear();
    ++comparisons_;
  } else if (compared_ && shown) {
    // The same page with new text (a restore, an undo): the open comparison follows the text.
    startComparison(*compared_);
  }
  shownRef_ = ref;
  blocks_->setText(shown ? Page::bodyBelowTitle(shown->page.body, shown->page.title) : std::string_view());
  emit changed();
}

void ReaderView::startComparison(PageVersion version) {
  if (!model_ || !model_->shownPage()) return;
  const std::uint64_t serial = ++comparisons_;
  compareLater(this, model_.get(), version, model_->shownPage()->page.body,
               [this, serial, version](std::vector<DiffLine> lines) {
                 if (serial != comparisons_) return;
                 compared_ = version;
                 diff_ = std::move(lines);
                 emit changed();
               });
}

void ReaderView::compare(int index) {
  if (!model_ || !model_->shownPage()) return;
  const auto& history = model_->shownPage()->history;
  if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return;
  const PageVersion& version = history[static_cast<std::size_t>(index)];
  if (compared_ == version) {
    compared_.reset();
    diff_.clear();
    ++comparisons_;
    emit changed();
    return;
  }
  startComparison(version);
}

void ReaderView::restore(int index) {
  if (!model_ || !model_->shownPage()) return;
  const auto& history = model_->shownPage()->history;
  if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return;
  model_->restoreVersion(history[static_cast<std::size_t>(index)]);
}

void ReaderView::deletePage() {
  if (model_) model_->deleteShownPage();
}

void ReaderView::reveal() {
  if (model_) model_->revealShownPage();
}

void ReaderView::openInObsidian() {
  if (model_) model_->openShownPageInObsidian();
}

void ReaderView::openBacklink(const QString& path) {
  if (model_) model_->openPageAt(path.toStdString());
}

bool ReaderView::openLink(const QString& url) {
  const auto name = SafeMarkdown::pageName(url.toStdString());
  if (!name) return false;
  if (model_) model_->openPage(*name);
  return true;
}

}  // namespace orvik
