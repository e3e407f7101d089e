#include "Library/SaveJournal.hpp"

#include "Platform/Crypto.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

constexpr int kVersion = 1;

}  // namespace

SaveJournal::Entry SaveJournal::entry(const PageID& id, const std::optional<Page>& before, const Page& after) {
  // A body is read back with a final line feed that it may not have had.
  return {id, before ? std::optional(fingerprint(*before)) : std::nullopt,
          fingerprint(Page::parse(after.serialized(), id.slug()))};
}

std::string SaveJournal::fingerprint(const Page& page) {
  // As a JSON array, so no title, tag or body can run into the next one.
  return Crypto::sha256Hex(Json::dump(nlohmann::json::array({page.title, page.tags, Text::nfc(page.body)})));
}

std::string SaveJournal::encoded() const {
  nlohmann::json pages = nlohmann::json::array();
  for (const Entry& entry : entries) {
    nlohmann::json page = {{"page", entry.pageID}, {"after", entry.after}};
    Json::putOptional(page, "before", entry.before);
    pages.push_back(std::move(page));
  }
  nlohmann::json document = {
      {"version", kVersion}, {"save", save}, {"sections", sections}, {"started", started}, {"pages", std::move(pages)}};
  // Written only when set, as journals from before the mark existed have none.
  if (ended) document["ended"] = true;
  return Json::dump(document);
}

SaveJournal SaveJournal::decoded(std::string_view text) {
  const std::optional<nlohmann::json> document = Json::parse(text);
  if (!document) throw JsonError(JsonError::Case::malformedText, "");
  if (Json::require<int>(*document, "version") != kVersion) throw JsonError(JsonError::Case::badValue, "version");
  SaveJournal journal;
  journal.save = Json::require<Uuid>(*document, "save");
  journal.sections = Json::require<std::vector<Uuid>>(*document, "sections");
  journal.started = Json::require<Date>(*document, "started");
  journal.ended = Json::optional<bool>(*document, "ended").value_or(false);
  const auto pages = Json::require<std::vector<nlohmann::json>>(*document, "pages");
  for (std::size_t index = 0; index < pages.size(); ++index) {
    try {
      journal.entries.push_back({Json::require<PageID>(pages[index], "page"),
                                 Json::optional<std::string>(pages[index], "before"),
                                 Json::require<std::string>(pages[index], "after")});
    } catch (const JsonError& error) {
      throw error.under("pages[" + std::to_string(index) + "]");
    }
  }
  return journal;
}

}  // namespace sundrelane
