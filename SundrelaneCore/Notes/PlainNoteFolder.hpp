#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Notes/Note.hpp"

namespace sundrelane {

// The folder the user chose for plain-file notes: one UTF-8 Markdown file per note, holding exactly the
// note's text, which any other app may read, edit or synchronise.
//
// The folder never writes over text it has not seen: a write goes ahead only when no file of that name is
// there, or when the file holds exactly what this folder last read from it or wrote to it. A file that was
// never read (a note file of another install, a folder chosen again) or that another app changed since is
// kept, and the write fails with NoteError, so no edit made elsewhere is lost to a stale body. What was
// seen is shared by the copies of one folder value; a new value for the same folder starts knowing nothing.
// The check and the write are two steps, so a change made by another app in between can still be
// replaced; the window is as short as reading one note.
//
// Any thread; the operations lock the shared record of what was seen.
class PlainNoteFolder {
 public:
  // How a note's file is thrown away; called from any thread. The default moves it to the user's trash and
  // ignores any failure (the file then stays in the folder).
  using MoveToTrash = std::function<void(const std::filesystem::path&)>;

  // The largest note file that is read; a larger file reads as missing and is never overwritten.
  static constexpr std::size_t maxFileBytes = std::size_t{32} << 20;

  // `root` in its standard form (redundant parts and a trailing "/" removed); touches no file.
  explicit PlainNoteFolder(const std::filesystem::path& root, MoveToTrash moveToTrash = {});

  const std::filesystem::path& root() const noexcept { return root_; }

  // Whether the folder takes `name`: it ends with ".md" (lower case), holds no "/", does not begin with
  // "." and has at most 80 characters.
  static bool acceptsName(std::string_view name);

  // The name a note's file gets when it becomes a plain-file note: the Library slug of its title cut to 60
  // characters ("note" when empty), "-", the first six hexadecimal digits of its id in lower case, ".md".
  // At most 70 characters, always accepted.
  static std::string fileName(const Note& note);

  // Writes the note's body as the file `name` directly inside the root through the Library's safe writer
  // (no link followed, the old file replaced in one step). The first write of a folder value first
  // removes the hidden temporary files that writes cut short (a crash, a kill) left in the folder
  // (Files::removeStaleTemporaries: only our own, only those no writer holds), as the other stores do.
  // Throws KBError(invalidPageID) carrying `name` for a name the folder does not take, writing nothing;
  // NoteError(fileNotLoaded) or NoteError(fileChangedOnDisk) when a file of that name is there whose text
  // this folder never saw or that changed since (see above), writing nothing; SafeFileWriteError from the
  // write.
  void write(const Note& note, const std::string& name) const;

  // The text of the file `name`, or nothing when the name is not taken, the item is a symbolic link, or the
  // file is missing, unreadable, larger than maxFileBytes or not valid UTF-8. Never throws but
  // std::bad_alloc.
  std::optional<std::string> read(const std::string& name) const;

  // Throws the file `name` away through `moveToTrash`; a name the folder does not take calls nothing.
  // Never fails.
  void trash(const std::string& name) const noexcept;

 private:
  // The SHA-256 of the text last read from or written to each file, by name.
  struct Seen {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> digests;
    bool temporariesRemoved = false;  // see write()
  };

  std::filesystem::path root_;
  MoveToTrash moveToTrash_;
  std::shared_ptr<Seen> seen_;
};

}  // namespace sundrelane
