#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <type_traits>
#include <vector>

#include "Library/AppliedChange.hpp"
#include "Library/KBTemplate.hpp"
#include "Library/FolderWatch.hpp"
#include "Library/InterruptedSave.hpp"
#include "Library/LibraryScan.hpp"
#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Library/PageSummary.hpp"
#include "Library/PageVersion.hpp"
#include "Library/SaveJournal.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

class FolderHandle;
class PageHistory;

// One Library section: a folder of Markdown page files (at most three folder levels deep) and a hidden
// ".sundrelane" folder holding the page history ("history") and the starter-template marker ("template").
//
// Containment is the rule: no operation reads or writes outside the section folder, and none follows a
// symbolic link inside it. Every page operation first tests the location lexically (its file must lie
// strictly below the folder) and then refuses any existing link on the way to it; the files themselves
// are then opened one folder at a time without following links, so a link planted between the test and
// the access makes the access fail instead of escaping. The section folder's own path is trusted as the
// user chose it, links included.
//
// History: every write and delete of a page first keeps the text it replaces as a version in the page's
// folder ".sundrelane/history/<components joined with "__">" (see PageHistory for the files). Operations
// that change or use the history accept only locations that keep the location rules (PageID::fromPath
// would give the same components; a location decoded from JSON is not trusted) and open the history
// folders without following links. Version stamps never go backwards, whatever the clock does.
//
// Thread rule: any thread. Each instance runs its operations one at a time (one mutex; callers wait);
// different sections run independently. Nothing guards the folder against other programs.
class KnowledgeBase {
 public:
  // Opens `root` as a section: makes the folder (and missing parents) and ".sundrelane/history" below
  // it, and removes from both folders the temporary files of writes that were cut short
  // (Files::removeStaleTemporariesAt). The folders of pages and of a page's history are freed of theirs
  // when a walk of the section or a snapshot of the page opens them. With a starter template it also makes the template's folders, in order (an existing folder or
  // link of that name is left as it is), and records the template's id in ".sundrelane/template" unless
  // something already has that name, so the first template applied to a folder stays recorded.
  // The root is made absolute and lexically normalised ("." and ".." removed).
  // Throws FileWriteError (makeFolder for a folder, write for the marker); what was made stays. A
  // ".sundrelane" or "history" that is a link or no folder is refused (makeFolder with ELOOP), and so is
  // a starter folder's name taken by a file (makeFolder with ENOTDIR).
  // `clock` gives the current time for the `updated` date of written pages and for history stamps; it
  // defaults to the system clock and is called with the instance's lock held.
  using Clock = std::function<Date()>;
  explicit KnowledgeBase(const std::filesystem::path& root,
                         const std::optional<KBTemplate>& starterTemplate = std::nullopt, Clock clock = {});

  KnowledgeBase(const KnowledgeBase&) = delete;
  KnowledgeBase& operator=(const KnowledgeBase&) = delete;

  const std::filesystem::path& root() const noexcept { return root_; }

  // The starter template named by the marker file (read as UTF-8, trimmed of white space and line
  // breaks); nothing when the marker is missing, unreadable, a link, or names no template.
  std::optional<KBTemplate> sectionTemplate() const;

  // True when `folder` holds no entries but hidden ones (names beginning with "."), and also when it
  // cannot be listed. Follows links in `folder` itself. Needs no instance.
  static bool isEmptyFolder(const std::filesystem::path& folder);

  // The page's file, or nothing when the location is refused (outside the section, or a link on the way).
  std::optional<std::filesystem::path> location(const PageID& id) const;

  // Whether anything exists at the page's file path; false when the location is refused.
  bool exists(const PageID& id) const;

  // The page stored under `id`. A file without front matter takes its title from a first-line heading
  // ("# Garden plan"), else its slug; a date it does not give is the file's modification time.
  // Throws KBError: invalidPageID (path of `id`) when the location is refused; pageNotFound (path of
  // `id`) when the file is missing, unreadable, no regular file or not UTF-8.
  Page read(const PageID& id) const;

  // The locations of all pages: files named "<valid location>.md" (exact lower-case extension), not
  // links, outside hidden folders; sorted by path in code point order. Empty when the folder cannot be
  // walked.
  std::vector<PageID> list() const;

