#include "Notes/PlainNoteFolder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "Library/KBError.hpp"
#include "Library/PageID.hpp"
#include "Library/SafeFileWrite.hpp"
#include "Notes/NoteError.hpp"
#include "Platform/Crypto.hpp"
#include "Platform/Files.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameCharacters = 80;
constexpr std::size_t kSlugCharacters = 60;
constexpr std::size_t kIdCharacters = 6;

// What is at `name` in the folder: nothing, the text, or something that cannot be read as a note file
// (a link, a folder, a file too large or unreadable).
struct OnDisk {
  enum class State { missing, text, unreadable } state = State::missing;
  std::string text;
};

OnDisk lookAt(const fs::path& root, const std::string& name) {
  // A folder that cannot be opened holds nothing to protect here; the write itself then reports why.
  const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return {};
  OnDisk found;
  try {
    std::optional<std::string> text = Files::readFileAt(folder, name, PlainNoteFolder::maxFileBytes);
    if (text) found = {OnDisk::State::text, std::move(*text)};
  } catch (const FileReadError&) {
    found.state = OnDisk::State::unreadable;
  }
  ::close(folder);
  return found;
}

void moveToUserTrash(const fs::path& item) {
  try {
    Files::moveToTrash(item, currentDate());
  } catch (const FileWriteError&) {
    // The file stays in the folder; nothing is lost.
  }
}

fs::path standardForm(const fs::path& root) {
  fs::path normal = root.lexically_normal();
  if (normal.has_parent_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

}  // namespace

PlainNoteFolder::PlainNoteFolder(const fs::path& root, MoveToTrash moveToTrash)
    : root_(standardForm(root)),
      moveToTrash_(moveToTrash ? std::move(moveToTrash) : MoveToTrash(&moveToUserTrash)),
      seen_(std::make_shared<Seen>()) {}

bool PlainNoteFolder::acceptsName(std::string_view name) {
  return name.ends_with(".md") && name.find('/') == std::string_view::npos && !name.starts_with(".") &&
         Text::characterCount(name) <= kMaxNameCharacters;
}

std::string PlainNoteFolder::fileName(const Note& note) {
  std::string slug = Text::prefixCharacters(PageID::slugify(note.title()), kSlugCharacters);
  if (slug.empty()) slug = "note";
  return slug + "-" + Text::lowercased(note.id.string().substr(0, kIdCharacters)) + ".md";
}

void PlainNoteFolder::write(const Note& note, const std::string& name) const {
  if (!acceptsName(name)) throw KBError::invalidPageID(name);
  std::lock_guard lock(seen_->mutex);
  const auto known = seen_->digests.find(name);
  const OnDisk onDisk = lookAt(root_, name);
  if (onDisk.state != OnDisk::State::missing) {
    if (known == seen_->digests.end()) throw NoteError::fileNotLoaded(name);
    if (onDisk.state == OnDisk::State::unreadable || Crypto::sha256Hex(onDisk.text) != known->second)
      throw NoteError::fileChangedOnDisk(name);
  }
  // Once per folder value: leftovers appear only when a writer dies, and this is a folder the user may
  // sync, so they must not pile up there.
  if (!seen_->temporariesRemoved) {
    Files::removeStaleTemporaries(root_);
    seen_->temporariesRemoved = true;
  }
  SafeFileWrite::write(note.body, root_, {name});
  seen_->digests[name] = Crypto::sha256Hex(note.body);
}

std::optional<std::string> PlainNoteFolder::read(const std::string& name) const {
  if (!acceptsName(name)) return std::nullopt;
  std::lock_guard lock(seen_->mutex);
  OnDisk onDisk = lookAt(root_, name);
  if (onDisk.state != OnDisk::State::text || !Text::isValidUTF8(onDisk.text)) return std::nullopt;
  seen_->digests[name] = Crypto::sha256Hex(onDisk.text);
  return std::move(onDisk.text);
}

void PlainNoteFolder::trash(const std::string& name) const noexcept {
  if (!acceptsName(name)) return;
  try {
    {
      std::lock_guard lock(seen_->mutex);
      seen_->digests.erase(name);
    }
    moveToTrash_(root_ / name);
  } catch (...) {
    // Throwing a file away never fails its caller; the file stays.
  }
}

}  // namespace sundrelane
