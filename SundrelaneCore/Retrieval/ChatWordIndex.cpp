/*
 * Builds one entry of words per chat and uses fingerprints to decide which entries must be built
 * again. `stale` and `unmade` tell the caller what is missing, `made` builds an entry without
 * touching the index, and `put` stores it under the chat's id. `keptWords` and `keptEntry` write
 * and read the same JSON fields, so the two must change together.
 */
#include "Retrieval/ChatWordIndex.hpp"

#include "Palette/PaletteRanking.hpp"
#include "Platform/Json.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace sundrelane {
namespace {

// The running seed is shifted into each step, so the result depends on the order of the values as
// well as on the values. Unsigned arithmetic wraps, so overflow is harmless.
std::uint64_t mixed(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::uint64_t ChatWordIndex::fingerprint(const Conversation& chat) {
  const std::hash<std::string_view> hash;
  // Different starting seeds make a change of the incognito flag alone show up, since that flag
  // decides whether the chat is compared.
  std::uint64_t seed = chat.isIncognito.value_or(false) ? 1 : 2;
  seed = mixed(seed, hash(chat.title));
  seed = mixed(seed, chat.messages.size());
  for (const ChatMessage& message : chat.messages) seed = mixed(seed, hash(message.content));
  return seed;
}

std::string ChatWordIndex::messagesText(const Conversation& chat) {
  std::string text;
  for (const ChatMessage& message : chat.messages) {
    // The line break also keeps the last word of one message from running into the first word of
    // the next.
    if (!text.empty()) text += '\n';
    text += message.content;
  }
  return text;
}

ChatWordIndex::Entry ChatWordIndex::made(const Conversation& chat) {
  SearchText words(messagesText(chat));
  words.keepDistinctWords();
  return Entry{fingerprint(chat), ConversationRelator::chatWords(chat),
               std::make_shared<const std::string>(words.folded())};
}

TranscriptStore::Words ChatWordIndex::keptWords() {
  return {1, [](const Conversation& chat) {
            // `made` always fills `paletteWords`, which is why it can be dereferenced below.
            const Entry entry = made(chat);
            return nlohmann::json{{"fingerprint", entry.fingerprint},
                                  {"title", entry.words.title},
                                  {"words", entry.words.words},
                                  {"titleWords", entry.words.titleWords},
                                  {"compared", entry.words.compared},
                                  {"palette", *entry.paletteWords}};
          }};
}

// The document does not hold the chat's id, so it comes from the caller. The strings are placed by
// position, so their order must follow the fields of ChatWords.
ChatWordIndex::Entry ChatWordIndex::keptEntry(const nlohmann::json& document, const Uuid& id) {
  return Entry{Json::require<std::uint64_t>(document, "fingerprint"),
               ConversationRelator::ChatWords{id, Json::require<std::string>(document, "title"),
                                              Json::require<std::string>(document, "words"),
                                              Json::require<std::string>(document, "titleWords"),
                                              Json::require<bool>(document, "compared")},
               std::make_shared<const std::string>(Json::require<std::string>(document, "palette"))};
}

std::vector<std::size_t> ChatWordIndex::stale(const std::vector<Conversation>& chats,
                                              const std::vector<ChatSummary>& listed) {
  std::vector<std::size_t> positions;
  std::unordered_set<Uuid> present;
  present.reserve(chats.size() + listed.size());
  // Listed chats keep their entries, but their text is not at hand, so only those in `chats` have
  // their fingerprint checked. Leaving `listed` out drops the entries of chats not in memory.
  for (const ChatSummary& chat : listed) present.insert(chat.id);
  for (std::size_t i = 0; i < chats.size(); ++i) {
    present.insert(chats[i].id);
    const auto found = entries_.find(chats[i].id);
    if (found == entries_.end() || found->second.fingerprint != fingerprint(chats[i])) positions.push_back(i);
  }
  // Must follow the loop, as `present` is complete only then.
  std::erase_if(entries_, [&](const auto& entry) { return !present.contains(entry.first); });
  return positions;
}

// Tests presence alone; an outdated entry is not reported here.
std::vector<Uuid> ChatWordIndex::unmade(const std::vector<ChatSummary>& listed) const {
  std::vector<Uuid> out;
  for (const ChatSummary& chat : listed)
    if (!entries_.contains(chat.id)) out.push_back(chat.id);
  return out;
}

// `paletteWords` may be null through this overload, so readers of an entry must allow for that.
void ChatWordIndex::put(std::uint64_t fingerprint, ConversationRelator::ChatWords words,
                        std::shared_ptr<const std::string> paletteWords) {
  put(Entry{fingerprint, std::move(words), std::move(paletteWords)});
}

void ChatWordIndex::put(Entry entry) {
  // Copied first, because the key would otherwise refer into the entry being moved from.
  const Uuid id = entry.words.id;
  entries_.insert_or_assign(id, std::move(entry));
}

// The pointer survives the adding of other chats, as unordered_map does not move its elements, but
// it dangles once `stale` drops the entry.
const ChatWordIndex::Entry* ChatWordIndex::entry(const Uuid& id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace sundrelane
