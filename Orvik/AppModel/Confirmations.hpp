#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Uuid.hpp"

namespace orvik {

// A conversation awaiting delete confirmation. `title` is empty for a locked chat, known only by its
// header; `isLocked` words the dialog's warning.
struct ChatDeletion {
  sundrelane::Uuid id;
  std::string title;
  bool isLocked = false;

  bool operator==(const ChatDeletion&) const = default;
};

// A Library section awaiting delete confirmation. Identity: the section.
struct WikiDeletion {
  sundrelane::Uuid workspaceID;
  std::string name;
  std::string folderPath;     // shown in the dialog
  std::int64_t pageCount = 0; // Markdown page files in the folder
  bool holdsObsidian = false;  // the folder holds Obsidian's ".obsidian" settings, which go with it

  bool operator==(const WikiDeletion&) const = default;
};

// The reasoning kept with one answer.
struct Thought {
  std::string text;
  std::int64_t seconds = 0;  // thinking time shown with the answer

  bool operator==(const Thought&) const = default;
};

}  // namespace orvik
