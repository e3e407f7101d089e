// Creating, drafting, saving, exporting and copying files from chats, renaming chats, and importing texts
// into the Library as reviewed pages.
#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "AppModel/AppModel.hpp"
#include "Documents/ConversationMarkdown.hpp"
#include "Documents/DocumentDrafter.hpp"
#include "Documents/DocumentSheetTexts.hpp"
#include "Documents/DocumentWriter.hpp"
#include "Library/WikiImport.hpp"
#include "Models/ProviderKind.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Sending/ChatTexts.hpp"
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
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly)) throw FileNotWritten(out.errorString().toStdString());
  if (out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    throw FileNotWritten(out.errorString().toStdString());
  if (!out.commit()) throw FileNotWritten(out.errorString().toStdString());
}

}  // namespace

void AppModel::openCreateFile(std::string instruction, std::optional<DocumentDraft> draft) {
  setFileSheet(FileSheetSeed{Uuid::random(), std::move(instruction), std::move(draft)});
}

void AppModel::exportAnswer(const std::string& text) {
  const Conversation* chat = selectedChat();
  openCreateFile({}, DocumentDraft{chat ? chat->title : "Answer", text});
}

void AppModel::exportConversation() {
  const Conversation* chat = selectedChat();
  if (!chat) return;
  openCreateFile({}, DocumentDraft{chat->title, ConversationMarkdown::transcript(*chat)});
}

void AppModel::copyConversationAsMarkdown() {
  const Conversation* chat = selectedChat();
  if (!chat) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(qmlvalue::text(ConversationMarkdown::copied(*chat)));
  setInfoNotice("Copied this conversation as Markdown.");
}

void AppModel::renameConversation(const Uuid& id, const std::string& title) {
  const auto renamed = ChatTexts::renamedTitle(title);
  if (!renamed) return;
  const auto chat = findConversation(id);
  if (chat == conversations_.end()) return;
  const auto position = static_cast<std::size_t>(chat - conversations_.begin());
  modifyConversations([&](ConversationList& list) { list[position].title = *renamed; });
  persist(conversations_[position]);
}

void AppModel::promptRename() {
  const auto chat = selectedConversation();
  if (!chat || !renamePrompt) return;
  QPointer<AppModel> self(this);
  // The chat is named by its id: the answer renames the chat that was asked about, wherever it is now.
  renamePrompt(chat->title, [self, id = chat->id](std::optional<std::string> typed) {
    if (self && typed) self->renameConversation(id, *typed);
  });
}

QCoro::Task<AppModel::DraftOutcome> AppModel::draftDocument(std::string instruction) {
  const Conversation* chat = selectedChat();
  if (!chat) co_return DraftOutcome{std::nullopt, std::string(DocumentSheetTexts::noChatSentence)};
  Conversation conversation = *chat;
  const ProviderKind kind = providerKind_;
  const bool hideListUnreadable = hideListFailed_;
  std::shared_ptr<const OutboundPrivacy> privacy = libraryPrivacy();

  QPointer<AppModel> self(this);
  QCoro::Task<ModelProvider> making = modelProvider(kind);
  auto [made, model] = co_await making;
  if (!self) co_return DraftOutcome{};
  if (!made) co_return DraftOutcome{std::nullopt, missingKeySentence(kind)};
  if (model.empty()) co_return DraftOutcome{std::nullopt, SendRules::noModelSentence(kind)};
  const bool local = made->isLocal();
  if (hideListUnreadable && !local)
    co_return DraftOutcome{std::nullopt, std::string(SendRules::hideListUnreadableSentence)};

  DocumentDrafter drafter{made, model, std::move(privacy), local ? std::optional<std::string>("none") : std::nullopt};
  const bool hasDocuments = conversation.attachments && !conversation.attachments->empty();
  auto drafting = onPool([drafter, conversation = std::move(conversation), instruction = std::move(instruction)] {
    return drafter.draft(conversation, instruction);
  });
  auto drafted = co_await drafting;
  if (drafted) co_return DraftOutcome{std::move(drafted.value()), {}};
  const JobError& error = drafted.error();
  using Case = KBUpdateError::Case;
  if (error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == Case::sensitiveConversationRequiresLocalModel; }))
    co_return DraftOutcome{std::nullopt, std::string(DocumentSheetTexts::privateDraftSentence)};
  if (error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == Case::noUsableResponse; }))
    co_return DraftOutcome{std::nullopt, std::string(DocumentSheetTexts::unusableDraftSentence)};
  if (error.is<KBUpdateError>()) co_return DraftOutcome{std::nullopt, error.sentence()};
  co_return DraftOutcome{std::nullopt, friendlyError(error.exception(), *made, model, hasDocuments)};
}

