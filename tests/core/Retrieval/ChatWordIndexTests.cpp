/*
 * Checks that relating chats through ready-made word entries gives the same answers as working
 * from the chats themselves, and that the words a TranscriptStore keeps on disk match those made
 * from the chat it loads. Chats are generated from a small vocabulary, changed in stages and
 * compared again after each stage. Every generator has a fixed seed and is passed along by
 * reference, so a run repeats exactly, but adding or moving one draw changes all the data after
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Records/LockRecord.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptStore.hpp"
#include "Retrieval/ChatWordIndex.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "RetrievalTestSupport.hpp"
#include "support/TempDir.hpp"

namespace chat_word_index_tests {

using namespace sundrelane;
using namespace orvik::test::retrieval;

namespace {

// Few words, so that chats share many; stop words, short words, case, punctuation and two spellings of
// one accented word, so that every rule of word-breaking is met.
const std::vector<std::string> kVocabulary = {
    "orchard", "Pruning", "LADDER", "apple", "cider", "harvest", "the", "about", "cat", "café", "cafe\u0301",
    "sourdough", "starter", "feeding", "schedule", "2024", "x-ray", "naïve", "über", "straße", "日本語のテキスト", "--"};

// Zero words gives an empty string, which callers use for untitled chats. The pick range includes
// both ends, hence the size less one.
std::string sentence(std::mt19937& random, int words) {
  std::uniform_int_distribution<std::size_t> pick(0, kVocabulary.size() - 1);
  std::string text;
  for (int i = 0; i < words; ++i) text.append(i ? (random() % 5 ? " " : ", ") : "").append(kVocabulary[pick(random)]);
  return text;
}

Conversation generated(std::mt19937& random) {
  std::vector<ChatMessage> messages;
  const int count = static_cast<int>(random() % 10);  // some past the six compared, some none
  for (int i = 0; i < count; ++i) messages.push_back(user(sentence(random, 1 + static_cast<int>(random() % 6))));
  Conversation chat = conversationOf(std::move(messages), sentence(random, static_cast<int>(random() % 3)));
  // About one chat in seven gets the flag, set to either true or false, so unset, false and true
  // all occur.
  if (random() % 7 == 0) chat.isIncognito = random() % 2 == 0;
  return chat;
}

// Only the positions that stale reports are worked out again, so a change it fails to notice
// leaves an old entry behind for expectSameAnswers to catch.
void bringUp(ChatWordIndex& index, const std::vector<Conversation>& chats) {
  for (const std::size_t i : index.stale(chats))
    index.put(ChatWordIndex::fingerprint(chats[i]), ConversationRelator::chatWords(chats[i]));
}

// The index's answers equal the slow way's for many texts, limits and an excluded chat.
void expectSameAnswers(const ChatWordIndex& index, const std::vector<Conversation>& chats, std::mt19937& random) {
  // These pointers reach into chats, so they are gathered afresh on each call; growing or erasing
  // from the vector would leave them dangling.
  std::vector<const Conversation*> among;
  for (const Conversation& chat : chats) among.push_back(&chat);
  const auto words = index.entries(among);
  // A failed ASSERT returns from this helper only, which keeps the dereference below from running,
  // but the calling test carries on.
  ASSERT_TRUE(words.has_value());
  for (int round = 0; round < 40; ++round) {
    const std::string text = sentence(random, 1 + round % 5);
    // Rounds 0, 3, 6 and so on exclude nothing; the others leave out a random chat. The remainder
    // needs chats to be non-empty.
    const std::optional<Uuid> excluding = round % 3 ? std::optional(chats[random() % chats.size()].id) : std::nullopt;
    // Zero asks for no results, four cuts the ranking short, and the full size lets the whole
    // order be compared.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{4}, chats.size()}) {
      EXPECT_EQ(ConversationRelator::relatedByWords(text, *words, excluding, limit),
                ConversationRelator::related(text, among, excluding, limit))
          << text << " limit " << limit;
    }
  }
}

}  // namespace

TEST(ChatWordIndex, RelatesAsTheSlowWayBeforeAndAfterTheChatsChange) {
  std::mt19937 random(71);
  std::vector<Conversation> chats;
  for (int i = 0; i < 300; ++i) chats.push_back(generated(random));
  ChatWordIndex index;
  bringUp(index, chats);
  expectSameAnswers(index, chats, random);

  const std::vector<std::pair<const char*, std::function<void(Conversation&)>>> changes = {
      {"a message added", [&](Conversation& chat) { chat.messages.push_back(user(sentence(random, 3))); }},
      {"the first message edited", [&](Conversation& chat) {
         // front() on an empty vector is undefined, and some generated chats have no messages, so
         // an empty one is added first.
         if (chat.messages.empty()) chat.messages.push_back(user({}));
         chat.messages.front().content = sentence(random, 4);
       }},
      {"renamed", [&](Conversation& chat) { chat.title = sentence(random, 2); }},
      {"marked incognito", [](Conversation& chat) { chat.isIncognito = !chat.isIncognito.value_or(false); }},
      {"emptied", [](Conversation& chat) { chat.messages.clear(); }},
  };
  // The changes pile up: each stage starts from the chats the previous one left. The same chat may
  // be picked more than once among the thirty.
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 30; ++i) change(chats[random() % chats.size()]);
    bringUp(index, chats);
    expectSameAnswers(index, chats, random);
  }

  SCOPED_TRACE("deleted and added");
  // Erasing from the front moves every remaining chat forty places down, so an entry matched by
  // position instead of by chat would now give wrong answers.
  chats.erase(chats.begin(), chats.begin() + 40);
  for (int i = 0; i < 20; ++i) chats.push_back(generated(random));
  bringUp(index, chats);
  expectSameAnswers(index, chats, random);
  // A deleted chat's entry is gone with it.
  EXPECT_TRUE(index.stale(chats).empty());
}

// The entry built in one call must agree with the fingerprint and words computed separately, since
// bringUp puts the separate pair into the index.
TEST(ChatWordIndex, AnEntryMadeElsewhereEqualsTheOneMadeHere) {
  std::mt19937 random(7);
  for (int i = 0; i < 50; ++i) {
    const Conversation chat = generated(random);
    const ChatWordIndex::Entry entry = ChatWordIndex::made(chat);
    EXPECT_EQ(entry.fingerprint, ChatWordIndex::fingerprint(chat));
    EXPECT_EQ(entry.words, ConversationRelator::chatWords(chat));
  }
}

TEST(ChatWordIndex, EntriesAreMissingForAChatNotYetIndexed) {
  const Conversation chat = conversationOf({user("orchard pruning")}, "Orchard");
  const ChatWordIndex index;
  // The result is no value at all, not an empty list, so a caller can tell an unindexed chat from
  // chats that have no words.
  EXPECT_FALSE(index.entries(std::vector<const Conversation*>{&chat}).has_value());
}

// The words the transcript store keeps beside each chat are those reading the chat makes, through saves,
// renames, deletions, locks and unlocks; they are made when a chat is saved, so reading them makes none,
// and a locked chat has none.
TEST(ChatWordIndex, WordsKeptBesideEachChatEqualThoseOfTheChatRead) {
  std::mt19937 random(14);
  const orvik::test::TempDir dir;
  const SecretBox box(SecretBox::generateKey());
  const Crypto::SecureBytes chatKey = SecretBox::generateKey();
  const LockRecord record{1, 1000, Bytes(16, 1), Bytes(60, 2), 1000, Bytes(16, 3), Bytes(60, 4)};
  const TranscriptStore::Words kept = ChatWordIndex::keptWords();
  int made = 0;
  // Each call opens a new store over the same directory and box, so a reader has to find what the
  // first store wrote. The wrapped maker counts its calls in made, which all these stores share.
  const auto storeOf = [&] {
    return std::make_unique<TranscriptStore>(dir / "Transcripts", box, TranscriptStore::Clock(),
                                             TranscriptStore::Words{kept.format, [&](const Conversation& chat) {
                                                                      ++made;
                                                                      return kept.make(chat);
                                                                    }});
  };
  const auto store = storeOf();
  std::vector<Conversation> chats;
  for (int i = 0; i < 120; ++i) {
    chats.push_back(generated(random));
    store->save(chats.back());
  }
  // Mirrors which chats the store should hold locked; the checks below depend on it staying in
  // step with the store.
  std::set<Uuid> locked;
  const auto pick = [&] { return random() % chats.size(); };

  // The steps run in this order on the same chats. The empty first step checks the initial saves
  // alone, and locking has to come before unlocking for the latter to have anything to do.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"saved", [] {}},
      {"added to", [&] {
         Conversation& chat = chats[pick()];
         chat.messages.push_back(user(sentence(random, 4)));
         // Nothing is locked yet when this step runs; the guard matters if the steps are
         // reordered, as it keeps a plain save away from a locked chat.
         if (!locked.contains(chat.id)) store->save(chat);
       }},
      {"renamed", [&] {
         Conversation& chat = chats[pick()];
         chat.title = sentence(random, 2);
         if (!locked.contains(chat.id)) store->save(chat);
       }},
      {"emptied", [&] {
         Conversation& chat = chats[pick()];
         chat.messages.clear();
         if (!locked.contains(chat.id)) store->save(chat);
       }},
      {"locked", [&] {
         const Conversation& chat = chats[pick()];
         store->saveLocked(chat, record, chatKey, false);
         // An incognito chat is left out of the set, and the check below expects no words for it
         // anyway.
         if (chat.isIncognito != true) locked.insert(chat.id);
       }},
      {"unlocked", [&] {
         if (locked.empty()) return;
         // The id is copied because the erase that follows destroys the element it came from.
         const Uuid id = *locked.begin();
         locked.erase(id);
         // The search must succeed, as its result is dereferenced unchecked. It does because
         // locked ids come from chats, and the delete step removes a chat from both.
         store->removeLock(*std::find_if(chats.begin(), chats.end(), [&](const Conversation& c) { return c.id == id; }));
       }},
      {"deleted", [&] {
         const std::size_t gone = pick();
         // The vector's element goes last, since both calls before it still read its id.
         store->remove(chats[gone].id);
         locked.erase(chats[gone].id);
         chats.erase(chats.begin() + static_cast<std::ptrdiff_t>(gone));
       }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 12; ++i) step();
    // The steps' own saves made words, so the count restarts here and covers only what the reader
    // does.
    made = 0;
    const auto reader = storeOf();
    for (const Conversation& chat : chats) {
      const std::optional<nlohmann::json> words = reader->words(chat.id);
      // After the unlock step the set is empty again: at most twelve chats were locked, and twelve
      // rounds release one each.
      if (locked.contains(chat.id) || chat.isIncognito == true) {
        EXPECT_EQ(words, std::nullopt) << chat.title;
        continue;
      }
      ASSERT_TRUE(words.has_value()) << chat.title;
      const ChatWordIndex::Entry entry = ChatWordIndex::keptEntry(*words, chat.id);
      // Calls ChatWordIndex::made directly, past the counting wrapper, so working out the expected
      // entry does not itself raise the count.
      const ChatWordIndex::Entry truth = ChatWordIndex::made(reader->load(chat.id));
      EXPECT_EQ(entry.fingerprint, truth.fingerprint) << chat.title;
      EXPECT_EQ(entry.words, truth.words) << chat.title;
      // Dereferenced so that the contents are compared; both entries must therefore hold palette
      // words.
      EXPECT_EQ(*entry.paletteWords, *truth.paletteWords) << chat.title;
    }
    EXPECT_EQ(made, 0) << "no chat is read to find its words";
  }
}

}  // namespace chat_word_index_tests
