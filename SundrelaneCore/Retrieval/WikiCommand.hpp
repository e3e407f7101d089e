#pragma once

#include <string>

namespace sundrelane {

// A chat message that addresses a whole Library section by its name. A value.
struct WikiCommand {
  enum class Kind {
    update,    // change the section as `instruction` says
    deletion,  // delete the section ("delete" is a C++ keyword)
  };

  Kind kind = Kind::update;
  std::string wiki;         // the section name as listed, unchanged
  std::string instruction;  // for an update: what to change, trimmed; empty for a deletion

  static WikiCommand update(std::string wiki, std::string instruction) {
    return {Kind::update, std::move(wiki), std::move(instruction)};
  }
  static WikiCommand deletion(std::string wiki) { return {Kind::deletion, std::move(wiki), {}}; }

  bool operator==(const WikiCommand&) const = default;
};

}  // namespace sundrelane
