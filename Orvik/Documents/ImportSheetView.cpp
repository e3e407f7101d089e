/*
 * Holds what the import sheet shows and chooses: one document, its title, a section and a folder.
 * The document comes from the seed at start(), from the open chat, or from a local file read on
 * the thread pool, and review() passes it with the choices to DocumentsState::reviewImport(). A
 * counter of showings ties each file read to the showing that began it, so late progress and
 * results are dropped after the next start(). The section is checked against the current list
 * whenever it is used, because sections can come and go while the sheet is open.
 */
#include "ImportSheetView.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "AppModel/QmlValue.hpp"
#include "Base/BackgroundJob.hpp"
#include "Documents/DocumentError.hpp"
#include "Documents/DocumentReader.hpp"
#include "Documents/DocumentSheetTexts.hpp"
#include "Records/AttachmentContext.hpp"

namespace orvik {

using namespace sundrelane;

ImportSheetView::ImportSheetView(QObject* parent) : QObject(parent) {}

void ImportSheetView::setModel(DocumentsState* state) {
  if (!state_.follow(state)) return;
  state_.on(&DocumentsState::sectionsChanged, this, &ImportSheetView::sectionsChanged);
  state_.on(&DocumentsState::chatChanged, this, &ImportSheetView::chatDocumentsChanged);
  emit modelChanged();
}

QString ImportSheetView::documentLine() const {
  if (!document_) return {};
  // Grouped as the user's locale does it: in US English 12345 reads 12,345.
  const QString count = QLocale().toString(static_cast<qulonglong>(document_->characterCount()));
  return qmlvalue::text(DocumentSheetTexts::documentLine(document_->name, count.toStdString()));
}

QString ImportSheetView::estimateLine() const {
  if (!document_) return {};
  return qmlvalue::text(DocumentSheetTexts::estimateLine(DocumentSheetTexts::pageEstimate(document_->characterCount())));
}

void ImportSheetView::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit titleChanged();
}

bool ImportSheetView::canReview() const { return DocumentSheetTexts::canReview(title_.toStdString()); }

QList<ChatDocumentValue> ImportSheetView::chatDocuments() const {
  QList<ChatDocumentValue> out;
  const Conversation* chat = state_ ? state_->host().selectedChat() : nullptr;
  if (!chat) return out;
  for (const Attachment& attachment : AttachmentContext::listOf(chat->attachments))
    out.append({qmlvalue::text(attachment.id.string()),
                qmlvalue::text(DocumentSheetTexts::useDocumentLabel(attachment.name))});
  return out;
}

QList<SectionValue> ImportSheetView::sections() const {
  QList<SectionValue> out;
  if (!state_) return out;
  for (const Workspace& section : state_->sections())
    out.append({qmlvalue::text(section.id.string()), qmlvalue::text(section.name)});
  return out;
}

std::optional<Uuid> ImportSheetView::effectiveSection() const {
  if (!state_) return std::nullopt;
  const std::vector<Workspace> list = state_->sections();
  // The remembered choice counts only while it is listed. With sections A and B and B chosen,
  // removing B gives A; sectionID_ is left alone, so B is chosen again should it return.
  if (sectionID_ && std::any_of(list.begin(), list.end(), [&](const Workspace& w) { return w.id == *sectionID_; }))
    return sectionID_;
  if (list.empty()) return std::nullopt;
  return list.front().id;
}

int ImportSheetView::sectionIndex() const {
  const auto chosen = effectiveSection();
  // -1 stands for no section at all. Otherwise the search finds its entry, since
  // effectiveSection() returns only ids from this list.
  if (!chosen) return -1;
  const std::vector<Workspace> list = state_->sections();
  const auto found = std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return w.id == *chosen; });
  return static_cast<int>(found - list.begin());
}

QStringList ImportSheetView::folders() const {
  QStringList out;
  if (const auto chosen = effectiveSection())
    for (const std::string& name : state_->importFolders(*chosen)) out.append(qmlvalue::text(name));
  return out;
}

void ImportSheetView::setFolder(const QString& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  emit folderChanged();
}

QString ImportSheetView::status() const { return status_.value_or(QString()); }

