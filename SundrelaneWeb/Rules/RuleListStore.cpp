/*
 * Keeps each list as one JSON object, its identifier beside its rule array, and rebuilds a matcher
 * from it on demand. `compile` builds the matcher before it touches the disk, so a rejected list
 * leaves the stored one in place. A hash cannot be turned back into its identifier, so `lookUp`
 * and `identifiers` both check the identifier held in the file against the one its name stands
 * for.
 */
#include "Rules/RuleListStore.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Library/SafeFileWrite.hpp"
#include "Platform/Crypto.hpp"

namespace sundrelane::web {

namespace {

constexpr std::string_view suffix = ".rules";

std::optional<nlohmann::json> readStored(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // fails the check below.
  nlohmann::json stored = nlohmann::json::parse(text.str(), nullptr, false);
  if (!stored.is_object() || !stored.contains("identifier") || !stored["identifier"].is_string() ||
      !stored.contains("rules") || !stored["rules"].is_array())
    return std::nullopt;
  return stored;
}

}  // namespace

RuleListStore::RuleListStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string RuleListStore::fileName(std::string_view identifier) const {
  return Crypto::sha256Hex(identifier) + std::string(suffix);
}

std::shared_ptr<const RuleMatcher> RuleListStore::compile(std::string_view identifier, std::string_view json) const {
  nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
  if (list.is_discarded()) throw std::invalid_argument("not a rule list: not JSON");
  // Has to run before `list` is moved from below.
  auto matcher = std::make_shared<const RuleMatcher>(rulesOf(list));
  nlohmann::json stored = nlohmann::json::object();
  stored["identifier"] = std::string(identifier);
  stored["rules"] = std::move(list);
  // A failure here is dropped because the write that follows fails if the folder is unusable.
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  SafeFileWrite::write(stored.dump(), folder_, {fileName(identifier)});
  return matcher;
}

std::shared_ptr<const RuleMatcher> RuleListStore::lookUp(std::string_view identifier) const {
  const std::optional<nlohmann::json> stored = readStored(folder_ / fileName(identifier));
  if (!stored || (*stored)["identifier"].get<std::string>() != identifier) return nullptr;
  try {
    // Written by `compile`, which checked every filter: regular expressions are compiled on first use.
    return std::make_shared<const RuleMatcher>(rulesOf((*stored)["rules"]), false);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

std::vector<std::string> RuleListStore::identifiers() const {
  std::vector<std::string> found;
  std::error_code error;
  // A folder that cannot be opened gives an empty range, hence no identifiers.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(suffix)) continue;
    if (const auto stored = readStored(entry.path())) {
      std::string identifier = (*stored)["identifier"].get<std::string>();
      // Leaves out a renamed or copied file, which `lookUp` would not find under that identifier.
      if (fileName(identifier) == name) found.push_back(std::move(identifier));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool RuleListStore::remove(std::string_view identifier) const {
  // This overload reports a failure as false instead of throwing.
  std::error_code error;
  return std::filesystem::remove(folder_ / fileName(identifier), error);
}

}  // namespace sundrelane::web
