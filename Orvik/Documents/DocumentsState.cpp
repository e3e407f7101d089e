// Creating, drafting, saving, exporting and copying files from chats, and importing texts into the Library
// as reviewed pages.
#include "Base/Clipboard.hpp"
#include "DocumentsState.hpp"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

#include "AppModel/QmlValue.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/StateSingleton.hpp"
#include "Documents/ConversationMarkdown.hpp"
#include "Documents/DocumentDrafter.hpp"
#include "Documents/DocumentSheetTexts.hpp"
#include "Documents/DocumentWriter.hpp"
#include "Library/WikiImport.hpp"
#include "Platform/Dates.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// Why a file could not be written, in the words of the system.
struct FileNotWritten : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to `file` aside and moves them into place; throws FileNotWritten with the reason.
void writeAtomically(const fs::path& file, const std::string& bytes) {
  // QSaveFile collects the bytes in a temporary file and replaces the target only on commit().
  // Each throw below leaves before that, so a file already at the chosen place keeps its old
  // content.
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly)) throw FileNotWritten(out.errorString().toStdString());
  // A short write counts as a failure too: if 4096 bytes were handed over and 1000 taken, this
  // throws rather than committing a cut-off file.
  if (out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    throw FileNotWritten(out.errorString().toStdString());
  if (!out.commit()) throw FileNotWritten(out.errorString().toStdString());
}

}  // namespace

// The host is kept by reference, not owned, so it must outlive this state.
DocumentsState::DocumentsState(AppContext context, DocumentsHost& host, QObject* parent)
    : QObject(parent), context_(std::move(context)), host_(host) {}

void DocumentsState::setFileSheet(std::optional<FileSheetSeed> seed) {
  // Seeds compare by id as well as content, so clearing an already empty seed emits nothing, while
  // openCreateFile() with the same words twice still signals twice because each call draws a new
  // id.
  if (seed == fileSheet_) return;
  fileSheet_ = std::move(seed);
  emit fileSheetChanged();
}

void DocumentsState::setImportSeed(std::optional<ImportSeed> seed) {
  if (seed == importSeed_) return;
  importSeed_ = std::move(seed);
  emit importSeedChanged();
}

void DocumentsState::openCreateFile(std::string instruction, std::optional<DocumentDraft> draft) {
  setFileSheet(FileSheetSeed{Uuid::random(), std::move(instruction), std::move(draft)});
}

void DocumentsState::exportAnswer(const std::string& text) {
  const Conversation* chat = host_.selectedChat();
  // The empty instruction beside a finished draft matters: it is the combination for which the
  // sheet does not offer "Draft again".
  openCreateFile({}, DocumentDraft{chat ? chat->title : "Answer", text});
}

void DocumentsState::exportConversation() {
  const Conversation* chat = host_.selectedChat();
  if (!chat) return;
  openCreateFile({}, DocumentDraft{chat->title, ConversationMarkdown::transcript(*chat)});
}

void DocumentsState::copyConversationAsMarkdown() {
  const Conversation* chat = host_.selectedChat();
  if (!chat) return;
  putOnClipboard(qmlvalue::text(ConversationMarkdown::copied(*chat)));
  context_.report("Copied this conversation as Markdown.", NoticeContext::info());
}