void ImportSheetView::start() {
  // Makes reads from an earlier showing stale. They return without lowering reads_, which is why
  // it can be set to 0 here while they still run.
  ++showing_;
  document_.reset();
  title_.clear();
  folder_.clear();
  reads_ = 0;
  status_.reset();
  problem_.clear();
  sectionID_.reset();
  if (state_)
    if (const std::vector<Workspace> list = state_->sections(); !list.empty()) sectionID_ = list.front().id;
  const auto seed = state_ ? state_->importSeed() : std::nullopt;
  if (seed && seed->attachment) {
    title_ = qmlvalue::text(DocumentSheetTexts::suggestedTitle(seed->attachment->name));
    document_ = *seed->attachment;
  }
  // The signals follow once every field is set, so a handler that reads several properties never
  // sees old and new values mixed.
  emit documentChanged();
  emit titleChanged();
  emit sectionsChanged();
  emit folderChanged();
  emit readingChanged();
  emit chatDocumentsChanged();
}

void ImportSheetView::chooseSection(const QString& id) {
  const auto parsed = Uuid::parse(id.toStdString());
  if (!parsed) return;
  sectionID_ = parsed;
  emit sectionsChanged();
  // A folder belongs to the section it was picked in, so changing the section goes back to the top
  // level.
  setFolder({});
}

void ImportSheetView::take(Attachment document) {
  title_ = qmlvalue::text(DocumentSheetTexts::suggestedTitle(document.name));
  document_ = std::move(document);
  emit documentChanged();
  emit titleChanged();
}

void ImportSheetView::useChatDocument(const QString& id) {
  const auto parsed = Uuid::parse(id.toStdString());
  const Conversation* chat = state_ ? state_->host().selectedChat() : nullptr;
  // The id is looked up in the chat open now; if the user has switched chats since the list was
  // shown, nothing matches and nothing changes.
  if (!parsed || !chat) return;
  for (const Attachment& attachment : AttachmentContext::listOf(chat->attachments))
    if (attachment.id == *parsed) return take(attachment);
}

void ImportSheetView::read(const QUrl& url) {
  if (!url.isLocalFile()) return;
  // Several files may be read at once; this counts those still running in this showing.
  ++reads_;
  problem_.clear();
  emit readingChanged();
  const std::filesystem::path file(url.toLocalFile().toStdString());
  // The lambda captures nothing and takes its values as parameters, which are kept in the
  // coroutine's frame. Captures would die with the temporary lambda at the first suspension.
  [](QPointer<ImportSheetView> self, std::filesystem::path file, int showing) -> QCoro::Task<> {
    // The reader's progress arrives on a worker thread; it is shown on the main thread.
    const DocumentReader::Progress progress = [self, showing](const std::string& sentence) {
      // Posted through the application object, which a worker can name without touching the view;
      // self is looked at only on the main thread.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, showing, sentence] {
            // A queued sentence can arrive after its read has ended; with no read left it would
            // bring back a status nothing clears.
            if (!self || self->showing_ != showing || self->reads_ == 0) return;
            self->status_ = qmlvalue::text(sentence);
            emit self->readingChanged();
          },
          Qt::QueuedConnection);
    };
    auto reading = onPool([file, progress] {
      return DocumentReader::readAllowingScans(file, DocumentSheetTexts::importReadLimit, progress);
    });
    auto read = co_await reading;
    if (!self || self->showing_ != showing) co_return;
    self->reads_ = std::max(0, self->reads_ - 1);
    // With two reads running, the first to end takes reads_ from 2 to 1 and the status stays; the
    // second clears it. Each success replaces the document, so the last to finish is the one kept.
    if (self->reads_ == 0) self->status_.reset();
    if (read) {
      self->take(std::move(read).value());
    } else {
      self->problem_ = qmlvalue::text(file.filename().string() + ": " +
                                      read.error().sentenceOr(DocumentError::unreadable().what()));
    }
    emit self->readingChanged();
  }(this, file, showing_);
}

void ImportSheetView::review() {
  const auto section = effectiveSection();
  if (!document_ || !section || !canReview() || !state_) return;
  // An empty folder field becomes no folder, meaning the top level. The text and choices are
  // passed by value, so edits made during planning do not change the plan.
  state_->reviewImport(document_->text, document_->name, title_.toStdString(), *section,
                       folder_.isEmpty() ? std::nullopt : std::optional<std::string>(folder_.toStdString()));
}

}  // namespace orvik
