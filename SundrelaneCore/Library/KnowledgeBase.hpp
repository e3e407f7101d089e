#pragma once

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
#include <vector>

#include "Library/KBTemplate.hpp"
#include "Library/LibraryScan.hpp"
#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Library/PageSummary.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

class FolderHandle;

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
// Thread rule: any thread. Each instance runs its operations one at a time (one mutex; callers wait);
// different sections run independently. Nothing guards the folder against other programs.
class KnowledgeBase {
 public:
  // Opens `root` as a section: makes the folder (and missing parents) and ".sundrelane/history" below
  // it. With a starter template it also makes the template's folders, in order (an existing folder or
  // link of that name is left as it is), and records the template's id in ".sundrelane/template" unless
  // something already has that name, so the first template applied to a folder stays recorded.
  // The root is made absolute and lexically normalised ("." and ".." removed).
  // Throws FileWriteError (makeFolder for a folder, write for the marker); what was made stays. A
  // ".sundrelane" or "history" that is a link or no folder is refused (makeFolder with ELOOP), and so is
  // a starter folder's name taken by a file (makeFolder with ENOTDIR).
  explicit KnowledgeBase(const std::filesystem::path& root,
                         const std::optional<KBTemplate>& starterTemplate = std::nullopt);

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

  // The page stored under `id`; a file without front matter takes its slug as title.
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
  std::vector<PageID> backlinks(const PageID& target) const;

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
  LibraryScan scan();

 private:
  struct CachedEntry {
    Date modified;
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

  Page readPage(const PageID& id) const;
  std::vector<PageID> listPages() const;

  // Walks the section folder depth-first, parents before their contents, skipping hidden names and never
  // entering links. `visit` returns false to stop the walk. Returns false when the walk cannot start.
  bool walk(const std::function<bool(const WalkItem&)>& visit) const;

  std::filesystem::path root_;
  // The scan cache, keyed by each location's path (one path names one location), so that an unchanged
  // page is found without building its location.
  std::unordered_map<std::string, CachedEntry, PathHash, std::equal_to<>> scanCache_;
  std::uint64_t scanCount_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace sundrelane
