#pragma once

#include <QObject>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <unordered_set>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppModel/Confirmations.hpp"
#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/KBReview.hpp"
#include "Base/PageRef.hpp"
#include "Base/Publish.hpp"
#include "Base/Timers.hpp"
#include "Library/GraphLayout.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/LibraryGraph.hpp"
#include "Library/LibraryScan.hpp"
#include "Library/PageSources.hpp"
#include "Library/PageSummary.hpp"
#include "Library/Workspace.hpp"
#include "LibraryHost.hpp"
#include "OpenPage.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Retrieval/HybridPageSelector.hpp"
#include "Library/InterruptedSave.hpp"
#include "Retrieval/RetrievalSource.hpp"
#include "Retrieval/WikiCommand.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the Library's values: X(Type, name, Name, initial value, Publish rule, change signal).
// Each becomes a getter and a setter; values that change together share one change signal. `always`
// publishes every assignment (the stores, scans and graph have no cheap equality).
#define ORVIK_LIBRARY_VALUES(X)                                                                                 \
  X(std::vector<sundrelane::Workspace>, workspaces, Workspaces, {}, ifChanged, sectionsChanged)                \
  X(LibraryState::StoreMap, kbs, Kbs, {}, always, sectionsChanged)                                            \
  X(LibraryState::FolderMap, scopedURLs, ScopedURLs, {}, ifChanged, sectionsChanged)                           \
  X(LibraryState::FileNameMap, hiddenFiles, HiddenFiles, {}, ifChanged, pagesChanged)                          \
  X(LibraryState::ScanMap, libraryScans, LibraryScans, {}, always, scansChanged)                               \
  X(sundrelane::LibraryGraph, libraryGraph, LibraryGraph, {}, always, graphChanged)                            \
  X(std::vector<sundrelane::GraphLayout::Point>, libraryGraphPositions, LibraryGraphPositions, {}, always,     \
    graphChanged)                                                                                              \
  X(std::string, kbProgress, KbProgress, {}, ifChanged, kbProgressChanged)                                     \
  X(std::string, kbDetail, KbDetail, {}, ifChanged, kbProgressChanged)                                         \
  X(bool, kbSheetVisible, KbSheetVisible, true, ifChanged, kbSheetChanged)                                     \
  X(bool, kbInBackground, KbInBackground, false, ifChanged, kbSheetChanged)                                    \
  X(LibraryState::AppliedList, lastApplied, LastApplied, {}, always, lastAppliedChanged)                       \
  X(std::optional<WikiDeletion>, pendingWikiDeletion, PendingWikiDeletion, {}, ifChanged,                      \
    pendingWikiDeletionChanged)                                                                                \
  X(sundrelane::ProviderKind, kbProviderKind, KbProviderKind, sundrelane::ProviderKind::ollama, ifChanged,     \
    kbModelChanged)                                                                                            \
  X(LibraryState::StringMap, kbModelNames, KbModelNames, {}, ifChanged, kbModelChanged)                        \
  X(std::string, pageMatchingName, PageMatchingName, "Keywords only", ifChanged, pageMatchingChanged)          \
  X(bool, useNomicEmbeddings, UseNomicEmbeddings, false, ifChanged, pageMatchingChanged)                       \
  X(LibraryState::SelectorMap, pageSelectors, PageSelectors, {}, always, pageMatchingChanged)

