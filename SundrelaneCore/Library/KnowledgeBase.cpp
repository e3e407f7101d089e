#include "Library/KnowledgeBase.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>

#include "Library/FolderHandle.hpp"
#include "Library/KBError.hpp"
#include "Library/PageHistory.hpp"
#include "Library/SafeFileWrite.hpp"
#include "Platform/Files.hpp"
#include "Platform/Text.hpp"
#include "Platform/WorkerPool.hpp"

namespace sundrelane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStoreFolder = ".sundrelane";
constexpr std::string_view kHistoryFolder = "history";
constexpr std::string_view kTemplateMarker = "template";

fs::path standardised(const fs::path& path) {
  fs::path normal = fs::absolute(path).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();  // a trailing "/"
  return normal;
}

bool isHidden(std::string_view name) noexcept { return name.starts_with('.'); }

// The part after the last "." of a file name (not counting a leading one); empty when there is none.
std::string_view extensionOf(std::string_view name) noexcept {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool isMarkdownInAnyCase(std::string_view extension) noexcept {
  return extension.size() == 2 && (extension[0] | 0x20) == 'm' && (extension[1] | 0x20) == 'd';
}

// How a scan takes a file found at `relative` (its name `name`): not a page file at all (nothing), a page file
// it skips (the reason), or a page to read (no reason). The full scan and the rescan of changed files share it.
std::optional<std::optional<SkippedFile::Reason>> pageFileOf(std::string_view relative, std::string_view name,
                                                             bool link) {
  const std::string_view extension = extensionOf(name);
  if (!isMarkdownInAnyCase(extension)) return std::nullopt;
  if (link) return SkippedFile::Reason::symbolicLink;
  const std::string_view base = relative.substr(0, relative.size() - extension.size() - 1);
  if (extension != "md" || !PageID::isValidPath(base)) return SkippedFile::Reason::nameNotAllowed;
  return std::optional<SkippedFile::Reason>();
}

unsigned char typeOfMode(mode_t mode) noexcept {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISLNK(mode)) return DT_LNK;
  if (S_ISREG(mode)) return DT_REG;
  return DT_UNKNOWN;
}

// The content modification time to the nanosecond; nothing when the clock cannot hold it.
std::optional<KnowledgeBase::FileTime> modificationDate(const struct stat& info) noexcept {
  using namespace std::chrono;
  using FileTime = KnowledgeBase::FileTime;
  constexpr std::int64_t limit = duration_cast<seconds>(FileTime::duration::max()).count() - 1;
  if (info.st_mtim.tv_sec > limit || info.st_mtim.tv_sec < -limit) return std::nullopt;
  return FileTime{seconds{info.st_mtim.tv_sec} + nanoseconds{info.st_mtim.tv_nsec}};
}

// Pages are mostly ASCII: whole words of it are passed over before the full check.
bool isUTF8(std::string_view text) noexcept {
  std::size_t offset = 0;
  for (; offset + 8 <= text.size(); offset += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + offset, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  return Text::isValidUTF8(text.substr(offset));
}

// Sorts `items` stably by the key each one maps to, computing every key once.
template <class T, class Key>
void sortByKey(std::vector<T>& items, Key key) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const T& item : items) keys.push_back(key(item));
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const std::size_t index : order) sorted.push_back(std::move(items[index]));
  items = std::move(sorted);
}

[[noreturn]] void throwFolderError(const SafeFileWriteError& error, const fs::path& path) {
  const int number = error.kind() == SafeFileWriteError::Case::unsafePath ? ELOOP : error.errorNumber();
  throw FileWriteError(FileWriteError::Case::makeFolder, number, path);
}

// Makes `name` in `folder` unless something of that name is there; a folder or a link (left unfollowed)
// is accepted, any other thing refused.
void makeStarterFolder(const FolderHandle& folder, const std::string& name, const fs::path& path) {
  try {
    const std::optional<struct stat> existing = folder.status(name);
    if (existing) {
      if (!S_ISDIR(existing->st_mode) && !S_ISLNK(existing->st_mode))
        throw FileWriteError(FileWriteError::Case::makeFolder, ENOTDIR, path);
      return;
    }
    folder.child(name, /*create=*/true);
  } catch (const SafeFileWriteError& error) {
    if (error.kind() == SafeFileWriteError::Case::unsafePath) return;  // turned into a link meanwhile
    throwFolderError(error, path);
  }
}

}  // namespace

// ---- Opening ----

KnowledgeBase::KnowledgeBase(const fs::path& root, const std::optional<KBTemplate>& starterTemplate, Clock clock)
    : root_(standardised(root)),
      clock_(clock ? std::move(clock) : Clock(currentDate)) {
  std::error_code error;
  fs::create_directories(root_, error);
  if (error) throw FileWriteError(FileWriteError::Case::makeFolder, error.value(), root_);

  const fs::path store = root_ / kStoreFolder;
  FolderHandle storeFolder = [&] {
    try {
      FolderHandle folder = FolderHandle::open(root_, {std::string(kStoreFolder)}, /*create=*/true);
      const FolderHandle history = folder.child(kHistoryFolder, /*create=*/true);
      // The template marker's and history folders' leftovers of writes that were cut short.
      Files::removeStaleTemporariesAt(folder.descriptor());
      Files::removeStaleTemporariesAt(history.descriptor());
      return folder;
    } catch (const SafeFileWriteError& failure) {
      throwFolderError(failure, store / kHistoryFolder);
    }
  }();
  if (!starterTemplate) return;

  try {
    const FolderHandle rootFolder = FolderHandle::openRoot(root_);
    for (const KBTemplate::Folder& folder : starterTemplate->folders)
      makeStarterFolder(rootFolder, folder.name, root_ / folder.name);
  } catch (const SafeFileWriteError& failure) {
    throwFolderError(failure, root_);
  }

  const fs::path marker = store / kTemplateMarker;
  try {
    if (!storeFolder.status(kTemplateMarker)) storeFolder.replaceFile(kTemplateMarker, starterTemplate->id);
  } catch (const SafeFileWriteError& failure) {
    throw FileWriteError(FileWriteError::Case::write, failure.errorNumber() != 0 ? failure.errorNumber() : ELOOP,
                         marker);
  }
}

std::optional<KBTemplate> KnowledgeBase::sectionTemplate() const {
  const std::lock_guard lock(mutex_);
  try {
    const std::optional<std::string> marker =
        readContained({std::string(kStoreFolder), std::string(kTemplateMarker)});
    if (!marker || !Text::isValidUTF8(*marker)) return std::nullopt;
    return KBTemplate::named(Text::trimWhitespaceAndNewlines(*marker));
  } catch (const SafeFileWriteError&) {
    return std::nullopt;
  }
}

