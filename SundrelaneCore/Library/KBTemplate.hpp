#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// A starter layout for a Library section: the folders it begins with, and the identifier the section
// keeps in its marker file ".sundrelane/template" (the identifier's UTF-8 bytes, no line end).
// Fixed data; any thread.
struct KBTemplate {
  struct Folder {
    std::string name;     // a folder directly under the section folder; a valid page-location component
    std::string purpose;  // one-line hint of what the folder holds

    bool operator==(const Folder&) const = default;
  };

  std::string id;           // "personal", "research" or "business"
  std::string displayName;  // shown to the user
  std::string summary;      // one line shown to the user
  std::vector<Folder> folders;

  // Constants of this library, built before main: not for use in another static initialiser.
  static const KBTemplate personal;
  static const KBTemplate research;
  static const KBTemplate business;

  // [personal, research, business]: the order in which they are offered.
  static const std::vector<KBTemplate> all;

  // The template whose `id` is exactly `id` (case and white space count); nothing for any other text.
  static std::optional<KBTemplate> named(std::string_view id);

  bool operator==(const KBTemplate&) const = default;
};

}  // namespace sundrelane