#define ORVIK_LIBRARY_DECLARE_VALUE(Type, name, Name, initial, rule, signal) \
 public:                                                                     \
  const Type& name() const noexcept { return name##_; }                      \
  void set##Name(Type value);                                                \
                                                                             \
 private:                                                                    \
  Type name##_ = initial;

// The Library: its sections and their open stores, the pages each lists with the files that cannot be
// pages, the scans and the link graph with its layout (republished whole by each refresh), the page
// selected and the page the reader shows, and the operations on them: restoring, adding, renaming and
// removing sections, refreshing, reading, restoring and deleting pages, and following page links; and the
// one Library job (saving a chat, a typed Library command) with its review, writing, undo and notice, the
// Library's model, moving a section's folder to the Trash, and the page selectors that match words to
// pages. Made once from the app's context; what it needs of other features (the palette's index, the file
// manager and the desktop's links) comes through its Surroundings, what its jobs need (the chats, the
// providers, the privacy check, the composer) through its LibraryHost, and what it does elsewhere leaves
// through its signals, all of which the App connects. Main thread only.
class LibraryState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The job card's and sheet's reads: whether the job sheet is up (the card shows the job otherwise), and
  // the working job's progress line.
  Q_PROPERTY(bool kbSheetVisible READ kbSheetVisible WRITE setKbSheetVisible NOTIFY kbSheetChanged)
  Q_PROPERTY(QString kbProgress READ kbProgressText NOTIFY kbProgressChanged)

 public:
  using StoreMap = std::map<sundrelane::Uuid, std::shared_ptr<sundrelane::KnowledgeBase>>;
  using FolderMap = std::map<sundrelane::Uuid, std::filesystem::path>;
  using PageMap = std::map<sundrelane::Uuid, std::vector<sundrelane::PageSummary>>;
  using FileNameMap = std::map<sundrelane::Uuid, std::vector<std::string>>;
  using ScanMap = std::map<sundrelane::Uuid, sundrelane::LibraryScan>;
  struct ChatCounts {
    std::size_t searchable = 0;
    std::size_t loaded = 0;
  };
  // The data folder (made when missing); throws when there is none. Called on a worker thread.
  using FolderSource = std::function<std::filesystem::path()>;
  using AppliedList = std::optional<std::vector<WikiApplied>>;
  using StringMap = std::map<std::string, std::string>;
  using SelectorMap = std::map<sundrelane::Uuid, std::shared_ptr<sundrelane::HybridPageSelector>>;

  // What the state reads of the rest of the app. Each may be missing (a test's state): then no search
  // index is rebuilt, no file shown, no link handed to the desktop, no chat to go back to and none counted.
  struct Surroundings {
    // Builds the palette's search index again from what the Library holds now.
    std::function<QCoro::Task<>()> rebuildSearch;
    // Shows `file` selected in the file manager.
    std::function<void(const std::filesystem::path&)> revealFile;
    // Hands `url` to the desktop; false when it refused.
    std::function<bool(const std::string&)> openUrl;
    // Whether the chat the shown page was opened from is still there, and going back to it.
    std::function<bool()> canReturnToChat;
    std::function<void()> returnToChat;
    // How many chats search may see, of how many are loaded.
    std::function<ChatCounts()> chatCounts;
    // When the palette's search index was last built; none before the first build.
    std::function<std::optional<sundrelane::Date>()> searchIndexBuiltAt;
    // Whether the feed reader shows an article, and saving that article where the Library's model puts it.
    std::function<bool()> articleOpen;
    std::function<void()> saveArticle;
  };

  explicit LibraryState(AppContext context, QObject* parent = nullptr);
  ~LibraryState() override;

  ORVIK_STATE_SINGLETON(LibraryState, "orvikLibraryState")

  void setSurroundings(Surroundings surroundings) { around_ = std::move(surroundings); }
  // What the Library's jobs reach of the rest of the app; without a host no job starts and no page is
  // revised. The host outlives the state.
  void setHost(LibraryHost* host) { host_ = host; }

  ORVIK_LIBRARY_VALUES(ORVIK_LIBRARY_DECLARE_VALUE)

 public:
  // The pages each open section lists, by section; published with hiddenFiles.
  const PageMap& allWikiPages() const noexcept { return *allWikiPages_; }
  void setAllWikiPages(PageMap pages);
  // The page selected in the Library. Every assignment, also of the page already selected, loads it into
  // shownPage unless it is the page shown.
  const std::optional<PageRef>& selectedPage() const noexcept { return selectedPage_; }
  void setSelectedPage(std::optional<PageRef> page);

  Q_SIGNAL void sectionsChanged();
  Q_SIGNAL void pagesChanged();
  Q_SIGNAL void scansChanged();
  Q_SIGNAL void graphChanged();
  Q_SIGNAL void selectedPageChanged();
  Q_SIGNAL void kbProgressChanged();
  Q_SIGNAL void kbSheetChanged();
  Q_SIGNAL void lastAppliedChanged();
  Q_SIGNAL void pendingWikiDeletionChanged();
  Q_SIGNAL void kbModelChanged();
  Q_SIGNAL void pageMatchingChanged();
  QString kbProgressText() const { return QString::fromStdString(kbProgress_); }

  // The one Library job: idle, working, or a review waiting for the user. Every assignment is a change:
  // idle raises the sheet for the next job and ends the background, a review raises the sheet unless the
  // job runs in the background.
  const KBJobState& kbJob() const noexcept { return kbJob_; }
  void setKbJob(KBJobState job);
  // Whether a save job works on chat `id`: the chat must stay in memory meanwhile, so that the digests of
  // its documents land on it and the job goes on from the chat as they left it.
  bool worksOnChat(const sundrelane::Uuid& id) const { return jobChats_.contains(id); }
  // A save job that worked on chat `id` ended: the chat need not stay in memory for it any more.
  Q_SIGNAL void doneWithChat(const sundrelane::Uuid& id);
  Q_SIGNAL void kbJobChanged();

  // ---- Sections ----

  // Reopens the sections stored under "workspaces" (or the older "kbBookmark") in the background: each
  // section whose folder still exists is opened as a KnowledgeBase into kbs and scopedURLs; the others
  // stay listed, unavailable, and a notice names them. A folder that cannot be opened stays listed with
  // its sentence on the error line. The list is stored again. `layoutFolder` is where the graph's last
  // layout is kept between runs. Called once, at start.
  void restoreWorkspaces(FolderSource layoutFolder = {});
  // Whether restoreWorkspaces still reads the sections.
  bool isRestoring() const noexcept { return restoring_ > 0; }
  // Writes `workspaces` under "workspaces"; a list that cannot be encoded writes nothing.
  void saveWorkspaces();
  // Adds a section named `name` (trimmed) with the starter template `templateID` and `description`
  // (trimmed; none when blank): asks for its folder with the folder chooser, stores the chooser's parent
  // folder under "lastWikiParent", refuses a folder that is a section, lies inside one or holds one (the
  // error line), opens it as a KnowledgeBase on the thread pool (the template's folders only in an empty
  // folder), appends it to workspaces, stores the list and refreshes the Library. Gives true when added;
  // false for a blank name, a cancelled chooser, no chooser, or a refusal.
  QCoro::Task<bool> addWorkspace(std::string name, std::string templateID, std::string description);
  // Renames section `id` or sets its description (both as given) and stores the list; nothing for an id
  // that is not listed.
  void renameWorkspace(const sundrelane::Uuid& id, const std::string& name);
  void setWorkspaceDescription(const sundrelane::Uuid& id, const std::string& description);
  // Takes section `id` off the list (its folder and files stay): drops its store and folder, the selected
  // page when it is in it; stores the list, says so (sectionRemoved) and refreshes the Library.
  void removeWorkspace(const sundrelane::Uuid& id);
  // Whether section `id` is listed but its folder is not open (missing at start, still away).
  bool isUnavailable(const sundrelane::Uuid& id) const { return !kbs_.contains(id); }
  // The versions each open section keeps of a page (0: every version); applied to every section open now
  // and to every one opened later.
  void setHistoryLimit(std::int64_t limit);
  // The one queue of the Library's writes (applying, undoing, restoring, deleting, moving to the Trash):
  // one at a time, in the order asked.
  QThreadPool& writes() noexcept { return writes_; }

  // ---- Refresh and graph ----

  // Rescans every open section on the thread pool (reopening first a listed section whose folder is back)
  // and publishes allWikiPages, hiddenFiles and libraryScans whole, then rebuilds the Library graph and
  // its layout on the thread pool. A refresh that finishes after a newer one has published drops its
  // result, so the newest wins; the same holds for the graph. Clears the selected page when it is gone.
  // Never fails.
  QCoro::Task<> refreshWiki();
  // refreshWiki started and not awaited.
  void refreshWikiSoon() { refreshWiki(); }
  // How many refreshes are running now.
  int refreshesRunning() const noexcept { return refreshesRunning_; }
  // Where the graph's last layout is kept between runs (GraphLayoutCache); without it every new graph is
  // laid out afresh. Plain field.
  FolderSource graphLayoutFolder;

  // ---- The page reader ----

  // The page the reader shows: the selected page as its last load found it, or none.
  const std::optional<OpenPage>& shownPage() const noexcept { return shownPage_; }
  Q_SIGNAL void shownPageChanged();
  // The open store of the selected page's section, or nullptr.
  std::shared_ptr<sundrelane::KnowledgeBase> selectedKB() const;
  // Loads the selected page with its history and the pages linking to it into shownPage on the thread
  // pool; none without a selection, an open section or a readable page (no message). A load that finishes
  // after a newer one started, or after the selection moved on, is dropped. A change of selectedPage
  // starts one.
  QCoro::Task<> loadSelectedPage();
  // The text of stored `version` of the shown page, or none when it cannot be read (no message).
  QCoro::Task<std::optional<sundrelane::Page>> versionPreview(sundrelane::PageVersion version);
  // Makes `version` the shown page's current text again, after any Library write still running: the undo
  // record goes (pagesRewritten), a notice says so, the page is loaded again and the Library refreshed.
  // A failure goes to the error line ("Couldn’t restore that version: " and the reason) and changes
  // nothing else.
  QCoro::Task<> restoreVersion(sundrelane::PageVersion version);
  // Deletes the shown page (its text stays in its history), after any Library write still running: the
  // undo record and the selection go, a notice says so and the Library is refreshed. A failure goes to the
  // error line ("Couldn’t delete the page: " and the reason) and keeps the selection.
  QCoro::Task<> deleteShownPage();
  // Shows the shown page's file selected in the file manager; nothing when its location cannot be formed.
  QCoro::Task<> revealShownPage();
  // Hands the shown page's file to Obsidian when the desktop has a handler of its links; otherwise only a
  // notice says that it is not installed. A refused hand-off goes to the error line.
  QCoro::Task<> openShownPageInObsidian();

  // ---- Citation sources and page links ----

  // The label shown for a source: the page's title from allWikiPages (in its section, else the first
  // section), else its path's last piece with hyphens as spaces and words capitalised; with more than one
  // section, " · " and the name of the source's own section when it names one that is listed.
  std::string sourceLabel(const std::string& source) const;
  // Opens the source's page (pageWanted, then the selection); a source without its section names a page
  // of the first section with an open store. Nothing for an invalid path or a section without an open
  // store.
  void openSource(const std::string& source);
  // Opens the page that an in-text page link names: in each section (the current one first) the first page
  // whose folded title equals the folded, trimmed name, else whose path equals the name or whose slug is
  // the name's slug. With no page lists yet the Library is refreshed first. With no match a notice says
  // "There is no page called “<name>” in your Library.". Ends at once when nothing has to be refreshed.
  QCoro::Task<> openPage(std::string name);
  // Opens the page at `path` in the section of the selected page (a link row of the reader); nothing
  // without a selected page or for an invalid path.
  void openPageAt(const std::string& path);

  // ---- The Library's model (Settings → Library) ----

  // The model of Library work: the one stored for kbProviderKind (even an empty one), else the first
  // installed local model for the local kind, "claude-sonnet-5-5" for Anthropic, none otherwise.
  std::string currentKBModel() const;
  // Makes `kind` the provider of Library work (observers hear only a change) and stores it under
  // "kbProvider" in every case; the models chosen per provider stay.
  void setKBProvider(sundrelane::ProviderKind kind);
  // Stores `name`, as given, as the Library model of the current provider under "kbModels".
  void setKBModel(const std::string& name);
  // The Library's provider with its API key and its model (kbProviderKind, currentKBModel); nothing
  // without a host.
  QCoro::Task<LibraryHost::ModelChoice> libraryModel();
  // Has the Library model rewrite the page `title` with `body` after `instruction` (as typed), locally
  // only for `isPrivate`. Gives the revised body, or the sentence why not: no key, no model, an unreadable
  // hide list with a cloud provider (also reported as an error), or the revision's or provider's own
  // sentence. Changes no Library or job state.
  QCoro::Task<PageRevisionResult> revisePage(std::string title, std::string body, std::string instruction,
                                             bool isPrivate);
  // Converts the stored page history of every open section into differences, one section after another on
  // the Library's write queue: "Converting page history…", then "Page history converted for N page(s)."
  // counting the pages converted (a notice). Returns at once.
  void compactAllHistory();

  // ---- Page matching ----

  // The page selector of section `id`, made on first use with the current page matcher's embedder and
  // kept until the matcher changes or the section goes.
  std::shared_ptr<sundrelane::HybridPageSelector> selector(const sundrelane::Uuid& id);
  // One retrieval source for each section in `workspaces` order that has an open store in `kbs`: keyed by
  // the section id's text form, named by the section, with its page selector.
  std::vector<sundrelane::RetrievalSource> librarySources();
  // Chooses the page matcher from the `installed` local models; a change drops every page selector.
  void updatePageMatching(const std::vector<std::string>& installed);

  // ---- The save job ----

  // Whether a save may start now: a section is open, no job runs or waits for review, and, on the feed
  // reader, an article is shown, elsewhere a chat with messages is selected, not incognito, not streaming.
  // False without a host.
  bool canSaveToKnowledgeBase() const;
  // Starts "Save to Library" in the background; returns at once. On the feed reader the shown article
  // goes to the Library's import review; elsewhere the job for the selected chat ends in a review (kbJob),
  // a notice or an error sentence, and cancelKBJob stops it silently. Nothing when canSaveToKnowledgeBase
  // is false.
  void saveToKnowledgeBase();
  // Stops a running job (its result is dropped) or throws a review away: kbJob becomes idle.
  void cancelKBJob();
  // Shows `review` as the job's review; `inFront` raises its sheet even when a job ran in the background.
  void openReview(KBReview review, bool inFront);
  // Writes the accepted changes of `review`, section by section, after any Library write still running:
  // kbJob becomes idle at once; then the "Saved N page(s): …" notice and the undo record, or the error
  // line naming what stayed written; the Library is refreshed. Nothing is written for an empty set.
  void applyKBReview(KBReview review, std::unordered_set<ChangeKey> accepting);
  // Puts back what the last save wrote, after any Library write still running. A success clears the undo
  // record (unless a newer save replaced it meanwhile) with its notice; a failure keeps in the record the
  // sections not yet undone, with "Couldn’t undo: " and the reason. Nothing without an undo record.
  void undoLastSave();
  // Whether undoLastSave has something to put back: a record of the last save that wrote anything.
  bool canUndoLastSave() const { return lastApplied_ && !lastApplied_->empty(); }
  // Settles the saves a crash cut short in the open sections (KBUpdateEngine::settleInterruptedSaves),
  // after any Library write still running; then says what became of each and refreshes the Library.
  // Called whenever sections open.
  QCoro::Task<> settleInterruptedSaves();
  // Section `id` left the Library: its page selector goes, and the undo record when the last save wrote it.
  void forgetSection(const sundrelane::Uuid& id);

  // ---- Typed Library commands and moving a section to the Trash ----

  // Runs a Library command typed as `text`: an update becomes a reviewed Library job for the section,
  // a deletion asks for the section's deletion to be confirmed; either way the exchange is noted in the
  // chat. Gives whether the text was taken (false leaves it in the composer): false for a section that is
  // not listed or open, true otherwise; a refusal found only after the API key is read hands the text
  // back to the composer.
  bool runWikiCommand(const sundrelane::WikiCommand& command, const std::string& text);
  // Appends `userText` and the assistant's `reply` to the selected chat (titling an empty chat) and saves it.
  void note(const std::string& reply, const std::string& userText);
  // Checks on the thread pool that section `id`'s folder may go to the Trash (SectionFolders::checkDeletion
  // against the home and user folders); gives the refusal's sentence, or nothing once pendingWikiDeletion
  // asks for the confirmation.
  QCoro::Task<std::optional<std::string>> prepareWikiDeletion(sundrelane::Uuid id);
  // The confirmation's "Move to Trash": clears pendingWikiDeletion, checks the folder again, moves it to
  // the Trash after any Library write still running, takes the section off the list with a notice and
  // refreshes; a refusal or failure goes to the error line and the section stays.
  QCoro::Task<> confirmWikiDeletion(WikiDeletion request);

  // ---- What the Library's screens read of the rest of the app (its Surroundings) ----

  // "Back to the chat" of a page opened from a chat.
  bool canReturnToChat() const { return around_.canReturnToChat && around_.canReturnToChat(); }
  void returnToChat() {
    if (around_.returnToChat) around_.returnToChat();
  }
  ChatCounts chatCounts() const { return around_.chatCounts ? around_.chatCounts() : ChatCounts{}; }
  std::optional<sundrelane::Date> searchIndexBuiltAt() const {
    return around_.searchIndexBuiltAt ? around_.searchIndexBuiltAt() : std::nullopt;
  }
  // The chats, their locks, the chat a page was opened from or the search index changed (the App emits it).
  Q_SIGNAL void surroundingsChanged();

  // ---- What the Library does elsewhere (the App connects these) ----

  // A section could not be added (the sentence also goes to the error line): for the sheet that asked.
  Q_SIGNAL void addRefused(const std::string& sentence);
  // Sections were opened (restored, added or back): the saves a crash cut short in them are to be settled.
  Q_SIGNAL void sectionsOpened();
  // A section was added: the sidebar shows it.
  Q_SIGNAL void sectionAdded();
  // Section `id` was taken off the list: what is kept for it elsewhere goes.
  Q_SIGNAL void sectionRemoved(const sundrelane::Uuid& id);
  // A page was rewritten or deleted outside a save: the last save can no longer be undone.
  Q_SIGNAL void pagesRewritten();
  // A page is about to be selected from a link: the Library place is to be shown.
  Q_SIGNAL void pageWanted();

 private:
  struct SaveInputs;
  std::shared_ptr<const sundrelane::OutboundPrivacy> libraryPrivacy() const;
  QCoro::Task<> startSave(sundrelane::Conversation chat);
  QCoro::Task<> runSaveJob(std::shared_ptr<SaveInputs> inputs, std::stop_token stop);
  QCoro::Task<> runUpdateCommand(sundrelane::Uuid section, std::string text, std::stop_token stop);
  QCoro::Task<> noteDeletionCheck(sundrelane::Uuid section, std::string name, std::string text);
  // The error line of a failed Library job.
  std::string libraryJobError(const JobError& error, const sundrelane::LLMProvider& provider) const;
  // Who receives what `provider` is sent for Library work; empty for a provider on this computer.
  std::vector<std::string> libraryRecipients(const sundrelane::LLMProvider& provider) const;
  QCoro::Task<> applyReview(KBReview review, std::unordered_set<ChangeKey> accepting);
  // Per save found as (section, outcome): the notice with its undo record when it was finished, else the
  // error line, the pages that still hold its text making the undo record.
  void reportInterruptedSaves(const std::vector<std::pair<sundrelane::Uuid, sundrelane::InterruptedSave>>& found);
  QCoro::Task<> compactHistories(std::vector<std::shared_ptr<sundrelane::KnowledgeBase>> stores);
  QCoro::Task<> undoSave(std::vector<WikiApplied> applied, std::uint64_t serial);
  std::filesystem::path homeFolder() const { return host_ ? host_->homeFolder() : std::filesystem::path(); }

  void setShownPage(std::optional<OpenPage> page);
  void applyHistoryLimit();
  // Reports a section that could not be added, to the error line and the sheet that asked.
  void refuseAdd(const std::string& sentence);
  QCoro::Task<> noteFilesNotShown(sundrelane::Uuid section, std::string name);
  QCoro::Task<> rebuildLibraryGraph(std::uint64_t generation);
  // The page lists indexed for labels and links: the one the refresh made with the lists it published, or
  // one made on first use after the lists were set otherwise.
  const sundrelane::PageSources::Index& pageIndex() const;
  // Publishes `pages` (never null) as allWikiPages, with the index the refresh made of them, if any.
  void publishPages(std::shared_ptr<const PageMap> pages);

  AppContext context_;
  Surroundings around_;
  LibraryHost* host_ = nullptr;
  KBJobState kbJob_;
  // The one Library job's task: starting a job or cancelling stops the one before.
  TaskSlot kbTask_;
  // The chats of the save jobs not yet ended, a stopped one's included.
  std::multiset<sundrelane::Uuid> jobChats_;
  // The save whose record lastApplied holds: an undo clears the record only if it is still that save's.
  std::uint64_t appliedSerial_ = 0;
  std::uint64_t nextSaveSerial_ = 0;
  // Shared with the page index made of them.
  std::shared_ptr<const PageMap> allWikiPages_ = std::make_shared<const PageMap>();
  std::optional<PageRef> selectedPage_;
  QThreadPool writes_;
  std::int64_t historyLimit_ = 0;
  int restoring_ = 0;
  // Refresh and graph generations: a result older than the newest published one is dropped.
  std::uint64_t refreshStarted_ = 0;
  std::uint64_t refreshPublished_ = 0;
  std::uint64_t graphPublished_ = 0;
  int refreshesRunning_ = 0;
  std::optional<OpenPage> shownPage_;
  std::uint64_t pageLoads_ = 0;
  mutable std::shared_ptr<const sundrelane::PageSources::Index> pageIndex_;
  std::shared_ptr<const sundrelane::PageSources::Index> preparedIndex_;
};

}  // namespace orvik