QCoro::Task<DocumentsState::DraftOutcome> DocumentsState::draftDocument(std::string instruction) {
  const Conversation* chat = host_.selectedChat();
  if (!chat) co_return DraftOutcome{std::nullopt, std::string(DocumentSheetTexts::noChatSentence)};
  // The pointer from selectedChat() holds only until the chat list changes, which can happen at
  // the first co_await. The request therefore works on its own copy, and what the user does to the
  // chat meanwhile does not reach the draft.
  Conversation conversation = *chat;
  const ProviderKind kind = host_.providerKind();
  const bool hideListUnreadable = host_.hideListFailed();
  std::shared_ptr<const OutboundPrivacy> privacy = host_.libraryPrivacy();

  // The state can be destroyed while the coroutine is suspended. The QPointer then turns null, and
  // it is checked before anything else of this object is used.
  QPointer<DocumentsState> self(this);
  QCoro::Task<DocumentsHost::ModelChoice> making = host_.chatModel(kind);
  auto [made, model] = co_await making;
  if (!self) co_return DraftOutcome{};
  // A missing provider is reported before a missing model, so a cloud kind lacking both its key
  // and a model asks for the key first.
  if (!made) co_return DraftOutcome{std::nullopt, missingKeySentence(kind)};
  if (model.empty()) co_return DraftOutcome{std::nullopt, SendRules::noModelSentence(kind)};
  const bool local = made->isLocal();
  // This has to wait for the provider, since only isLocal() tells whether the request would leave
  // the computer. With an unreadable hide list a local model still drafts; a cloud model is
  // refused before any text is handed to it.
  if (hideListUnreadable && !local)
    co_return DraftOutcome{std::nullopt, std::string(SendRules::hideListUnreadableSentence)};

  DocumentDrafter drafter{made, model, std::move(privacy), local ? std::optional<std::string>("none") : std::nullopt};
  // Read here because the next statement moves the conversation into the pool job; the answer is
  // needed only later, to word a failure.
  const bool hasDocuments = conversation.attachments && !conversation.attachments->empty();
  auto drafting = onPool([drafter, conversation = std::move(conversation), instruction = std::move(instruction)] {
    return drafter.draft(conversation, instruction);
  });
  // onPool() gives either the draft or the exception as a JobError, so failures are turned into
  // sentences below instead of being thrown at the caller. From here on no member is touched, so
  // self needs no second check.
  auto drafted = co_await drafting;
  if (drafted) co_return DraftOutcome{std::move(drafted.value()), {}};
  const JobError& error = drafted.error();
  using Case = KBUpdateError::Case;
  // The two kinds with their own sentence must be tested before the plain KBUpdateError test
  // further down, which would match them as well and show the general sentence.
  if (error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == Case::sensitiveConversationRequiresLocalModel; }))
    co_return DraftOutcome{std::nullopt, std::string(DocumentSheetTexts::privateDraftSentence)};
  if (error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == Case::noUsableResponse; }))
    co_return DraftOutcome{std::nullopt, std::string(DocumentSheetTexts::unusableDraftSentence)};
  if (error.is<KBUpdateError>()) co_return DraftOutcome{std::nullopt, error.sentence()};
  // What is left did not come from the drafter's own rules, so it is worded for this provider and
  // model, and for whether documents went along.
  co_return DraftOutcome{std::nullopt, friendlyError(error.exception(), *made, model, hasDocuments)};
}

QCoro::Task<std::optional<fs::path>> DocumentsState::saveFile(DocumentDraft draft, DocumentFormat format) {
  // Checked before any work, as the panel exists only once a create-file sheet has installed one.
  if (!savePanel_) co_return std::nullopt;
  QPointer<DocumentsState> self(this);
  // Captures this, so it may be called only after self has been found alive.
  const auto fail = [this](const JobError& error) {
    context_.report(DocumentSheetTexts::saveFailure(error.sentence(), error.isOurs()));
  };
  // The bytes first: a draft that cannot be written never opens the panel, nor leaves an empty file.
  const std::string suggested = DocumentWriter::fileName(draft.title, format);
  // The suggested name had to be taken first: this moves the draft away into the job.
  auto making = onPool([draft = std::move(draft), format] { return DocumentWriter::data(draft, format); });
  auto made = co_await making;
  if (!self) co_return std::nullopt;
  if (!made) {
    fail(made.error());
    co_return std::nullopt;
  }

  // A QPromise can be moved but not copied, so the panel's callback shares it through a pointer.
  // If the callback is dropped without an answer, the promise's destructor cancels the future and
  // the wait below still ends.
  auto promise = std::make_shared<QPromise<std::optional<fs::path>>>();
  QFuture<std::optional<fs::path>> answered = promise->future();
  promise->start();
  savePanel_(SavePanelRequest{DocumentSheetTexts::savePanelMessage(format), suggested,
                              DocumentSheetTexts::saveNameFilter(format)},
             [promise](std::optional<fs::path> file) {
               promise->addResult(std::move(file));
               promise->finish();
             });
  // Waiting on a QFuture<void> waits for the end only and takes no result, so the number of
  // results can be looked at before one is read.
  QFuture<void> finished(answered);
  co_await finished;
  // Three ways to end quietly: the state is gone, the panel went away without answering (no
  // result), or the user cancelled (one result, holding no path).
  if (!self || answered.resultCount() == 0 || !answered.result()) co_return std::nullopt;
  const fs::path file = *answered.result();

  auto writing = onPool([file, bytes = std::move(made.value())] { writeAtomically(file, bytes); });
  auto written = co_await writing;
  if (!self) co_return std::nullopt;
  if (!written) {
    std::string reason;
    // The predicate also copies the system's reason out while the typed exception is at hand.
    // Other errors go through fail(), which takes the sentence from the JobError itself.
    if (written.error().is<FileNotWritten>([&](const FileNotWritten& e) {
          reason = e.what();
          return true;
        }))
      context_.report(DocumentSheetTexts::saveFailure(reason, false));
    else
      fail(written.error());
    co_return std::nullopt;
  }
  context_.report(DocumentSheetTexts::savedNotice(file.filename().string()), NoticeContext::info());
  host_.revealFile(file);
  co_return file;
}