  // The pages whose title or body contains `term` (trimmed of white space and line breaks, compared in
  // lower case as a plain substring). Empty for an empty term. Pages that cannot be read are left out.
  std::set<PageID> pagesContaining(std::string_view term) const;

  // The pages other than `target` whose body links to `target`'s slug (from any folder), in the order of
  // `list()`. Pages that cannot be read are left out.
  // Answered from the scan cache, which keeps each page's links: the cache is first brought up to date as
  // `scan` does (nothing to do while the folder watch reports no change), so the answer is that of reading
  // every page now, at the cost of one look-up.
  std::vector<PageID> backlinks(const PageID& target);

  // The body of the page stored under `id`, as `read` and a scan give it; nothing when `read` would fail,
  // or when a component of `id` is no single folder name. A scan keeps no body, so whoever needs one whole
  // reads it here: the file alone, from the root down without following links, its header not read.
  // Needs no lock, so many threads read bodies at once, also while this instance runs another operation.
  std::optional<std::string> readBody(const PageID& id) const noexcept;
  // readBody as a function, for the readers of scan entries, which read many pages in one pass: the root
  // is opened once, at its first read, for every read of the function and its copies, on any thread.
  // Valid as long as this instance.
  PageBodyReader bodyReader() const;

  // The summary of every readable page, in the order of `list()`. Does not use the scan cache.
  std::vector<PageSummary> summaries() const;

  // Relative paths of page-like files (extension "md" in any letter case) whose names cannot be page
  // locations, sorted; the walk stops once `limit` names are found (at least one name is taken when
  // there is one, whatever the limit). No link test: the name alone is judged.
  std::vector<std::string> unreadableFiles(int limit) const;

  // Reads the whole section: every usable page, and every page-like file that cannot be used with its
  // reason. Pages whose file modification time (to the nanosecond) equals the cached one are served from
  // the cache without opening the file; the others are read and cached. Entries of pages not seen are
  // dropped from the cache. Never fails: a folder that cannot be walked gives an empty scan.
  // Pages are read through the walk's own folders, opened without following links, and never through a
  // link put in a file's place after the listing: the containment of `read`, without its path walk.
  // In a large section the modification times are checked, and the pages read and parsed, on the
  // program's helper threads (WorkerPool::shared); the result is the one a single thread gives.
  // The section's folders are watched from one scan to the next (FolderWatch): while the kernel reports no
  // change in any of them, the next scan gives the last result again without looking at a file, and a
  // page it reports changed is read again whatever its modification time.
  LibraryScan scan();

  // ---- Writes ----

  // Stores `page` under `id`: a copy with `updated` set to the clock's time (the caller's `updated` is
  // never written; `created` is kept) goes through SafeFileWrite, with the folders on the way made when
  // missing. When something exists at the page's file, its text is first kept as a history version, and
  // that version is returned; a new page returns nothing and adds no version.
  // Throws, writing nothing:
  // - KBError(invalidPageID, path of `id`) when the location breaks the location rules or is refused
  //   (outside the section, a link or non-folder on the way), or the page's history folder (or a folder
  //   above it) is a link or no folder;
  // - SafeFileWriteError io when the current text cannot be kept: EILSEQ for a file that is not UTF-8,
  //   EISDIR or EINVAL for something that is no file, or the error of the failed history write;
  // - SafeFileWriteError io(EFBIG) when the page's text is larger than a page read accepts.
  // Throws SafeFileWriteError io for a failed page write, the previous file then unchanged (only a failed
  // flush of the folder comes after the new text is in place).
  std::optional<PageVersion> write(const Page& page, const PageID& id);

  // Whether the page is still as a review saw it: with `reviewed`, the stored page has its title, tags
  // and body (bodies compared as Unicode text, so canonically equivalent forms are equal; dates are not
  // compared), and a page that is missing or cannot be read is not; without `reviewed`, nothing is at the
  // page's file (a refused location counts as nothing there).
  bool isUnchanged(const PageID& id, const std::optional<Page>& reviewed) const;