bool KnowledgeBase::isEmptyFolder(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (!isHidden(it->path().filename().native())) return false;
  return true;
}

// ---- Containment ----

fs::path KnowledgeBase::fileURL(const PageID& id) const {
  const std::string label = id.path();
  // Appended as text, so a component that begins with "/" stays below the root.
  const fs::path url = fs::path(root_.native() + "/" + label + ".md").lexically_normal();
  refuseSymlinks(url, label);
  return url;
}

void KnowledgeBase::refuseSymlinks(const fs::path& url, const std::string& label) const {
  const std::string& rootText = root_.native();
  const std::string prefix = rootText.ends_with('/') ? rootText : rootText + "/";
  const std::string& path = url.native();
  if (path.size() <= prefix.size() || !path.starts_with(prefix)) throw KBError::invalidPageID(label);

  std::string current = rootText;
  for (const std::string& name : namesBelowRoot(url)) {
    if (!current.ends_with('/')) current += '/';
    current += name;
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) return;  // not there yet: nothing deeper can be a link
    if (S_ISLNK(info.st_mode)) throw KBError::invalidPageID(label);
  }
}

std::vector<std::string> KnowledgeBase::namesBelowRoot(const fs::path& url) const {
  const std::string& rootText = root_.native();
  std::string_view rest = url.native();
  rest.remove_prefix(std::min(rest.size(), rootText.size()));
  std::vector<std::string> names;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (!name.empty()) names.emplace_back(name);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return names;
}

std::vector<std::string> KnowledgeBase::pageFileNames(const PageID& id) const {
  return namesBelowRoot(fileURL(id));
}

FolderHandle KnowledgeBase::openFolderOf(const std::vector<std::string>& names) const {
  if (names.empty()) throw SafeFileWriteError::unsafePath();
  return FolderHandle::open(root_, std::vector<std::string>(names.begin(), names.end() - 1), /*create=*/false);
}

std::optional<std::string> KnowledgeBase::readContained(const std::vector<std::string>& names) const {
  return openFolderOf(names).readFile(names.back());
}

// ---- Pages ----

std::optional<fs::path> KnowledgeBase::location(const PageID& id) const {
  const std::lock_guard lock(mutex_);
  try {
    return fileURL(id);
  } catch (const KBError&) {
    return std::nullopt;
  }
}

bool KnowledgeBase::exists(const PageID& id) const {
  const std::lock_guard lock(mutex_);
  return pageExists(id);
}

bool KnowledgeBase::pageExists(const PageID& id) const {
  try {
    const std::vector<std::string> names = pageFileNames(id);
    return openFolderOf(names).status(names.back()).has_value();
  } catch (const KBError&) {
    return false;
  } catch (const SafeFileWriteError&) {
    return false;
  }
}

Page KnowledgeBase::read(const PageID& id) const {
  const std::lock_guard lock(mutex_);
  return readPage(id);
}