void DocumentsState::openImport(std::optional<Attachment> attachment) {
  // Tested before the seed is set, since the seed is what opens the sheet; without an open section
  // there would be nowhere to import to.
  if (!host_.hasOpenStore()) {
    context_.report("Add a section first (the + next to Library), then import a document into it.");
    return;
  }
  setImportSeed(ImportSeed{Uuid::random(), std::move(attachment)});
}

std::vector<std::string> DocumentsState::importFolders(const Uuid& workspaceID) const {
  const std::vector<Workspace> listed = host_.sections();
  const auto section =
      std::find_if(listed.begin(), listed.end(), [&](const Workspace& w) { return w.id == workspaceID; });
  // A section can leave the list while the sheet still names it; it then simply offers no folders.
  if (section == listed.end()) return {};
  return DocumentSheetTexts::importFolders(host_.sectionPages(workspaceID), section->templateID);
}

QCoro::Task<> DocumentsState::reviewImport(std::string text, std::string sourceName, std::string title,
                                           Uuid workspaceID, std::optional<std::string> folder) {
  const std::vector<Workspace> listed = host_.sections();
  const auto section =
      std::find_if(listed.begin(), listed.end(), [&](const Workspace& w) { return w.id == workspaceID; });
  // The shared pointer is copied into the planning job, which keeps the store alive on the pool
  // thread even if the section is closed meanwhile.
  const std::shared_ptr<KnowledgeBase> store = host_.openStore(workspaceID);
  if (section == listed.end() || !store) co_return;
  // A job that works or a review that waits is the user's Library work: an import never replaces it.
  if (host_.libraryBusy()) {
    context_.report(std::string(DocumentSheetTexts::libraryBusySentence));
    co_return;
  }
  const std::string name = section->name;
  QPointer<DocumentsState> self(this);
  auto planning = onPool([store, text = std::move(text), sourceName, title = std::move(title),
                          folder = std::move(folder)] {
    // The pages are listed inside the job, off the main thread, and given to the plan so that the
    // new pages can keep clear of them.
    const std::vector<PageID> pages = store->list();
    const std::set<PageID> existing(pages.begin(), pages.end());
    return WikiImport::proposal(WikiImport::plan(text, sourceName, title, folder, existing,
                                                 DocumentSheetTexts::importPageCharacters, currentDate()));
  });
  auto planned = co_await planning;
  if (!self) co_return;
  if (!planned) {
    context_.report(planned.error().sentence());
    co_return;
  }
  // A job started while the pages were planned is kept as well.
  if (host_.libraryBusy()) {
    context_.report(std::string(DocumentSheetTexts::libraryBusySentence));
    co_return;
  }
  // The import sheet is closed only now that planning has succeeded; each earlier return leaves it
  // open with the user's text. It goes before the review opens, whose sheet comes to the front.
  setImportSeed(std::nullopt);
  host_.openLibraryReview(KBReview{Uuid::random(), DocumentSheetTexts::reviewTitle(sourceName),
                                   {WikiProposal{workspaceID, name, std::move(planned.value())}}, false, false, {}});
}

}  // namespace orvik