  // `write`, made only while isUnchanged(id, reviewed) holds, tested and written under the one lock so
  // that no call of this instance can change the page in between.
  // Throws KBError(changedSinceReview, path of `id`) when it does not hold, writing nothing; otherwise
  // what `write` throws.
  std::optional<PageVersion> writeIfUnchanged(const Page& page, const PageID& id,
                                              const std::optional<Page>& reviewed);

  // Removes the page's file after keeping its text as a history version. Folders it leaves empty stay,
  // and so does its history, so a deleted page can still be read back and restored.
  // Throws KBError: invalidPageID as `write`; pageNotFound (path of `id`) when nothing is at its file,
  // adding no version. When the text cannot be kept, the errors of `write`, nothing deleted.
  // SafeFileWriteError io for a failed removal.
  void deletePage(const PageID& id);

  // Makes `version` the current page again: the version is read as `readVersion` does and written with
  // `write` (which keeps the replaced text as the newest version and dates the page now). The file is the
  // parsed page serialised again, not a byte copy of the version.
  // Throws what readVersion throws (nothing written then), and what write throws.
  void revert(const PageID& id, const PageVersion& version);

  // Takes back a batch of saves, in the order given. A change that created its page deletes it (keeping
  // its text as a version) when its file exists, and is skipped when its location is refused; any other
  // change reads its `previous` version and writes it back (keeping the replaced text as a version).
  // Throws the first error of a read, write or delete: changes before it stay undone, later ones are
  // not touched.
  void undo(const std::vector<AppliedChange>& changes);

  // ---- Saves of several pages ----
  // A reviewed save is all or nothing, also when the program is killed or the power goes in the middle:
  // its journal is written in each of its sections before its first page, and the next opening puts back
  // what an unfinished save wrote (KBUpdateEngine::settleInterruptedSaves).

  // Writes `journal` (with `started` set to the clock's time) to ".sundrelane/save-journal", durably,
  // replacing any journal there. Throws SafeFileWriteError when it cannot be written (unsafePath when
  // ".sundrelane" is a link or no folder), JsonError(unencodable) for a text that is not UTF-8.
  void beginSave(SaveJournal journal);

  // Marks this section's journal of `save` as ended (SaveJournal::ended), durably: the one step that ends
  // a save in all its sections at once, taken in its first section before any journal goes. False when
  // the journal here is of another save or none, or cannot be rewritten.
  bool markSaveEnded(const Uuid& save) noexcept;

  // The save `save` has ended: its journal goes, durably. A journal of another save stays. A journal
  // that cannot be removed stays too, for the next opening to settle.
  void endSave(const Uuid& save) noexcept;

  // The journal a save cut short left here; nothing when there is none, or when it cannot be read (its
  // writes are atomic, so only one of a newer format can be unreadable), which is then left alone.
  std::optional<SaveJournal> interruptedSave() const;

  // Whether every page of `journal` holds the text its save writes.
  bool holdsSave(const SaveJournal& journal) const;

  // Ends the save of `journal` here, then removes the journal (left for the next opening only when that
  // fails). With `keep` nothing is written: the result is finished, with the undo record of the pages
  // that hold the save's text. Otherwise every page that holds the save's text is put back: deleted
  // when the save made it, else given its earlier text from its history, either way keeping the save's
  // text as a version; a page that holds anything else is left alone. Throws std::bad_alloc only.
  InterruptedSave settleSave(const SaveJournal& journal, bool keep);

  // ---- History ----

  // How many versions each page keeps from the next snapshot or compaction on; nothing keeps all (the
  // state of a newly opened section). A present limit below 1 becomes 1.
  void setHistoryLimit(std::optional<int> limit);
  std::optional<int> historyLimit() const;

  // The page's versions, newest first, each dated from its stamp's first 18 characters (the earliest
  // representable date when they hold no time). Empty when the page has no history, its location breaks
  // the rules, or its history folder is a link or cannot be listed. Never fails but std::bad_alloc.
  std::vector<PageVersion> history(const PageID& id) const;

  // The text of one version, parsed as a page (a text without front matter takes the location's last
  // component as title). The version's `id` must be a stamp (1 to 30 characters of 0-9, "T", "-") before
  // it comes near a file name; its `date` is not used.
  // Throws KBError: invalidPageID when the location breaks the rules; versionNotFound (the version's id)
  // when the id is no stamp, the version is not stored, or it cannot be rebuilt exactly.
  Page readVersion(const PageVersion& version, const PageID& id) const;