namespace {

// The body of the page `id` below the open root `root`, each folder and the file opened without following
// links; nothing when it cannot be read or is no UTF-8 text (as KnowledgeBase::readPage refuses it).
std::optional<std::string> bodyBelow(const FolderHandle& root, const PageID& id) noexcept {
  try {
    if (id.components.empty()) return std::nullopt;
    const std::span<const std::string> folders(id.components.data(), id.components.size() - 1);
    std::optional<std::string> bytes = root.readFileBelow(folders, id.components.back() + ".md");
    if (!bytes || !isUTF8(*bytes)) return std::nullopt;
    return Page::bodyOf(std::move(*bytes));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> KnowledgeBase::readBody(const PageID& id) const noexcept {
  try {
    return bodyBelow(FolderHandle::openRoot(root_), id);
  } catch (...) {
    return std::nullopt;
  }
}

PageBodyReader KnowledgeBase::bodyReader() const {
  struct Root {
    std::once_flag opening;
    std::optional<FolderHandle> folder;  // none when it could not be opened: every read finds nothing
  };
  return [this, root = std::make_shared<Root>()](const PageID& id) -> std::optional<std::string> {
    std::call_once(root->opening, [&] {
      try {
        root->folder = FolderHandle::openRoot(root_);
      } catch (...) {
      }
    });
    if (!root->folder) return std::nullopt;
    return bodyBelow(*root->folder, id);
  };
}

Page KnowledgeBase::pageOfText(std::string_view text, const PageID& id, std::optional<FileTime> fileTime) {
  std::string normalised;
  std::string_view body;
  Page page = pageHeaderOfText(text, id, fileTime, body, normalised);
  page.body = body;
  return page;
}

Page KnowledgeBase::pageHeaderOfText(std::string_view text, const PageID& id, std::optional<FileTime> fileTime,
                                     std::string_view& body, std::string& normalised) {
  const std::optional<std::string> heading = Page::headingTitle(text);
  const std::string_view slug = id.components.empty() ? std::string_view() : std::string_view(id.components.back());
  Page page = Page::parseHeader(text, heading ? std::string_view(*heading) : slug, body, normalised);
  if (fileTime) {
    const Date time = std::chrono::floor<Date::duration>(*fileTime);
    if (page.created == Date{}) page.created = time;
    if (page.updated == Date{}) page.updated = time;
  }
  return page;
}

Page KnowledgeBase::readPage(const PageID& id) const {
  const std::vector<std::string> names = pageFileNames(id);
  std::optional<std::string> bytes;
  struct stat attributes {};
  try {
    bytes = openFolderOf(names).readFile(names.back(), &attributes);
  } catch (const SafeFileWriteError&) {
    throw KBError::pageNotFound(id.path());
  }
  if (!bytes || !isUTF8(*bytes)) throw KBError::pageNotFound(id.path());
  return pageOfText(*bytes, id, modificationDate(attributes));
}

std::vector<PageID> KnowledgeBase::list() const {
  const std::lock_guard lock(mutex_);
  return listPages();
}

std::vector<PageID> KnowledgeBase::listPages() const {
  std::vector<PageID> pages;
  walk([&](const WalkItem& item) {
    const std::string_view extension = extensionOf(item.name);
    if (extension != "md" || item.type == DT_LNK) return true;
    const std::string_view base = std::string_view(item.relative).substr(0, item.relative.size() - 3);
    if (std::optional<PageID> id = PageID::validated(base)) pages.push_back(std::move(*id));
    return true;
  });
  sortByKey(pages, [](const PageID& id) { return id.path(); });
  return pages;
}

std::set<PageID> KnowledgeBase::pagesContaining(std::string_view term) const {
  const std::lock_guard lock(mutex_);
  const std::string needle = Text::lowercased(Text::trimWhitespaceAndNewlines(term));
  std::set<PageID> found;
  if (needle.empty()) return found;
  for (const PageID& id : listPages()) {
    try {
      const Page page = readPage(id);
      if (Text::lowercased(page.title).find(needle) != std::string::npos ||
          Text::lowercased(page.body).find(needle) != std::string::npos)
        found.insert(id);
    } catch (const KBError&) {
    }
  }
  return found;
}

std::vector<PageID> KnowledgeBase::backlinks(const PageID& target) {
  const std::lock_guard lock(mutex_);
  if (!updateLastScan()) scanFolder();
  if (!linksIndexed_) indexLinks();
  std::vector<PageID> sources;
  const auto linking = linkedFrom_.find(target.slug());
  if (linking == linkedFrom_.end()) return sources;
  const std::string self = target.path();
  std::vector<std::string_view> paths;
  paths.reserve(linking->second.size());
  for (const CacheNode* node : linking->second)
    if (node->first != self) paths.push_back(node->first);
  std::sort(paths.begin(), paths.end());
  sources.reserve(paths.size());
  for (const std::string_view path : paths) sources.push_back(PageID::fromPath(std::string(path)));
  return sources;
}

void KnowledgeBase::forgetLinks(const CacheNode& node) {
  if (!linksIndexed_) return;
  for (const std::string& slug : node.second.entry->links) {
    const auto linking = linkedFrom_.find(slug);
    if (linking == linkedFrom_.end()) continue;
    std::vector<const CacheNode*>& sources = linking->second;
    if (const auto found = std::find(sources.begin(), sources.end(), &node); found != sources.end()) {
      *found = sources.back();
      sources.pop_back();
    }
    if (sources.empty()) linkedFrom_.erase(linking);
  }
}

void KnowledgeBase::learnLinks(const CacheNode& node) {
  if (!linksIndexed_) return;
  for (const std::string& slug : node.second.entry->links) {
    auto linking = linkedFrom_.find(slug);
    if (linking == linkedFrom_.end()) linking = linkedFrom_.emplace(slug, std::vector<const CacheNode*>{}).first;
    linking->second.push_back(&node);
  }
}

void KnowledgeBase::eraseCached(CacheIterator entry) {
  forgetLinks(*entry);
  scanCache_.erase(entry);
}

// ---- Scan ----

std::vector<PageSummary> KnowledgeBase::summaries() const {
  const std::lock_guard lock(mutex_);
  std::vector<PageSummary> list;
  for (const PageID& id : listPages()) {
    try {
      Page page = readPage(id);
      list.push_back({id, std::move(page.title), page.updated});
    } catch (const KBError&) {
    }
  }
  return list;
}

std::vector<std::string> KnowledgeBase::unreadableFiles(int limit) const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  walk([&](const WalkItem& item) {
    const std::string_view extension = extensionOf(item.name);
    if (!isMarkdownInAnyCase(extension)) return true;
    const std::string_view base =
        std::string_view(item.relative).substr(0, item.relative.size() - extension.size() - 1);
    if (PageID::isValidPath(base)) return true;
    names.push_back(item.relative);
    return names.size() < static_cast<std::size_t>(std::max(limit, 1));
  });
  std::sort(names.begin(), names.end());
  return names;
}

// A scan walks the section folder on the calling thread while the pool's helpers settle the page files
// it has met so far, so that listing folders and reading pages overlap. Settling a page checks its cache
// entry (one attribute read, which dominates a rescan) and, when the cache cannot serve it, reads and
// parses it (which dominates a cold scan). The cache is only read meanwhile; once every page is settled,
// what each gave is taken in the order the walk met them, so the result is the one a single thread gives.
struct KnowledgeBase::ScanPass {
  enum class Freshness : unsigned char { unchanged, link, changed };  // changed: also "not cached"

  // What settling a page file gave. A failure other than a file's (std::bad_alloc) is kept, to be raised
  // where a single thread would have met it.
  struct Outcome {
    CacheNode* cached = nullptr;
    Freshness freshness = Freshness::changed;
    // Read when changed:
    std::shared_ptr<const PageSearchEntry> entry;  // nothing when the page cannot be used
    FileTime modified = FileTime::min();           // of the file that was read
    bool turnedLink = false;                       // a link since the listing
    std::exception_ptr failure;
  };

  struct Candidate {
    std::size_t pathStart;   // of its relative path in the batch's `paths`, which ends in ".md" and a NUL
    std::size_t pathLength;  // without the NUL
    std::size_t nameStart;   // of its file name within that path
  };

  // Page files of one folder, in the order met, handed to the threads together.
  struct Batch {
    std::shared_ptr<const FolderHandle> folder;  // kept open until every batch of the folder is settled
    std::size_t folderNumber = 0;                // the walk's: one per folder
    std::string paths;
    std::vector<Candidate> candidates;
    std::vector<Outcome> outcomes;  // one per candidate, made when the batch is handed over
    std::size_t taken = 0;          // candidates a thread took
    std::size_t settled = 0;        // candidates settled

    std::string_view relative(const Candidate& candidate) const noexcept {
      return std::string_view(paths).substr(candidate.pathStart, candidate.pathLength);
    }
    void add(const std::string& relative) {
      const std::size_t slash = relative.rfind('/');
      candidates.push_back({paths.size(), relative.size(), slash == std::string::npos ? 0 : slash + 1});
      paths += relative;
      paths += '\0';
    }
  };

  // The walk's folders are closed as it leaves them, so the batches keep descriptors of their own; this
  // many at most, leaving plenty to the rest of the program.
  static constexpr std::size_t maxHeldFolders = 64;
  static constexpr std::size_t batchSize = 256;  // candidates handed over at a time
  static constexpr std::size_t chunk = 16;       // candidates a thread takes at a time

  std::uint64_t number = 0;
  LibraryScan result;
  std::vector<CacheNode*> usable;  // cache nodes of the pages met, in the order settled
  bool cacheChanged = false;       // an entry was added or dropped

  // Shared with the threads, under `mutex` (before the folders: closing one takes the lock):
  std::mutex mutex;
  std::condition_variable changed;  // a batch was handed over, the walk ended, or a folder was closed
  std::deque<Batch> batches;        // handed over, in the order met; none moves once there
  std::size_t nextBatch = 0;        // the first with candidates no thread took
  bool walkDone = false;
  std::size_t heldFolders = 0;

  // The walk's alone:
  Batch building;                                     // not handed over yet
  std::shared_ptr<const FolderHandle> currentFolder;  // of `building`, nothing before the first
  std::exception_ptr walkFailure;

  // The scan cache: only looked up while the threads run.
  std::unordered_map<std::string, CachedEntry, PathHash, std::equal_to<>>* cache = nullptr;

  void skip(std::string_view path, SkippedFile::Reason reason) {
    result.skipped.push_back({std::string(path), reason});
  }

  // What a thread keeps from one page to the next.
  struct Worker;
  // The walk's: hands `building` over to the threads.
  void handOver();
  // The walk's: a page file met in the folder `folder` (numbered `folderNumber` by the walk), to be settled.
  void met(const FolderHandle& folder, std::size_t folderNumber, const std::string& relative, Worker& worker);
  // Takes the next candidates no thread took and settles them; false when there are none and the walk
  // is over, or none now without `wait` (which waits for some).
  bool settleNext(Worker& worker, bool wait);
  // Checks, and reads where needed, the candidates [begin, end) of `batch` in `folder`. Never throws.
  void settle(Batch& batch, const FolderHandle& folder, std::size_t begin, std::size_t end, Worker& worker) const;
};

// A scan finds every page's links as it reads the page; the index of who links to whom is made from them
// only when backlinks are first wanted, since most scans are never asked for them.
void KnowledgeBase::indexLinks() {
  linkedFrom_.clear();
  linksIndexed_ = true;
  linkedFrom_.reserve(scanCache_.size());  // most pages are linked to, so about a slug a page
  for (const CacheNode& node : scanCache_) learnLinks(node);
}

LibraryScan KnowledgeBase::scan() {
  const std::lock_guard lock(mutex_);
  if (const std::optional<int> pagesRead = updateLastScan()) {
    LibraryScan result = *lastScan_;
    result.pagesRead = *pagesRead;
    result.scannedAt = currentDate();
    return result;
  }
  return scanFolder();
}

// The kernel tells what changed in the section's folders since the last scan. Nothing: that scan is still
// the answer, and no file is looked at. Changed pages lose their cache entries, so they are read again even
// when their modification time was put back.
std::optional<int> KnowledgeBase::updateLastScan() {
  if (!lastScan_) return std::nullopt;
  const std::optional<std::vector<std::string>> changed = watch_.changes();
  if (changed && changed->empty()) return 0;
  if (!changed) return std::nullopt;
  try {
    if (const std::optional<int> pagesRead = rescanChanged(*changed)) return pagesRead;
  } catch (...) {
    // Perhaps half done, and what the watch reported is taken: the next scan reads the whole section, and
    // the pages reported changed afresh.
    lastScan_.reset();
    scanOrder_.clear();
    dropChanged(*changed);
    throw;
  }
  dropChanged(*changed);
  return std::nullopt;
}

void KnowledgeBase::dropChanged(const std::vector<std::string>& changed) {
  for (const std::string& path : changed) {
    if (!path.ends_with(".md")) continue;
    if (const auto found = scanCache_.find(std::string_view(path).substr(0, path.size() - 3)); found != scanCache_.end()) {
      eraseCached(found);
      scanOrder_.clear();  // it may point at the entry gone
    }
  }
}

struct KnowledgeBase::ScanPass::Worker {
  // The thread's own descriptor of the folder it works in. Calls through one descriptor from several
  // threads contend for its reference count, which costs more than the call itself; so each thread opens
  // the folders it meets anew, keeping the last one (`folderNumber` tells them apart: a handle's address
  // may come again for another folder). Falls back to the shared handle when no descriptor can be spared.
  const FolderHandle& folder(const FolderHandle& shared, std::size_t folderNumber) {
    if (folderNumber != folderNumber_) {
      folderNumber_ = folderNumber;
      own_.reset();
      try {
        own_.emplace(shared.reopened());
      } catch (const SafeFileWriteError&) {
      }
    }
    return own_ ? *own_ : shared;
  }

  // One buffer for every page a thread reads, a page copying out only its body: a buffer per file cost
  // more in fresh heap (page faults, growing the threads' arenas) than that copy. The second holds the
  // text of a page whose line endings its header changes.
  std::string bytes;
  std::string normalised;

 private:
  std::optional<std::size_t> folderNumber_;
  std::optional<FolderHandle> own_;
};

void KnowledgeBase::ScanPass::handOver() {
  if (building.candidates.empty()) return;
  building.outcomes.resize(building.candidates.size());
  const std::size_t folderNumber = building.folderNumber;
  {
    const std::lock_guard lock(mutex);
    batches.push_back(std::move(building));
  }
  changed.notify_all();
  building = Batch{currentFolder, folderNumber, {}, {}, {}, 0, 0};
}

void KnowledgeBase::ScanPass::met(const FolderHandle& folder, std::size_t folderNumber, const std::string& relative,
                                  Worker& worker) {
  if (currentFolder && building.folderNumber == folderNumber) {
    building.add(relative);
    if (building.candidates.size() == batchSize) handOver();
    return;
  }
  handOver();
  currentFolder.reset();
  building.folder.reset();
  // At the limit of descriptors held, this thread settles pages too until a folder is closed.
  for (std::unique_lock lock(mutex); heldFolders >= maxHeldFolders;) {
    lock.unlock();
    const bool settledSome = settleNext(worker, false);
    lock.lock();
    if (!settledSome) changed.wait(lock, [&] { return heldFolders < maxHeldFolders; });
  }
  std::optional<FolderHandle> kept;
  try {
    kept.emplace(folder.duplicate());
  } catch (const SafeFileWriteError&) {
    // No descriptor to spare: this page is settled at once, through the walk's own folder.
    Batch alone{nullptr, folderNumber, {}, {}, {}, 1, 1};
    alone.add(relative);
    alone.outcomes.resize(1);
    settle(alone, folder, 0, 1, worker);
    const std::lock_guard lock(mutex);
    batches.push_back(std::move(alone));
    return;
  }
  {
    const std::lock_guard lock(mutex);
    ++heldFolders;
  }
  // Closed by whichever thread lets it go last, never while holding the lock.
  const auto close = [this](const FolderHandle* held) {
    delete held;
    {
      const std::lock_guard lock(mutex);
      --heldFolders;
    }
    changed.notify_all();
  };
  currentFolder = std::shared_ptr<const FolderHandle>(new FolderHandle(std::move(*kept)), close);
  building = Batch{currentFolder, folderNumber, {}, {}, {}, 0, 0};
  building.add(relative);
}

bool KnowledgeBase::ScanPass::settleNext(Worker& worker, bool wait) {
  std::unique_lock lock(mutex);
  for (;;) {
    while (nextBatch < batches.size() && batches[nextBatch].taken == batches[nextBatch].candidates.size()) ++nextBatch;
    if (nextBatch < batches.size()) break;
    if (walkDone || !wait) return false;
    changed.wait(lock);
  }
  Batch& batch = batches[nextBatch];
  const std::size_t begin = batch.taken;
  const std::size_t end = std::min(begin + chunk, batch.candidates.size());
  batch.taken = end;
  const std::shared_ptr<const FolderHandle> folder = batch.folder;
  lock.unlock();
  settle(batch, *folder, begin, end, worker);
  lock.lock();
  batch.settled += end - begin;
  std::shared_ptr<const FolderHandle> done;
  if (batch.settled == batch.candidates.size()) done = std::move(batch.folder);
  lock.unlock();
  return true;  // `folder` and `done` let go here, without the lock
}

void KnowledgeBase::ScanPass::settle(Batch& batch, const FolderHandle& shared, std::size_t begin, std::size_t end,
                                     Worker& worker) const {
  for (std::size_t index = begin; index < end; ++index) {
    const Candidate& candidate = batch.candidates[index];
    Outcome& outcome = batch.outcomes[index];
    const std::string_view relative = batch.relative(candidate);
    const std::string_view name = relative.substr(candidate.nameStart);

    // A known page is served from the cache when its modification time is the cached one. The time is
    // read without opening the file; a time that cannot be read counts as the distant past.
    if (const auto cached = cache->find(relative.substr(0, relative.size() - 3)); cached != cache->end()) {
      outcome.cached = &*cached;
      std::optional<FileTime> modified;
      try {
        if (const std::optional<struct stat> info = worker.folder(shared, batch.folderNumber).status(name)) {
          if (S_ISLNK(info->st_mode)) {
            outcome.freshness = Freshness::link;
            continue;
          }
          modified = modificationDate(*info);
        }
      } catch (const std::exception&) {
      }
      if (cached->second.modified == modified.value_or(FileTime::min())) {
        outcome.freshness = Freshness::unchanged;
        continue;
      }
    }

    // Every page the cache cannot serve is read and parsed.
    try {
      PageID id = *PageID::validated(relative.substr(0, relative.size() - 3));
      struct stat attributes {};
      std::optional<Page> page;
      std::string_view body;  // in the thread's buffers, copied once into the entry
      try {
        const FolderHandle& folder = worker.folder(shared, batch.folderNumber);
        if (folder.readFile(name, worker.bytes, &attributes) && isUTF8(worker.bytes))
          page = pageHeaderOfText(worker.bytes, id, modificationDate(attributes), body, worker.normalised);
      } catch (const SafeFileWriteError& error) {
        outcome.turnedLink = error.kind() == SafeFileWriteError::Case::unsafePath;
      }
      if (!page) continue;
      outcome.modified = modificationDate(attributes).value_or(FileTime::min());
      outcome.entry =
          PageSearchEntry::make({std::move(id), std::move(page->title), page->updated}, std::move(page->tags), body);
    } catch (...) {
      outcome.failure = std::current_exception();
    }
  }
}

// Every page decided in the order it was met. A cache too small for the pages met is sized for them at
// once: grown entry by entry, it would hash every path again at each doubling. (Sizing one that is large
// enough could pick another bucket count and hash them all again.)
void KnowledgeBase::takeOutcomes(ScanPass& pass) {
  using Freshness = ScanPass::Freshness;
  std::size_t met = 0;
  for (const ScanPass::Batch& batch : pass.batches) met += batch.candidates.size();
  if (static_cast<float>(met) > static_cast<float>(scanCache_.bucket_count()) * scanCache_.max_load_factor())
    scanCache_.reserve(met);
  for (ScanPass::Batch& batch : pass.batches)
    for (std::size_t index = 0; index < batch.candidates.size(); ++index) {
      ScanPass::Outcome& outcome = batch.outcomes[index];
      const std::string_view relative = batch.relative(batch.candidates[index]);
      if (outcome.freshness == Freshness::unchanged) {
        outcome.cached->second.lastScan = pass.number;
        pass.usable.push_back(outcome.cached);
        continue;
      }
      if (outcome.freshness == Freshness::link) {
        pass.skip(relative, SkippedFile::Reason::symbolicLink);
        continue;
      }
      if (outcome.failure) std::rethrow_exception(outcome.failure);
      if (outcome.turnedLink) {
        pass.skip(relative, SkippedFile::Reason::symbolicLink);
        continue;
      }
      const std::string_view base = relative.substr(0, relative.size() - 3);
      if (!outcome.entry) {
        if (outcome.cached != nullptr) {
          eraseCached(scanCache_.find(base));
          pass.cacheChanged = true;
        }
        pass.skip(relative, SkippedFile::Reason::unreadable);
        continue;
      }
      ++pass.result.pagesRead;
      CachedEntry fresh{outcome.modified, std::move(outcome.entry), pass.number};
      CacheNode* node = outcome.cached;
      if (node != nullptr) {
        forgetLinks(*node);
        node->second = std::move(fresh);
      } else {
        node = &*scanCache_.emplace(std::string(base), std::move(fresh)).first;
        pass.cacheChanged = true;
      }
      learnLinks(*node);
      pass.usable.push_back(node);
    }
}

// A change the watch reports is followed entry by entry while it touches files alone: each entry named is
// looked at as the walk would meet it, and a page file is read afresh. A folder's own change, or an entry
// that is a folder or may have been one, is left to a scan of the whole section, which watches the
// folders anew. Everything is looked at before anything is changed, so that leaving it changes nothing.
std::optional<int> KnowledgeBase::rescanChanged(const std::vector<std::string>& changed) {
  if (scanOrder_.size() != lastScan_->pages.size()) return std::nullopt;
  const auto firstAtOrAfter = [&](std::string_view key) {
    return std::lower_bound(scanOrder_.begin(), scanOrder_.end(), key,
                            [](const CacheNode* node, std::string_view k) { return node->first < k; });
  };
  const auto skippedAtOrAfter = [&](std::string_view path) {
    std::vector<SkippedFile>& skipped = lastScan_->skipped;
    return std::lower_bound(skipped.begin(), skipped.end(), path,
                            [](const SkippedFile& file, std::string_view p) { return file.path < p; });
  };

  // The entries by folder path ("" or ending in "/"), each folder opened once.
  std::map<std::string_view, std::vector<std::string_view>> byFolder;
  for (const std::string& path : changed) {
    if (path.empty() || path.ends_with('/')) return std::nullopt;  // a folder itself
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    byFolder[std::string_view(path).substr(0, nameStart)].push_back(std::string_view(path).substr(nameStart));
  }

  // A page-like entry, as the walk would take it now.
  struct Seen {
    std::string relative;
    std::optional<SkippedFile::Reason> skip;
    bool read = false;  // neither skipped nor gone: a page to read
  };
  struct Folder {
    std::shared_ptr<const FolderHandle> handle;
    std::vector<Seen> entries;
    bool holdsTemporary = false;
  };
  std::vector<Folder> folders;
  try {
    for (const auto& [path, names] : byFolder) {
      std::vector<std::string> components;
      for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = path.find('/', start);
        components.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
      }
      Folder& folder = folders.emplace_back();
      folder.handle = std::make_shared<const FolderHandle>(FolderHandle::open(root_, components, /*create=*/false));
      for (const std::string_view name : names) {
        const std::optional<struct stat> info = folder.handle->status(name);
        if (isHidden(name)) {
          folder.holdsTemporary = folder.holdsTemporary || (info && name.starts_with(Files::temporaryPrefix));
          continue;
        }
        Seen seen{std::string(path) + std::string(name), std::nullopt, false};
        if (info && S_ISDIR(info->st_mode)) return std::nullopt;
        if (!info) {
          // Gone, it may have been a folder: a page or skipped file below it says so.
          const std::string below = seen.relative + "/";
          const auto page = firstAtOrAfter(below);
          const auto skipped = skippedAtOrAfter(below);
          if ((page != scanOrder_.end() && (*page)->first.starts_with(below)) ||
              (skipped != lastScan_->skipped.end() && skipped->path.starts_with(below)))
            return std::nullopt;
        }
        const auto kind = pageFileOf(seen.relative, name, info && S_ISLNK(info->st_mode));
        if (!kind) continue;
        if (info) {
          seen.skip = *kind;
          seen.read = !*kind;
        }
        folder.entries.push_back(std::move(seen));
      }
    }
  } catch (const SafeFileWriteError&) {
    return std::nullopt;
  }

  ScanPass pass;
  pass.number = ++scanCount_;
  pass.cache = &scanCache_;
  std::vector<SkippedFile> skips;
  std::size_t folderNumber = 0;
  for (const Folder& folder : folders) {
    ScanPass::Batch batch{folder.handle, folderNumber++, {}, {}, {}, 0, 0};
    for (const Seen& seen : folder.entries) {
      // What the last scan had at this path goes; what is there now comes back below.
      if (const auto found = skippedAtOrAfter(seen.relative);
          found != lastScan_->skipped.end() && found->path == seen.relative)
        lastScan_->skipped.erase(found);
      const std::string_view base = std::string_view(seen.relative).substr(0, seen.relative.size() - 3);
      if (const auto found = seen.relative.ends_with(".md") ? scanCache_.find(base) : scanCache_.end();
          found != scanCache_.end()) {
        const auto at = firstAtOrAfter(base);
        lastScan_->pages.erase(lastScan_->pages.begin() + (at - scanOrder_.begin()));
        scanOrder_.erase(at);
        eraseCached(found);
      }
      if (seen.skip) skips.push_back({seen.relative, *seen.skip});
      if (seen.read) batch.add(seen.relative);
    }
    if (batch.candidates.empty()) continue;
    batch.outcomes.resize(batch.candidates.size());
    ScanPass::Worker worker;
    pass.settle(batch, *folder.handle, 0, batch.candidates.size(), worker);
    pass.batches.push_back(std::move(batch));
  }
  takeOutcomes(pass);

  for (const CacheNode* node : pass.usable) {
    const auto at = firstAtOrAfter(node->first);
    lastScan_->pages.insert(lastScan_->pages.begin() + (at - scanOrder_.begin()), node->second.entry);
    scanOrder_.insert(at, node);
  }
  skips.insert(skips.end(), pass.result.skipped.begin(), pass.result.skipped.end());
  for (SkippedFile& skip : skips) lastScan_->skipped.insert(skippedAtOrAfter(skip.path), std::move(skip));
  // Page writes that were cut short leave their temporary files here, as the walk finds them.
  for (const Folder& folder : folders)
    if (folder.holdsTemporary) Files::removeStaleTemporariesAt(folder.handle->descriptor());
  return pass.result.pagesRead;
}

LibraryScan KnowledgeBase::scanFolder() {
  lastScan_.reset();
  watch_.restart();
  // Taken out for the length of the scan: a scan that ends by an exception may have dropped entries
  // this order points to, so only a scan that completes puts an order back.
  std::vector<const CacheNode*> previousOrder = std::exchange(scanOrder_, {});
  ScanPass pass;
  pass.number = ++scanCount_;
  pass.usable.reserve(scanCache_.size());
  pass.cache = &scanCache_;

  // The calling thread walks, then settles pages with the helpers; they settle pages from the first
  // batch handed over until none is left. Neither throws: a failure of the walk is raised after.
  const std::thread::id walker = std::this_thread::get_id();
  const std::function<void()> job = [&] {
    ScanPass::Worker worker;
    if (std::this_thread::get_id() == walker) {
      try {
        walk([&](const WalkItem& item) {
          const auto kind = pageFileOf(item.relative, item.name, item.type == DT_LNK);
          if (!kind) return true;
          if (*kind)
            pass.skip(item.relative, **kind);
          else
            pass.met(item.folder, item.folderNumber, item.relative, worker);
          return true;
        }, [&](const FolderHandle& folder, const std::string& path) { watch_.add(folder.descriptor(), path); });
        pass.handOver();
      } catch (...) {
        pass.walkFailure = std::current_exception();
      }
      pass.currentFolder.reset();
      pass.building.folder.reset();
      {
        const std::lock_guard lock(pass.mutex);
        pass.walkDone = true;
      }
      pass.changed.notify_all();
    }
    while (pass.settleNext(worker, true)) {
    }
  };
  WorkerPool::shared().run(std::max(1u, std::thread::hardware_concurrency()) - 1, job);
  if (pass.walkFailure) std::rethrow_exception(pass.walkFailure);

  takeOutcomes(pass);

  // Pages not met in this scan: deleted, renamed, turned into links or given names not allowed. Every
  // page met has its own entry, so there are none when the counts agree.
  if (scanCache_.size() != pass.usable.size()) {
    for (auto entry = scanCache_.begin(); entry != scanCache_.end();) {
      if (entry->second.lastScan != pass.number) {
        forgetLinks(*entry);
        entry = scanCache_.erase(entry);
      } else {
        ++entry;
      }
    }
    pass.cacheChanged = true;
  }

  // Unchanged entries keep last scan's order; otherwise the pages met are sorted afresh.
  if (!pass.cacheChanged && previousOrder.size() == pass.usable.size()) {
    scanOrder_ = std::move(previousOrder);
  } else {
    scanOrder_.assign(pass.usable.begin(), pass.usable.end());
    std::sort(scanOrder_.begin(), scanOrder_.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  }
  LibraryScan& result = pass.result;
  result.pages.reserve(scanOrder_.size());
  for (const auto* node : scanOrder_) result.pages.push_back(node->second.entry);
  std::sort(result.skipped.begin(), result.skipped.end(),
            [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });
  result.scannedAt = currentDate();
  lastScan_ = result;
  return std::move(result);
}

// ---- Writes ----

void KnowledgeBase::requireValidLocation(const PageID& id) {
  const std::string path = id.path();
  const std::optional<PageID> valid = PageID::validated(path);
  if (!valid || *valid != id) throw KBError::invalidPageID(path);
}

std::optional<PageVersion> KnowledgeBase::write(const Page& page, const PageID& id) {
  const std::lock_guard lock(mutex_);
  return writePage(page, id);
}

bool KnowledgeBase::isUnchanged(const PageID& id, const std::optional<Page>& reviewed) const {
  const std::lock_guard lock(mutex_);
  return storedPageEquals(id, reviewed);
}

std::optional<PageVersion> KnowledgeBase::writeIfUnchanged(const Page& page, const PageID& id,
                                                           const std::optional<Page>& reviewed) {
  const std::lock_guard lock(mutex_);
  if (!storedPageEquals(id, reviewed)) throw KBError::changedSinceReview(id.path());
  return writePage(page, id);
}

bool KnowledgeBase::storedPageEquals(const PageID& id, const std::optional<Page>& reviewed) const {
  if (!reviewed) return !pageExists(id);
  Page stored;
  try {
    stored = readPage(id);
  } catch (const KBError&) {
    return false;
  }
  return stored.title == reviewed->title && stored.tags == reviewed->tags &&
         (stored.body == reviewed->body || Text::nfc(stored.body) == Text::nfc(reviewed->body));
}

std::optional<PageVersion> KnowledgeBase::writePage(const Page& page, const PageID& id) {
  requireValidLocation(id);
  const std::vector<std::string> names = pageFileNames(id);
  Page copy = page;
  copy.updated = clock_();
  const std::string text = copy.serialized();
  // A page larger than any read accepts could never be read, kept in history or written over again.
  if (text.size() > FolderHandle::defaultMaxReadBytes) throw SafeFileWriteError::io(EFBIG);

  std::optional<PageVersion> previous;
  bool exists = false;
  try {
    exists = openFolderOf(names).status(names.back()).has_value();
  } catch (const SafeFileWriteError& error) {
    if (error.kind() == SafeFileWriteError::Case::unsafePath) throw KBError::invalidPageID(id.path());
    if (error.errorNumber() != ENOENT) throw;  // a missing folder: a new page
  }
  if (exists) previous = snapshot(id);

  try {
    SafeFileWrite::write(text, root_, names);
  } catch (const SafeFileWriteError& error) {
    if (error.kind() == SafeFileWriteError::Case::unsafePath) throw KBError::invalidPageID(id.path());
    throw;
  }
  return previous;
}

void KnowledgeBase::deletePage(const PageID& id) {
  const std::lock_guard lock(mutex_);
  removePage(id);
}

void KnowledgeBase::removePage(const PageID& id) {
  requireValidLocation(id);
  const std::vector<std::string> names = pageFileNames(id);
  const auto folder = [&] {
    try {
      FolderHandle opened = openFolderOf(names);
      if (!opened.status(names.back())) throw KBError::pageNotFound(id.path());
      return opened;
    } catch (const SafeFileWriteError& error) {
      if (error.kind() == SafeFileWriteError::Case::unsafePath) throw KBError::invalidPageID(id.path());
      if (error.errorNumber() == ENOENT) throw KBError::pageNotFound(id.path());
      throw;
    }
  }();
  snapshot(id);
  try {
    folder.removeFile(names.back());
  } catch (const SafeFileWriteError& error) {
    if (error.kind() == SafeFileWriteError::Case::unsafePath) throw KBError::invalidPageID(id.path());
    throw;
  }
}

void KnowledgeBase::revert(const PageID& id, const PageVersion& version) {
  const std::lock_guard lock(mutex_);
  writePage(readStoredVersion(version, id), id);
}

void KnowledgeBase::undo(const std::vector<AppliedChange>& changes) {
  const std::lock_guard lock(mutex_);
  for (const AppliedChange& change : changes) {
    if (change.previous) {
      writePage(readStoredVersion(*change.previous, change.pageID), change.pageID);
      continue;
    }
    // The save made the page: take it away again, unless it is gone already or cannot be addressed.
    std::vector<std::string> names;
    try {
      requireValidLocation(change.pageID);
      names = pageFileNames(change.pageID);
    } catch (const KBError&) {
      continue;
    }
    std::optional<struct stat> existing;
    try {
      existing = openFolderOf(names).status(names.back());
    } catch (const SafeFileWriteError& error) {
      if (error.kind() == SafeFileWriteError::Case::unsafePath) continue;
      if (error.errorNumber() != ENOENT) throw;
    }
    if (existing) removePage(change.pageID);
  }
}

// ---- History ----

void KnowledgeBase::setHistoryLimit(std::optional<int> limit) {
  const std::lock_guard lock(mutex_);
  historyLimit_ = limit ? std::optional<int>(std::max(*limit, 1)) : std::nullopt;
}

std::optional<int> KnowledgeBase::historyLimit() const {
  const std::lock_guard lock(mutex_);
  return historyLimit_;
}

std::optional<PageHistory> KnowledgeBase::openHistory(const PageID& id, bool create) const {
  requireValidLocation(id);
  try {
    FolderHandle folder = FolderHandle::open(
        root_, {std::string(kStoreFolder), std::string(kHistoryFolder), PageHistory::folderName(id)}, create);
    if (create) Files::removeStaleTemporariesAt(folder.descriptor());  // before versions are added
    return PageHistory(std::move(folder));
  } catch (const SafeFileWriteError& error) {
    if (error.kind() == SafeFileWriteError::Case::unsafePath) throw KBError::invalidPageID(id.path());
    if (!create && error.errorNumber() == ENOENT) return std::nullopt;
    throw;
  }
}

PageVersion KnowledgeBase::snapshot(const PageID& id) {
  const std::vector<std::string> names = pageFileNames(id);
  std::optional<std::string> text;
  try {
    text = readContained(names);
  } catch (const SafeFileWriteError& error) {
    if (error.kind() == SafeFileWriteError::Case::unsafePath) throw KBError::invalidPageID(id.path());
    throw;
  }
  if (!text) throw SafeFileWriteError::io(ENOENT);
  // A file that is not text is never overwritten or removed on the strength of a version it cannot have.
  if (!isUTF8(*text)) throw SafeFileWriteError::io(EILSEQ);

  PageHistory history = std::move(*openHistory(id, /*create=*/true));
  history.compact();
  const Date now = clock_();
  std::string stamp = history.add(*text, now);
  history.prune(historyLimit_);
  const Date date = PageHistory::dateOf(stamp).value_or(now);
  return {std::move(stamp), date};
}

std::vector<PageVersion> KnowledgeBase::history(const PageID& id) const {
  const std::lock_guard lock(mutex_);
  std::optional<PageHistory> history;
  try {
    history = openHistory(id, /*create=*/false);
  } catch (const KBError&) {
  } catch (const SafeFileWriteError&) {
  }
  if (!history) return {};
  std::vector<PageVersion> versions;
  const std::vector<PageHistory::StoredVersion> stored = history->storedVersions();
  versions.reserve(stored.size());
  for (auto version = stored.rbegin(); version != stored.rend(); ++version)
    versions.push_back({version->stamp, PageHistory::dateOf(version->stamp).value_or(Date::min())});
  return versions;
}

Page KnowledgeBase::readVersion(const PageVersion& version, const PageID& id) const {
  const std::lock_guard lock(mutex_);
  return readStoredVersion(version, id);
}

Page KnowledgeBase::readStoredVersion(const PageVersion& version, const PageID& id) const {
  requireValidLocation(id);
  if (!PageHistory::isStamp(version.id)) throw KBError::versionNotFound(version.id);
  std::optional<PageHistory> history;
  try {
    history = openHistory(id, /*create=*/false);
  } catch (const KBError&) {
    throw KBError::versionNotFound(version.id);  // a linked history folder holds no version of ours
  } catch (const SafeFileWriteError&) {
    throw KBError::versionNotFound(version.id);
  }
  if (!history) throw KBError::versionNotFound(version.id);
  const std::optional<std::string> text = history->text(version.id, history->storedVersions());
  if (!text) throw KBError::versionNotFound(version.id);
  return pageOfText(*text, id);
}

void KnowledgeBase::compactHistory(const PageID& id) {
  const std::lock_guard lock(mutex_);
  if (std::optional<PageHistory> history = openHistory(id, /*create=*/false)) history->compact();
}

int KnowledgeBase::compactAllHistory() {
  int converted = 0;
  return compactAllHistory(converted);
}

int KnowledgeBase::compactAllHistory(int& converted) {
  const std::lock_guard lock(mutex_);
  converted = 0;
  const std::vector<PageID> pages = listPages();
  // Pages go in groups whose deltas are made durable together (PageHistory::compactInto), each page's
  // copies being removed and its history pruned only after its group's commit. A group is bounded by
  // its pages' open folders and its files' descriptors.
  constexpr std::size_t kGroupPages = 64;
  struct Pending {
    PageHistory history;
    std::vector<std::string> converted;
    bool failed = false;
  };
  std::vector<Pending> group;
  group.reserve(kGroupPages);
  Files::ReplacementBatch batch;
  const auto finishGroup = [&] {
    try {
      batch.commit();
    } catch (const FileWriteError&) {
      // Nothing of a failed commit is relied on: every page keeps its copies.
      for (Pending& pending : group) {
        pending.converted.clear();
        pending.failed = true;
      }
    }
    for (Pending& pending : group) {
      try {
        pending.history.finishCompaction(batch, pending.converted);
      } catch (const SafeFileWriteError&) {
        pending.failed = true;
      }
      try {
        pending.history.prune(historyLimit_);
      } catch (const SafeFileWriteError&) {
        pending.failed = true;
      }
      if (!pending.failed) ++converted;
    }
    group.clear();
  };
  for (const PageID& id : pages) {
    std::optional<PageHistory> history;
    try {
      history = openHistory(id, /*create=*/false);
    } catch (const KBError&) {
    } catch (const SafeFileWriteError&) {
    }
    if (!history) continue;
    Pending& pending = group.emplace_back(Pending{std::move(*history), {}});
    try {
      pending.history.compactInto(batch, pending.converted);
    } catch (const SafeFileWriteError&) {
      pending.failed = true;
    }
    if (group.size() >= kGroupPages || batch.size() >= PageHistory::kBatchFiles) finishGroup();
  }
  finishGroup();
  return static_cast<int>(pages.size());
}

std::uint64_t KnowledgeBase::historySize(const PageID& id) const {
  const std::lock_guard lock(mutex_);
  try {
    if (const std::optional<PageHistory> history = openHistory(id, /*create=*/false)) return history->size();
  } catch (const KBError&) {
  } catch (const SafeFileWriteError&) {
  }
  return 0;
}

// ---- Walking ----

namespace {

template <class Visit, class Entered>
bool walkEntries(const FolderHandle& folder, std::size_t folderNumber, std::size_t& foldersOpened,
                 std::vector<FolderHandle::Entry>& entries, std::string& path, Visit& visit, Entered& entered) {
  const std::size_t prefixLength = path.size();
  bool sawTemporary = false;
  for (FolderHandle::Entry& entry : entries) {
    if (isHidden(entry.name)) {
      sawTemporary = sawTemporary || entry.name.starts_with(Files::temporaryPrefix);
      continue;
    }
    if (entry.type == DT_UNKNOWN) {
      try {
        if (const std::optional<struct stat> info = folder.status(entry.name)) entry.type = typeOfMode(info->st_mode);
      } catch (const SafeFileWriteError&) {
      }
    }
    path.resize(prefixLength);
    path += entry.name;
    if (!visit(folder, folderNumber, entry.name, path, entry.type)) return false;
    if (entry.type != DT_DIR) continue;
    // A folder that is gone, turned into a link since it was listed, or cannot be listed is left out.
    try {
      const FolderHandle child = folder.child(entry.name, /*create=*/false);
      path += '/';
      entered(child, path);
      std::vector<FolderHandle::Entry> childEntries = child.entries();
      if (!walkEntries(child, ++foldersOpened, foldersOpened, childEntries, path, visit, entered)) return false;
    } catch (const SafeFileWriteError&) {
    }
  }
  path.resize(prefixLength);
  // Page writes that were cut short leave their temporary files here.
  if (sawTemporary) Files::removeStaleTemporariesAt(folder.descriptor());
  return true;
}

}  // namespace

bool KnowledgeBase::walk(const std::function<bool(const WalkItem&)>& visit,
                         const std::function<void(const FolderHandle&, const std::string&)>& entered) const {
  try {
    const FolderHandle rootFolder = FolderHandle::openRoot(root_);
    const auto enter = [&](const FolderHandle& folder, const std::string& path) {
      if (entered) entered(folder, path);
    };
    enter(rootFolder, "");
    std::vector<FolderHandle::Entry> entries = rootFolder.entries();
    auto forward = [&](const FolderHandle& folder, std::size_t folderNumber, const std::string& name,
                       const std::string& relative, unsigned char type) {
      return visit(WalkItem{folder, folderNumber, name, relative, type});
    };
    std::string path;
    std::size_t foldersOpened = 0;
    walkEntries(rootFolder, 0, foldersOpened, entries, path, forward, enter);
    return true;
  } catch (const SafeFileWriteError&) {
    return false;
  }
}

}  // namespace sundrelane