QCoro::Task<std::optional<fs::path>> AppModel::saveFile(DocumentDraft draft, DocumentFormat format) {
  if (!savePanel) co_return std::nullopt;
  QPointer<AppModel> self(this);
  const auto fail = [this](const JobError& error) {
    setErrorMessage(DocumentSheetTexts::saveFailure(error.sentence(), error.isOurs()));
  };
  // The bytes first: a draft that cannot be written never opens the panel, nor leaves an empty file.
  const std::string suggested = DocumentWriter::fileName(draft.title, format);
  auto making = onPool([draft = std::move(draft), format] { return DocumentWriter::data(draft, format); });
  auto made = co_await making;
  if (!self) co_return std::nullopt;
  if (!made) {
    fail(made.error());
    co_return std::nullopt;
  }

  auto promise = std::make_shared<QPromise<std::optional<fs::path>>>();
  QFuture<std::optional<fs::path>> answered = promise->future();
  promise->start();
  savePanel(SavePanelRequest{DocumentSheetTexts::savePanelMessage(format), suggested,
                             DocumentSheetTexts::saveNameFilter(format)},
            [promise](std::optional<fs::path> file) {
              promise->addResult(std::move(file));
              promise->finish();
            });
  QFuture<void> finished(answered);
  co_await finished;
  if (!self || answered.resultCount() == 0 || !answered.result()) co_return std::nullopt;
  const fs::path file = *answered.result();

  auto writing = onPool([file, bytes = std::move(made.value())] { writeAtomically(file, bytes); });
  auto written = co_await writing;
  if (!self) co_return std::nullopt;
  if (!written) {
    std::string reason;
    if (written.error().is<FileNotWritten>([&](const FileNotWritten& e) {
          reason = e.what();
          return true;
        }))
      setErrorMessage(DocumentSheetTexts::saveFailure(reason, false));
    else
      fail(written.error());
    co_return std::nullopt;
  }
  setInfoNotice(DocumentSheetTexts::savedNotice(file.filename().string()));
  if (revealFile) revealFile(file);
  co_return file;
}

std::vector<std::string> AppModel::importFolders(const Uuid& workspaceID) const {
  const auto section = std::find_if(workspaces().begin(), workspaces().end(),
                                    [&](const Workspace& w) { return w.id == workspaceID; });
  if (section == workspaces().end()) return {};
  const auto pages = allWikiPages().find(workspaceID);
  return DocumentSheetTexts::importFolders(pages == allWikiPages().end() ? std::vector<PageSummary>{} : pages->second,
                                           section->templateID);
}

QCoro::Task<> AppModel::reviewImport(std::string text, std::string sourceName, std::string title, Uuid workspaceID,
                                     std::optional<std::string> folder) {
  const auto section = std::find_if(workspaces().begin(), workspaces().end(),
                                    [&](const Workspace& w) { return w.id == workspaceID; });
  const auto kb = kbs().find(workspaceID);
  if (section == workspaces().end() || kb == kbs().end()) co_return;
  // A job that works or a review that waits is the user's Library work: an import never replaces it.
  if (!kbJob_.isIdle()) {
    setErrorMessage(std::string(DocumentSheetTexts::libraryBusySentence));
    co_return;
  }
  const std::string name = section->name;
  QPointer<AppModel> self(this);
  auto planning = onPool([store = kb->second, text = std::move(text), sourceName, title = std::move(title),
                          folder = std::move(folder)] {
    const std::vector<PageID> listed = store->list();
    const std::set<PageID> existing(listed.begin(), listed.end());
    return WikiImport::proposal(WikiImport::plan(text, sourceName, title, folder, existing,
                                                 DocumentSheetTexts::importPageCharacters, currentDate()));
  });
  auto planned = co_await planning;
  if (!self) co_return;
  if (!planned) {
    setErrorMessage(planned.error().sentence());
    co_return;
  }
  // A job started while the pages were planned is kept as well.
  if (!kbJob_.isIdle()) {
    setErrorMessage(std::string(DocumentSheetTexts::libraryBusySentence));
    co_return;
  }
  setImportSeed(std::nullopt);
  setKbInBackground(false);
  setKbSheetVisible(true);
  setKbJob(KBJobState::review(KBReview{Uuid::random(), DocumentSheetTexts::reviewTitle(sourceName),
                                       {WikiProposal{workspaceID, name, std::move(planned.value())}}, false, false, {}}));
}

}  // namespace orvik