  // Turns the page's later full copies into deltas where each is proven exact (see
  // PageHistory::compact). A page without history is left as it is.
  // Throws KBError(invalidPageID) as `history` refuses a location or a linked folder;
  // SafeFileWriteError for a write or removal error.
  void compactHistory(const PageID& id);

  // Compacts, then prunes to the history limit, the history of every page of `list()`, ignoring the
  // errors of either. Returns the number of pages visited, whether or not anything changed.
  int compactAllHistory();
  // The same, also setting `converted` to the number of pages that have a history and went through both
  // steps without a failure.
  int compactAllHistory(int& converted);

  // The total size in bytes of the page's version files; 0 where `history` is empty. Never fails but
  // std::bad_alloc.
  std::uint64_t historySize(const PageID& id) const;

  // A file's modification time as the scan compares it: to the nanosecond.
  using FileTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

 private:
  struct CachedEntry {
    FileTime modified;
    std::shared_ptr<const PageSearchEntry> entry;
    std::uint64_t lastScan = 0;  // the number of the scan that last met the page
  };

  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
  };

  // One item met by the walk of the section folder.
  struct WalkItem {
    const FolderHandle& folder;  // the folder holding the item, opened without following links
    std::size_t folderNumber;    // differs for each folder one walk opens
    const std::string& name;
    const std::string& relative;  // path below the section folder, "/"-separated, extension included;
                                  // valid during the call only
    unsigned char type;           // DT_* of <dirent.h>, DT_UNKNOWN resolved when the system allows
  };

  // The rest of this class expects `mutex_` to be held by the caller.

  // The page's file: the lexical test, then the link test. Throws KBError(invalidPageID, id.path()).
  std::filesystem::path fileURL(const PageID& id) const;
  // Throws KBError(invalidPageID, label) when `url` is not strictly below the root, or when an existing
  // item on the way from the root down to `url` (itself included) is a symbolic link.
  void refuseSymlinks(const std::filesystem::path& url, const std::string& label) const;
  // The names from the root down to `url` (already tested by fileURL).
  std::vector<std::string> namesBelowRoot(const std::filesystem::path& url) const;
  // The names of the page's file below the root, after fileURL's tests. Throws KBError(invalidPageID).
  std::vector<std::string> pageFileNames(const PageID& id) const;

  // The folder holding the item below the root named by `names` (folders, then the item's name), each
  // folder opened without following links. Throws SafeFileWriteError (io(ENOENT) when one is missing).
  FolderHandle openFolderOf(const std::vector<std::string>& names) const;
  // The file below the root named by `names`, opened without following links; nothing when it is missing.
  // Throws SafeFileWriteError.
  std::optional<std::string> readContained(const std::vector<std::string>& names) const;

  // A page file's text (or a version's) as a page: a text without front matter takes its title from its
  // first heading (Page::headingTitle), else the page's slug; a date the text does not give is the file's
  // modification time `fileTime` when there is one.
  static Page pageOfText(std::string_view text, const PageID& id, std::optional<FileTime> fileTime = std::nullopt);
  // The same without the body, which is left in `text` or `normalised` at `body` (Page::parseHeader).
  static Page pageHeaderOfText(std::string_view text, const PageID& id, std::optional<FileTime> fileTime,
                               std::string_view& body, std::string& normalised);
  Page readPage(const PageID& id) const;
  bool pageExists(const PageID& id) const;
  bool storedPageEquals(const PageID& id, const std::optional<Page>& reviewed) const;
  std::vector<PageID> listPages() const;

  // Refuses with KBError(invalidPageID, path) a location that PageID::fromPath would not give back
  // component for component: the rule of every history operation and write.
  static void requireValidLocation(const PageID& id);
  // The page's history, folder made when `create`; nothing when it is missing and not made. Throws
  // KBError(invalidPageID) for a location breaking the rules or a link or non-folder on the way,
  // SafeFileWriteError io otherwise.
  std::optional<PageHistory> openHistory(const PageID& id, bool create) const;
  // Keeps the page file's current text as a new version (compacting first, pruning after) and returns
  // it. Throws KBError(invalidPageID); SafeFileWriteError io (EILSEQ for a file that is not UTF-8,
  // ENOENT when it is gone).
  PageVersion snapshot(const PageID& id);
  std::optional<PageVersion> writePage(const Page& page, const PageID& id);
  void removePage(const PageID& id);
  Page readStoredVersion(const PageVersion& version, const PageID& id) const;
  // The newest version of the page whose fingerprint (SaveJournal::fingerprint) is `fingerprint`;
  // nothing when there is none or the history cannot be read.
  std::optional<PageVersion> versionWithFingerprint(const PageID& id, std::string_view fingerprint) const;
  // Whether the page holds a page with that fingerprint; false when it is missing, refused or unreadable.
  bool holdsFingerprint(const PageID& id, std::string_view fingerprint) const;

  // Brings the last scan's result up to date with what the folder watch reports changed since: as it is
  // when nothing changed, else by rereading only the entries the watch names (rescanChanged). Gives the
  // number of pages read; nothing when there is no last scan or the section must be scanned whole, having
  // dropped the cache entries of the pages the watch reports changed. A failure forgets the last scan, since
  // what the watch reported is taken.
  std::optional<int> updateLastScan();
  // Reads the entries at the paths `changed` (as FolderWatch::changes gives them) into the cache and the
  // last scan's result, as a scan of the whole section would find them. Gives the number of pages read;
  // nothing, having changed neither, when a change is one it does not follow: a folder made, removed,
  // moved or changed, or one that cannot be opened.
  std::optional<int> rescanChanged(const std::vector<std::string>& changed);
  // Drops the cache entries of the pages at the paths `changed`, so that they are read again.
  void dropChanged(const std::vector<std::string>& changed);
  // Reads the whole section as `scan` describes, without asking the watch first; keeps the result.
  LibraryScan scanFolder();
  // Every change of the scan cache goes through these, so that the link index, once made, follows it.
  // It is made from the whole cache's links when backlinks are first asked for.
  using CacheIterator = std::unordered_map<std::string, CachedEntry, PathHash, std::equal_to<>>::iterator;
  using CacheNode = std::pair<const std::string, CachedEntry>;
  void forgetLinks(const CacheNode& node);
  void learnLinks(const CacheNode& node);
  void indexLinks();
  void eraseCached(CacheIterator entry);

  // The state of one scan; see KnowledgeBase.cpp.
  struct ScanPass;
  // Takes what settling the pass's pages gave into the cache and the pass's result, in the order the pages
  // were met: the cache nodes of the pages usable go to `pass.usable`.
  void takeOutcomes(ScanPass& pass);

  // Walks the section folder depth-first, parents before their contents, skipping hidden names and never
  // entering links. `visit` returns false to stop the walk. Returns false when the walk cannot start.
  // `entered`, when given, is called with each folder opened and its relative path ("" for the section
  // folder, which comes first; else ending in "/") before the folder is listed.
  bool walk(const std::function<bool(const WalkItem&)>& visit,
            const std::function<void(const FolderHandle&, const std::string&)>& entered = {}) const;

  std::filesystem::path root_;
  // The scan cache, keyed by each location's path (one path names one location), so that an unchanged
  // page is found without building its location.
  std::unordered_map<std::string, CachedEntry, PathHash, std::equal_to<>> scanCache_;
  // Every node of the scan cache in path order, as the last scan left them: still the order of the
  // next scan when that one adds and drops no entry, so a rescan of an unchanged section sorts nothing.
  static_assert(std::is_same_v<CacheNode, decltype(scanCache_)::value_type>);
  std::vector<const CacheNode*> scanOrder_;
  std::uint64_t scanCount_ = 0;
  // The link index of the scan cache: for each slug, the cached pages that link to it, in no order (a
  // page's node stays put while it is cached, and leaves this index before it leaves the cache).
  std::unordered_map<std::string, std::vector<const CacheNode*>, PathHash, std::equal_to<>> linkedFrom_;
  bool linksIndexed_ = false;
  std::optional<int> historyLimit_;
  Clock clock_;
  // The folders of the last scan, watched for changes, and that scan's result while nothing changed.
  FolderWatch watch_;
  std::optional<LibraryScan> lastScan_;
  mutable std::mutex mutex_;
};

}  // namespace sundrelane
