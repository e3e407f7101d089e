#include "Library/KnowledgeBase.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>

#include "Library/FolderHandle.hpp"
#include "Library/KBError.hpp"
#include "Library/PageHistory.hpp"
#include "Library/SafeFileWrite.hpp"
#include "Library/WikiLinks.hpp"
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

Page KnowledgeBase::pageOfText(std::string_view text, const PageID& id, std::optional<FileTime> fileTime) {
  const std::string fallbackTitle = Page::headingTitle(text).value_or(id.slug());
  Page page = Page::parse(text, fallbackTitle);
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
  if (!lastScanHolds()) scanFolder();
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
  for (const std::string& slug : node.second.links) {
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
  for (const std::string& slug : node.second.links) {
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

// A scan gathers the page files the walk meets and settles them in batches (see settle). Checking an
// unchanged page costs one attribute read, which dominates a rescan, and reading a page dominates a
// cold scan; a large batch spreads both over the cores, then decides every page in the order the walk
// met it, as a single thread would.
struct KnowledgeBase::ScanPass {
  // A page file waiting to be settled.
  struct Candidate {
    const FolderHandle* folder;  // one of `folders`, or the walk's own when none could be kept
    std::size_t pathStart;       // of its relative path in `paths`, which ends in ".md" and a NUL
    std::size_t pathLength;      // without the NUL
    std::size_t nameStart;       // of its file name within that path
  };

  // What the attributes say of a candidate's cache entry.
  enum class Freshness : unsigned char { unchanged, link, changed };  // changed: also "not cached"
  struct Check {
    CacheNode* cached = nullptr;
    Freshness freshness = Freshness::changed;
  };

  // The walk's folders are closed as it leaves them, so a batch keeps its own descriptors; this many at
  // most, leaving plenty to the rest of the program.
  static constexpr std::size_t maxHeldFolders = 64;

  std::uint64_t number = 0;
  LibraryScan result;
  std::vector<CacheNode*> usable;  // cache nodes of the pages met, in the order settled
  bool cacheChanged = false;       // an entry was added or dropped

  std::deque<FolderHandle> folders;
  std::size_t lastFolderNumber = 0;  // the walk's number of folders.back()
  std::string paths;
  std::vector<Candidate> candidates;

  std::string_view relative(const Candidate& candidate) const noexcept {
    return std::string_view(paths).substr(candidate.pathStart, candidate.pathLength);
  }
  void skip(std::string_view path, SkippedFile::Reason reason) {
    result.skipped.push_back({std::string(path), reason});
  }
  void add(const FolderHandle* folder, const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    candidates.push_back({folder, paths.size(), relative.size(), slash == std::string::npos ? 0 : slash + 1});
    paths += relative;
    paths += '\0';
  }
  void clear() noexcept {
    folders.clear();
    paths.clear();
    candidates.clear();
  }
};

namespace {

// How a kind of work is spread over threads.
struct Spread {
  std::size_t parallelFrom;  // below this count, starting threads costs about what they save
  unsigned maxThreads;       // this thread included; never more than the cores
  std::size_t chunk;         // items taken at a time
};

// A page costs one attribute read when checked and a whole read and parse when read: every core takes
// part in either once there are enough pages to pay for the threads.
constexpr Spread kCheckSpread{256, 64, 128};
constexpr Spread kReadSpread{32, 64, 16};
// Finding a page's links costs a fraction of reading it.
constexpr Spread kLinkSpread{128, 64, 64};

// A thread's own descriptor of the folder it works in. Calls through one descriptor from several
// threads contend for its reference count, which costs more than the call itself; so each thread opens
// the folders it meets anew, keeping the last one. Falls back to the shared handle when no descriptor can
// be spared.
class ThreadFolder {
 public:
  const FolderHandle& of(const FolderHandle* shared) {
    if (shared != shared_) {
      shared_ = shared;
      own_.reset();
      try {
        own_.emplace(shared->reopened());
      } catch (const SafeFileWriteError&) {
      }
    }
    return own_ ? *own_ : *shared;
  }

 private:
  const FolderHandle* shared_ = nullptr;
  std::optional<FolderHandle> own_;
};

// Runs work(begin, end, state) over [0, count) in chunks that this thread and the pool's helpers take in
// turn, so that uneven items still spread evenly; all on this thread for a small count or when no thread
// can be had. Each thread passes its own State, made for the call. Returns when every chunk is done.
// `work` must not throw.
template <class State, class Work>
void splitAcrossThreads(WorkerPool& pool, std::size_t count, const Spread& spread, const Work& work) {
  const unsigned threads =
      count >= spread.parallelFrom ? std::clamp(std::thread::hardware_concurrency(), 1u, spread.maxThreads) : 1;
  std::atomic<std::size_t> next = 0;
  const std::function<void()> run = [&] {
    State state;
    for (std::size_t begin; (begin = next.fetch_add(spread.chunk)) < count;)
      work(begin, std::min(begin + spread.chunk, count), state);
  };
  const std::size_t chunks = (count + spread.chunk - 1) / spread.chunk;
  pool.run(static_cast<unsigned>(std::min<std::size_t>(threads, chunks)) - (chunks > 0 ? 1 : 0), run);
}

}  // namespace

// A scan reads no page's links until the index is first wanted (most scans are never asked for
// backlinks, and finding links costs about what reading the page does): they are found here for every
// cached page at once, spread over the cores, and by each scan after for the pages it reads.
void KnowledgeBase::indexLinks() {
  std::vector<CacheNode*> nodes;
  nodes.reserve(scanCache_.size());
  for (CacheNode& node : scanCache_) nodes.push_back(&node);
  std::vector<std::exception_ptr> failures(nodes.size());
  struct NoState {};
  splitAcrossThreads<NoState>(WorkerPool::shared(), nodes.size(), kLinkSpread,
                              [&](std::size_t begin, std::size_t end, NoState&) {
                                for (std::size_t index = begin; index < end; ++index) try {
                                    CachedEntry& cached = nodes[index]->second;
                                    cached.links = WikiLinks::targets(cached.entry->body);
                                  } catch (...) {
                                    failures[index] = std::current_exception();
                                  }
                              });
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  linkedFrom_.clear();
  linksIndexed_ = true;
  linkedFrom_.reserve(scanCache_.size());  // most pages are linked to, so about a slug a page
  for (const CacheNode& node : scanCache_) learnLinks(node);
}

LibraryScan KnowledgeBase::scan() {
  const std::lock_guard lock(mutex_);
  if (lastScanHolds()) {
    LibraryScan result = *lastScan_;
    result.pagesRead = 0;
    result.scannedAt = currentDate();
    return result;
  }
  return scanFolder();
}

// The kernel tells what changed in the section's folders since the last scan. Nothing: that scan is still
// the answer, and no file is looked at. Changed pages lose their cache entries, so they are read again even
// when their modification time was put back.
bool KnowledgeBase::lastScanHolds() {
  if (!lastScan_) return false;
  const std::optional<std::vector<std::string>> changed = watch_.changes();
  if (changed && changed->empty()) return true;
  if (changed)
    for (const std::string& path : *changed) {
      if (!path.ends_with(".md")) continue;
      if (const auto found = scanCache_.find(std::string_view(path).substr(0, path.size() - 3)); found != scanCache_.end()) {
        eraseCached(found);
        scanOrder_.clear();  // it may point at the entry gone
      }
    }
  return false;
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
  walk([&](const WalkItem& item) {
    const std::string_view extension = extensionOf(item.name);
    if (!isMarkdownInAnyCase(extension)) return true;
    const std::string_view base =
        std::string_view(item.relative).substr(0, item.relative.size() - extension.size() - 1);
    if (item.type == DT_LNK) {
      pass.skip(item.relative, SkippedFile::Reason::symbolicLink);
      return true;
    }
    if (extension != "md" || !PageID::isValidPath(base)) {
      pass.skip(item.relative, SkippedFile::Reason::nameNotAllowed);
      return true;
    }

    if (pass.folders.empty() || pass.lastFolderNumber != item.folderNumber) {
      if (pass.folders.size() == ScanPass::maxHeldFolders) settle(pass);
      try {
        pass.folders.push_back(item.folder.duplicate());
        pass.lastFolderNumber = item.folderNumber;
      } catch (const SafeFileWriteError&) {
        // No descriptor to spare: this page is settled at once, through the walk's own folder.
        settle(pass);
        pass.add(&item.folder, item.relative);
        settle(pass);
        return true;
      }
    }
    pass.add(&pass.folders.back(), item.relative);
    return true;
  }, [&](const FolderHandle& folder, const std::string& path) { watch_.add(folder.descriptor(), path); });
  settle(pass);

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

void KnowledgeBase::settle(ScanPass& pass) {
  using Freshness = ScanPass::Freshness;
  // A known page is served from the cache when its modification time is the cached one. The time is read
  // without opening the file; a time that cannot be read counts as the distant past. The cache is only
  // read here, so the checks may run at once.
  std::vector<ScanPass::Check> checks(pass.candidates.size());
  splitAcrossThreads<ThreadFolder>(WorkerPool::shared(), checks.size(), kCheckSpread, [&](std::size_t begin, std::size_t end,
                                                                   ThreadFolder& folder) {
    for (std::size_t index = begin; index < end; ++index) {
      const ScanPass::Candidate& candidate = pass.candidates[index];
      const std::string_view relative = pass.relative(candidate);
      const auto cached = scanCache_.find(relative.substr(0, relative.size() - 3));
      if (cached == scanCache_.end()) continue;
      ScanPass::Check& check = checks[index];
      check.cached = &*cached;
      std::optional<FileTime> modified;
      try {
        if (const std::optional<struct stat> info =
                folder.of(candidate.folder).status(relative.substr(candidate.nameStart))) {
          if (S_ISLNK(info->st_mode)) {
            check.freshness = Freshness::link;
            continue;
          }
          modified = modificationDate(*info);
        }
      } catch (const std::exception&) {
      }
      if (cached->second.modified == modified.value_or(FileTime::min())) check.freshness = Freshness::unchanged;
    }
  });

  // Every page the cache cannot serve is read and parsed, on all cores; what each gives is then taken in
  // the order the walk met the pages, so the result is the one a single thread gives. A failure other
  // than a file's (std::bad_alloc) is raised where that thread would have met it.
  struct Reading {
    std::shared_ptr<const PageSearchEntry> entry;  // nothing when the page cannot be used
    std::vector<std::string> links;                // the slugs its body links to, when the index is kept
    FileTime modified = FileTime::min();           // of the file that was read
    bool turnedLink = false;                       // a link since the listing
    std::exception_ptr failure;
  };
  std::vector<std::size_t> toRead;
  for (std::size_t index = 0; index < checks.size(); ++index)
    if (checks[index].freshness == Freshness::changed) toRead.push_back(index);
  std::vector<Reading> readings(toRead.size());
  const bool keepLinks = linksIndexed_;
  // Each thread reads into one buffer of its own, and a page copies out only its body, at its size: a
  // buffer per file cost more in fresh heap (page faults, growing the threads' arenas) than that copy.
  struct ReadState {
    ThreadFolder folder;
    std::string bytes;
  };
  splitAcrossThreads<ReadState>(WorkerPool::shared(), toRead.size(), kReadSpread, [&](std::size_t begin, std::size_t end,
                                                                 ReadState& state) {
    for (std::size_t k = begin; k < end; ++k) {
      Reading& reading = readings[k];
      try {
        const ScanPass::Candidate& candidate = pass.candidates[toRead[k]];
        const std::string_view relative = pass.relative(candidate);
        PageID id = *PageID::validated(relative.substr(0, relative.size() - 3));
        struct stat attributes {};
        std::optional<Page> page;
        try {
          const FolderHandle& folder = state.folder.of(candidate.folder);
          if (folder.readFile(relative.substr(candidate.nameStart), state.bytes, &attributes) && isUTF8(state.bytes))
            page = pageOfText(state.bytes, id, modificationDate(attributes));
        } catch (const SafeFileWriteError& error) {
          reading.turnedLink = error.kind() == SafeFileWriteError::Case::unsafePath;
        }
        if (!page) continue;
        reading.modified = modificationDate(attributes).value_or(FileTime::min());
        if (keepLinks) reading.links = WikiLinks::targets(page->body);
        reading.entry = std::make_shared<const PageSearchEntry>(
            PageSearchEntry{{std::move(id), std::move(page->title), page->updated}, std::move(page->tags),
                            std::move(page->body)});
      } catch (...) {
        reading.failure = std::current_exception();
      }
    }
  });

  std::size_t nextReading = 0;
  for (std::size_t index = 0; index < checks.size(); ++index) {
    const ScanPass::Candidate& candidate = pass.candidates[index];
    const ScanPass::Check& check = checks[index];
    const std::string_view relative = pass.relative(candidate);
    if (check.freshness == Freshness::unchanged) {
      check.cached->second.lastScan = pass.number;
      pass.usable.push_back(check.cached);
      continue;
    }
    if (check.freshness == Freshness::link) {
      pass.skip(relative, SkippedFile::Reason::symbolicLink);
      continue;
    }

    Reading& reading = readings[nextReading++];
    if (reading.failure) std::rethrow_exception(reading.failure);
    if (reading.turnedLink) {
      pass.skip(relative, SkippedFile::Reason::symbolicLink);
      continue;
    }
    const std::string_view base = relative.substr(0, relative.size() - 3);
    if (!reading.entry) {
      if (check.cached != nullptr) {
        eraseCached(scanCache_.find(base));
        pass.cacheChanged = true;
      }
      pass.skip(relative, SkippedFile::Reason::unreadable);
      continue;
    }
    ++pass.result.pagesRead;
    CachedEntry fresh{reading.modified, std::move(reading.entry), pass.number, std::move(reading.links)};
    CacheNode* node = check.cached;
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
  pass.clear();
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
