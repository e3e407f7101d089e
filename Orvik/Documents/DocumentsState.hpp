#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/Services.hpp"
#include "Documents/DocumentDraft.hpp"
#include "Documents/DocumentFormat.hpp"
#include "DocumentsHost.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Attachment.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// Seed of the document import sheet: a fresh identity per opening, so opening the same document twice
// still gives two seeds.
struct ImportSeed {
  sundrelane::Uuid id;
  std::optional<sundrelane::Attachment> attachment;  // none when the sheet opens empty

  bool operator==(const ImportSeed&) const = default;
};

// Seed of the create-file sheet: a fresh identity per opening, so that the sheet opens anew each time.
struct FileSheetSeed {
  sundrelane::Uuid id;
  std::string instruction;                         // the wanted document's description to start with
  std::optional<sundrelane::DocumentDraft> draft;  // a finished draft to open the sheet on, if any

  bool operator==(const FileSheetSeed&) const = default;
};

// Making files from chats and bringing documents into the Library: the create-file sheet's seed, its
// drafts and its saving through the save panel its sheet installs, exporting and copying a chat, and the
// import sheet's seed, folders and hand-off to the Library review. Made once from the app's context and
// the host the App gives, through which it reaches the chat, the models and the Library; the App relays
// the host's changes (the sections, the open chat) as this state's signals, and connects its notices to
// the app's notice lines. Main thread only.
class DocumentsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  DocumentsState(AppContext context, DocumentsHost& host, QObject* parent = nullptr);

  ORVIK_STATE_SINGLETON(DocumentsState, "orvikDocumentsState")

  DocumentsHost& host() const noexcept { return host_; }
  const AppContext& context() const noexcept { return context_; }

  // -- The create-file sheet --

  // The seed of the create-file sheet while it is open.
  const std::optional<FileSheetSeed>& fileSheet() const noexcept { return fileSheet_; }
  void setFileSheet(std::optional<FileSheetSeed> seed);
  Q_SIGNAL void fileSheetChanged();

  // The save panel of the create-file sheet, installed with that sheet; without one nothing is saved.
  void installSavePanel(SavePanel panel) { savePanel_ = std::move(panel); }

  // Opens the create-file sheet: fileSheet becomes a seed with a fresh id, `instruction` and `draft`.
  void openCreateFile(std::string instruction, std::optional<sundrelane::DocumentDraft> draft);
  // Opens the create-file sheet on one answer's Markdown `text`, titled as the selected chat ("Answer" with
  // none selected).
  void exportAnswer(const std::string& text);
  // Opens the create-file sheet on the selected chat's transcript (ConversationMarkdown), titled as the chat.
  // Nothing without a selected chat.
  void exportConversation();
  // Replaces the clipboard's text with the selected chat as Markdown (ConversationMarkdown::copied: its
  // title, its transcript, links without tracking parameters) and says so in a notice. Nothing without a
  // selected chat.
  void copyConversationAsMarkdown();

  // What a draft request gave: the draft, or the sentence of its problem line.
  struct DraftOutcome {
    std::optional<sundrelane::DocumentDraft> draft;
    std::string problem;
  };
  // Has the chosen chat model draft a document from the selected chat and `instruction` (as typed), on the
  // thread pool. The chat, the provider kind, the model and the hide list are read once, at the start. Gives
  // the draft, or the problem's sentence: no chat, no API key, no model, an unreadable hide list with a cloud
  // model, a Private chat with a cloud model, an answer that holds no draft, or the model's failure as the
  // chat words it. Changes nothing of the chat or the model. Main thread.
  QCoro::Task<DraftOutcome> draftDocument(std::string instruction);
  // Writes `draft` as a `format` file where the user says: the bytes are made first (on the thread pool),
  // then the save panel asks for the place and the bytes are written there in one atomic step; the notice
  // names the file and the file manager shows it. Gives the written file's location; nothing when the bytes
  // could not be made or written (an error says why), when the user cancelled (no message) or without a
  // save panel. Main thread.
  QCoro::Task<std::optional<std::filesystem::path>> saveFile(sundrelane::DocumentDraft draft,
                                                             sundrelane::DocumentFormat format);

  // -- The import sheet --

  // The seed of the import sheet while it is open.
  const std::optional<ImportSeed>& importSeed() const noexcept { return importSeed_; }
  void setImportSeed(std::optional<ImportSeed> seed);
  Q_SIGNAL void importSeedChanged();

  // Opens the import sheet (importSeed, fresh id) seeded with `attachment`; without an open Library
  // section reports an error instead and opens nothing.
  void openImport(std::optional<sundrelane::Attachment> attachment);
  // The Library's sections, in the list's order.
  std::vector<sundrelane::Workspace> sections() const { return host_.sections(); }
  // The sections or their listed pages changed (relayed by the App).
  Q_SIGNAL void sectionsChanged();
  // The selected chat or its documents may have changed (relayed by the App).
  Q_SIGNAL void chatChanged();
  // The folders the import offers for section `workspaceID`: its pages' folders and its template's starter
  // folders, each once, sorted; empty for a section that is not listed.
  std::vector<std::string> importFolders(const sundrelane::Uuid& workspaceID) const;
  // Plans `text` from `sourceName` as new pages titled `title` in `folder` (none: the top level) of section
  // `workspaceID`, clear of its existing pages, and hands them to the Library review; the import sheet
  // closes (importSeed cleared). Nothing for a section that is not listed or open. Refused with an error
  // while a Library job works or a review waits; a planning failure reports its error; either way the
  // import sheet stays. Main thread.
  QCoro::Task<> reviewImport(std::string text, std::string sourceName, std::string title,
                             sundrelane::Uuid workspaceID, std::optional<std::string> folder);

 private:
  AppContext context_;
  DocumentsHost& host_;
  std::optional<FileSheetSeed> fileSheet_;
  std::optional<ImportSeed> importSeed_;
  SavePanel savePanel_;
};

}  // namespace orvik
