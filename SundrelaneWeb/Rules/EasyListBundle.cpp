/*
 * Reads the two filter lists from a folder and hands them to the converter, which makes three rule
 * lists. identifiers() and parts() build their names with the same helpers, so for unchanged files
 * they agree, and a caller can compare identifiers before paying for a conversion. Both lists are
 * needed: with either one missing the answer is empty, not partial. sharedParts() keeps a single
 * conversion of the packaged folder for the whole process.
 */
#include "Rules/EasyListBundle.hpp"

#include <fstream>
#include <sstream>

#include "Platform/Crypto.hpp"
#include "Rules/FilterListConverter.hpp"

namespace sundrelane::web::EasyListBundle {

namespace {

// The order must match the results array in parts(), which pairs names and rules by index.
constexpr const char* partNames[] = {"ads", "privacy", "hiding"};

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 0xE2 starts three bytes. A stray
    // continuation byte gives 0 and fails, as does a sequence cut off by the end of the text.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

// Both lists' versions and the converter's, then a hash of both texts: the identifiers change when any
// rule does, not only when a list's header says so.
std::string versionString(const std::string& list, const std::string& privacy) {
  // The length in front marks where the first list ends: "ab" with "c" hashes "2:abc", "a" with
  // "bc" hashes "1:abc".
  const std::string hash = Crypto::sha256Hex(std::to_string(list.size()) + ":" + list + privacy).substr(0, 16);
  return FilterListConverter::version(list) + "-" + FilterListConverter::version(privacy) + "-c" +
         std::to_string(FilterListConverter::converterVersion) + "-" + hash;
}

std::vector<std::string> identifiersFor(const std::string& version) {
  std::vector<std::string> ids;
  for (const char* name : partNames) ids.push_back(std::string(identifierPrefix) + name + "-" + version);
  return ids;
}

}  // namespace

std::filesystem::path packagedFolder() {
  return "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist";
}

std::optional<std::string> resource(const std::filesystem::path& folder, const std::string& name) {
  // The first file that exists decides. If the one in "Resources" cannot be opened or is not
  // UTF-8, the top-level one is not tried.
  for (const std::filesystem::path& path : {folder / "Resources" / name, folder / name}) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file comes back as empty text, not as
    // missing.
    if (!in.good() && !in.eof()) return std::nullopt;
    std::string read = text.str();
    if (!isUtf8(read)) return std::nullopt;
    return read;
  }
  return std::nullopt;
}

std::optional<std::string> easyList(const std::filesystem::path& folder) { return resource(folder, "easylist.txt"); }

std::optional<std::string> easyPrivacy(const std::filesystem::path& folder) {
  return resource(folder, "easyprivacy.txt");
}

std::string notice(const std::filesystem::path& folder) {
  if (auto text = resource(folder, "EASYLIST-NOTICE.txt")) return *text;
  return "EasyList and EasyPrivacy by The EasyList authors (https://easylist.to/), CC BY-SA 3.0.";
}

std::vector<std::string> identifiers(const std::filesystem::path& folder) {
  const auto list = easyList(folder);
  if (!list) return {};
  const auto privacy = easyPrivacy(folder);
  if (!privacy) return {};
  return identifiersFor(versionString(*list, *privacy));
}

std::vector<Part> parts(const std::filesystem::path& folder) {
  const auto list = easyList(folder);
  if (!list) return {};
  const auto privacy = easyPrivacy(folder);
  if (!privacy) return {};
  const std::vector<std::string> ids = identifiersFor(versionString(*list, *privacy));
  // Same order as partNames. The hiding rules take both lists together, so an exception in one
  // reaches the generic selectors of the other, with at most 400 selectors to a rule.
  const FilterListConverter::Result results[] = {
      FilterListConverter::networkRules(*list), FilterListConverter::networkRules(*privacy),
      FilterListConverter::hidingRules({*list, *privacy}, 400)};
  std::vector<Part> made;
  for (std::size_t i = 0; i < 3; ++i)
    made.push_back({ids[i], FilterListConverter::json(results[i].rules), static_cast<int>(results[i].rules.size()),
                    results[i].skipped});
  return made;
}

std::shared_future<std::vector<Part>> sharedParts() {
  // A static is initialised once even when several threads arrive together. An empty result from
  // missing lists is kept too, and an exception in the conversion reappears in each get(). When
  // the process exits, destroying the last copy of the future waits for a conversion still
  // running.
  static const std::shared_future<std::vector<Part>> conversion =
      std::async(std::launch::async, [] { return parts(); }).share();
  return conversion;
}

}  // namespace sundrelane::web::EasyListBundle
