/*
 * Feeds the QML page reader from a LibraryState and keeps the comparison of a stored version with
 * the current text. The page getters read the library's shown page on every call instead of
 * keeping copies. A change of that page arrives in pageShown(), which settles the comparison and
 * the text blocks before changed() makes QML read again. compare() goes through startComparison()
 * to the coroutine compareLater(), whose result counts only while its serial still equals
 * comparisons_.
 */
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

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// `show` captures the bare view, so the view is tested after the wait and before the call. A
// version that could not be read ends here too and leaves an open comparison as it was.
QCoro::Task<> compareLater(QPointer<ReaderView> view, LibraryState* library, PageVersion version, std::string current,
                           std::function<void(std::vector<DiffLine>)> show) {
  QCoro::Task<std::optional<Page>> reading = library->versionPreview(version);
  const std::optional<Page> stored = co_await reading;
  if (!view || !stored) co_return;
  show(LineDiff::diff(current, stored->body));
}

}  // namespace

ReaderView::ReaderView(QObject* parent) : QObject(parent), blocks_(new RichTextModel(linkColour_, this)) {}

QObject* ReaderView::model() const { return library_.get(); }

void ReaderView::setModel(QObject* model) {
  if (!library_.follow(model)) return;
  library_.on(&LibraryState::shownPageChanged, this, &ReaderView::pageShown);
  // state() depends on the list of sections and backlinks() on the labels the library gives, so
  // these signals make QML read the values again without touching the comparison.
  for (auto change : {&LibraryState::sectionsChanged, &LibraryState::pagesChanged})
    library_.on(change, this, &ReaderView::changed);
  library_.on(&LibraryState::surroundingsChanged, this, &ReaderView::returnChanged);
  pageShown();
  emit returnChanged();
  emit modelChanged();
}

bool ReaderView::canReturnToChat() const { return library_ && library_->canReturnToChat(); }

void ReaderView::returnToChat() {
  if (library_) library_->returnToChat();
}

QString ReaderView::state() const {
  if (!library_) return QStringLiteral("empty");
  if (library_->shownPage()) return QStringLiteral("page");
  return library_->kbs().empty() ? QStringLiteral("empty") : QStringLiteral("home");
}

QString ReaderView::title() const {
  return library_ && library_->shownPage() ? qmlvalue::text(library_->shownPage()->page.title) : QString();
}

QString ReaderView::location() const {
  return library_ && library_->shownPage() ? qmlvalue::text(library_->shownPage()->ref.pageID.path()) : QString();
}

QString ReaderView::updated() const {
  return library_ && library_->shownPage() ? qmlvalue::text(ReaderTexts::updatedLine(library_->shownPage()->page.updated))
                                       : QString();
}

QString ReaderView::tags() const {
  return library_ && library_->shownPage() ? qmlvalue::text(ReaderTexts::tagLine(library_->shownPage()->page.tags))
                                       : QString();
}

QObject* ReaderView::blocks() const { return blocks_; }

void ReaderView::setLinkColour(const QColor& colour) {
  if (colour == linkColour_) return;
  linkColour_ = colour;
  blocks_->setLinkColour(colour);
  emit linkColourChanged();
}

QList<BacklinkValue> ReaderView::backlinks() const {
  QList<BacklinkValue> out;
  if (!library_ || !library_->shownPage()) return out;
  const OpenPage& shown = *library_->shownPage();
  for (const PageID& page : shown.backlinks) {
    const std::string path = page.path();
    // Looked up in the page's own section, and named with it when there are several.
    const std::string label = library_->sourceLabel(shown.ref.workspaceID.string() + "#" + path);
    out.append({qmlvalue::text(path), qmlvalue::text(label)});
  }
  return out;
}

QList<PageVersionValue> ReaderView::versions() const {
  QList<PageVersionValue> out;
  if (!library_ || !library_->shownPage()) return out;
  for (const PageVersion& version : library_->shownPage()->history)
    out.append({qmlvalue::text(version.id), qmlvalue::text(ReaderTexts::dateTime(version.date, true)), compared_ == version});
  return out;
}

QList<DiffRowValue> ReaderView::diffRows() const {
  QList<DiffRowValue> out;
  out.reserve(static_cast<qsizetype>(diff_.size()));
  for (const DiffLine& line : diff_)
    out.append({qmlvalue::text(std::string(ChangeCardRules::kindName(line.kind))),
                qmlvalue::text(std::string(ChangeCardRules::prefix(line.kind)) + line.text)});
  return out;
}

void ReaderView::pageShown() {
  const OpenPage* shown = library_ && library_->shownPage() ? &*library_->shownPage() : nullptr;
  // No page counts as an empty reference, so going from a page to the home view also differs from
  // shownRef_ and closes the comparison, while new text of the same page compares equal.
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
  // Without a page the blocks get empty text, so nothing of the last page stays. changed() comes
  // last because QML may call the getters during the signal and must find everything updated.
  blocks_->setText(shown ? Page::bodyBelowTitle(shown->page.body, shown->page.title) : std::string_view());
  emit changed();
}

void ReaderView::startComparison(PageVersion version) {
  if (!library_ || !library_->shownPage()) return;
  // Each start takes a new number. If version A gets 1 and B gets 2 before A is read, A's result
  // finds comparisons_ at 2 and is dropped, whichever read ends first. Until a result is accepted,
  // compared_ and diff_ keep the earlier comparison.
  const std::uint64_t serial = ++comparisons_;
  compareLater(this, library_.get(), version, library_->shownPage()->page.body,
               [this, serial, version](std::vector<DiffLine> lines) {
                 if (serial != comparisons_) return;
                 compared_ = version;
                 diff_ = std::move(lines);
                 emit changed();
               });
}

void ReaderView::compare(int index) {
  if (!library_ || !library_->shownPage()) return;
  const auto& history = library_->shownPage()->history;
  if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return;
  const PageVersion& version = history[static_cast<std::size_t>(index)];
  // An empty compared_ equals no version, so a second click during the first read starts the read
  // again instead of closing. Closing raises comparisons_ as well, or a read started by
  // pageShown() for the same version could open the comparison again.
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
  if (!library_ || !library_->shownPage()) return;
  const auto& history = library_->shownPage()->history;
  if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return;
  library_->restoreVersion(history[static_cast<std::size_t>(index)]);
}

void ReaderView::deletePage() {
  if (library_) library_->deleteShownPage();
}

void ReaderView::reveal() {
  if (library_) library_->revealShownPage();
}

void ReaderView::openInObsidian() {
  if (library_) library_->openShownPageInObsidian();
}

void ReaderView::openBacklink(const QString& path) {
  if (library_) library_->openPageAt(path.toStdString());
}

bool ReaderView::openLink(const QString& url) {
  const auto name = SafeMarkdown::pageName(url.toStdString());
  // False means only that the link does not name a page. A page link returns true even without a
  // library, when nothing is opened.
  if (!name) return false;
  if (library_) library_->openPage(*name);
  return true;
}

}  // namespace orvik
