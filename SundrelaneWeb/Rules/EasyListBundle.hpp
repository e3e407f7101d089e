#pragma once

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

// EasyList (advertisements) and EasyPrivacy (trackers), read from a resource folder, turned into three
// rule lists: "ads" and "privacy" (the network rules of each list) and "hiding" (the element hiding of
// both). Each part has an identifier made from both lists' versions, the converter's version and a hash of
// both lists' content, so changed rules get new identifiers even when a list declares no version. Every
// call reads the files again. Any thread; blocking file work.
namespace sundrelane::web::EasyListBundle {

inline constexpr const char* identifierPrefix = "orvik-easylist-";

// Where the system's packaged copies of the lists lie.
std::filesystem::path packagedFolder();

struct Part {
  std::string identifier;
  std::string json;
  int ruleCount = 0;
  int skipped = 0;
};

// A file of the folder: in its "Resources" folder first, else at its top level; nothing when missing or
// not UTF-8.
std::optional<std::string> resource(const std::filesystem::path& folder, const std::string& name);

std::optional<std::string> easyList(const std::filesystem::path& folder = packagedFolder());
std::optional<std::string> easyPrivacy(const std::filesystem::path& folder = packagedFolder());

// The lists' attribution: "EASYLIST-NOTICE.txt" as stored, or a sentence naming the authors and licence.
std::string notice(const std::filesystem::path& folder = packagedFolder());

// The identifiers of "ads", "privacy" and "hiding", without converting anything; empty when a list is
// missing.
std::vector<std::string> identifiers(const std::filesystem::path& folder = packagedFolder());

// The three converted parts, in that order; empty when a list is missing. Expensive: run it off the GUI
// thread, once.
std::vector<Part> parts(const std::filesystem::path& folder = packagedFolder());

// The parts of the packaged lists, converted at most once per process: the first call starts the
// conversion on a thread of its own, every call shares its result.
std::shared_future<std::vector<Part>> sharedParts();

}  // namespace sundrelane::web::EasyListBundle
