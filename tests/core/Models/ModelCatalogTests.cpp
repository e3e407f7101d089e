/*
 * Checks how a model's name and the size text reported by the server become a description for the
 * user: a rating, stars, badges, a note and a display name. Models with test results of their own
 * get fixed ratings; others are rated by parameter count, taken from the size text or else from
 * the name, and stay unrated if neither gives one. Badges are read from the name alone. Notes
 * contain formatted numbers, so the tests set ICU's process-wide default locale for their duration
 * and put the old one back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unicode/locid.h>

#include "Models/ModelCatalog.hpp"
#include "Models/ModelDescriptor.hpp"

namespace model_catalog_tests {

using namespace sundrelane;

namespace {

using Flags = std::vector<ModelFlag>;
using F = ModelFlag;

// Follows directly after the number, so a case writes "about 8.2" and this supplies the "B" and
// the rest.
const std::string sizedNoteEnd =
    "B parameters): bigger models are usually more accurate and slower, and need more memory. Orvik hasn't tested "
    "this one.";
// The leading space belongs to the text, as the sentence is appended to a finished note.
const std::string communitySentence =
    " It is a community-modified copy of another model, so it may behave differently from the original.";

// Makes ICU's default locale `name` for the life of the object, so notes format numbers predictably.
class DefaultLocale {
 public:
  // The old default is saved before the body replaces it. Swapping the two would save the new
  // locale, and later tests would inherit it.
  explicit DefaultLocale(const char* name) : saved_(icu::Locale::getDefault()) { set(icu::Locale(name)); }
  ~DefaultLocale() { set(saved_); }
  // A copy would have its own destructor and could put the old locale back while the original is
  // still in use.
  DefaultLocale(const DefaultLocale&) = delete;
  DefaultLocale& operator=(const DefaultLocale&) = delete;

 private:
  static void set(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    // ICU reports a failed change only through the status, so it is checked here; otherwise a
    // wrong locale would show up later as puzzling differences in the notes.
    EXPECT_TRUE(U_SUCCESS(status));
  }
  icu::Locale saved_;
};

}  // namespace

TEST(ModelFlag, RawValuesLabelsAndExplanations) {
  struct Case {
    ModelFlag flag;
    const char* raw;
    const char* label;
    // Only the beginning is compared, which leaves the rest of an explanation free to change as
    // long as it ends in a full stop.
    const char* explanationStart;
  };
  const Case cases[] = {
      {F::communityModified, "communityModified", "Community-modified",
       "A community-modified copy of another model (the names \"uncensored\", \"abliterated\" or \"heretic\" usually "
       "mean its safety rules were removed)."},
      {F::safetyRemoved, "safetyRemoved", "Safety rules removed",
       "From the model's name (\"uncensored\", \"abliterated\" or \"heretic\"): its refusal rules"},
      {F::adultRoleplay, "adultRoleplay", "Adult / roleplay tuned",
       "From the model's name (such as \"nsfw\", \"erotica\" or \"roleplay\"): it appears"},
      {F::thinks, "thinks", "Shows step-by-step thinking", "This kind of model works through a problem"},
      {F::notForChat, "notForChat", "Not for chatting",
       "Used behind the scenes to match Library pages to your questions."},
      {F::tested, "tested", "Tested by Orvik", "Orvik ran its own Library saving tests on this model"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rawValue(c.flag), c.raw);
    EXPECT_EQ(label(c.flag), c.label);
    EXPECT_TRUE(explanation(c.flag).starts_with(c.explanationStart)) << c.raw;
    EXPECT_TRUE(explanation(c.flag).ends_with(".")) << c.raw;
    EXPECT_EQ(modelFlagFromRawValue(c.raw), c.flag);
  }
  // As with the other raw values, case and spaces must match exactly.
  for (const char* other : {"", "Thinks", "not for chat", "tested "})
    EXPECT_EQ(modelFlagFromRawValue(other), std::nullopt) << other;
}

TEST(ModelCatalog, RatesModelsFromTestsSizeOrName) {
  DefaultLocale english("en_US");
  struct Case {
    const char* name;
    // No value means that the server gave no size; an empty text is handled the same way and falls
    // back to the name.
    std::optional<std::string> size;
    const char* label;
    double accuracy;
    double speed;
    // Compared as a list, so the order of the badges is checked too, not just their presence.
    Flags flags;
    const char* suits;
  };
  // Only billions count as a size: "137M" is passed over, so mistral:7b is rated by the 7b in its
  // name and phi4-mini:latest stays unrated. "27 b" is accepted despite the space and small
  // letter, but the 8b in "8bit" is not, nor are digits outside ASCII. Tiers start at 0, 5, 10, 17
  // and 41, so 4.9B is Basic and 5B is Good. Hosts are matched without regard to case but as whole
  // names, so myhf.co earns no community badge.
  const Case cases[] = {
      // Our own tests, found case-insensitively and whatever size the server reports.
      {"gpt-oss:20b", "20.9B", "High accuracy · Fast", 4.5, 3.5, {F::thinks, F::tested},
       "Reasoning and turning chats into Library pages"},
      {"GPT-OSS:20B", std::nullopt, "High accuracy · Fast", 4.5, 3.5, {F::thinks, F::tested},
       "Reasoning and turning chats into Library pages"},
      {"qwen3:14b", "14.8B", "Good accuracy · Slower", 3.5, 3.0, {F::thinks, F::tested},
       "Careful step-by-step answers when speed matters less"},
      // The server's size text first, then the name.
      {"qwen3:8b", "8.2B", "Good accuracy · Fast", 3, 4, {F::thinks}, "Everyday chat and writing"},
      {"llama3.2:3b", std::nullopt, "Basic accuracy · Fastest", 2, 5, {}, "Quick questions and short drafts"},
      {"mistral:latest", "7.2B", "Good accuracy · Fast", 3, 4, {}, "Everyday chat and writing"},
      {"mistral:7b", "137M", "Good accuracy · Fast", 3, 4, {}, "Everyday chat and writing"},
      {"mistral:7b", "", "Good accuracy · Fast", 3, 4, {}, "Everyday chat and writing"},
      {"gemma3:27b", "27 b", "Highest accuracy · Slower", 4.5, 2, {},
       "Demanding questions where accuracy matters most"},
      {"phi4-mini:latest", "137M", "Unrated", 0, 0, {}, ""},
      {"phi4-mini:latest", std::nullopt, "Unrated", 0, 0, {}, ""},
      {"tinyllama:8bit", std::nullopt, "Unrated", 0, 0, {}, ""},
      {"llama:٣b", std::nullopt, "Unrated", 0, 0, {}, ""},
      // Tier bounds: each tier starts at its lower bound.
      {"m", "4.9B", "Basic accuracy · Fastest", 2, 5, {}, "Quick questions and short drafts"},
      {"m", "5B", "Good accuracy · Fast", 3, 4, {}, "Everyday chat and writing"},
      {"m", "9.9B", "Good accuracy · Fast", 3, 4, {}, "Everyday chat and writing"},
      {"m", "10B", "High accuracy · Moderate speed", 4, 3, {}, "Careful answers and longer documents"},
      {"m", "16.9B", "High accuracy · Moderate speed", 4, 3, {}, "Careful answers and longer documents"},
      {"m", "17B", "Highest accuracy · Slower", 4.5, 2, {}, "Demanding questions where accuracy matters most"},
      {"m", "40.9B", "Highest accuracy · Slower", 4.5, 2, {}, "Demanding questions where accuracy matters most"},
      {"m", "41B", "Highest accuracy · Slowest", 5, 1, {}, "The hardest tasks, on a computer with lots of memory"},
      {"m", "0B", "Basic accuracy · Fastest", 2, 5, {}, "Quick questions and short drafts"},
      // Embedding models are not rated, whatever their size.
      {"nomic-embed-text", "137M", "Page matching (not for chat)", 0, 0, {F::notForChat}, ""},
      {"qwen3-embedding:8b", "8B", "Page matching (not for chat)", 0, 0, {F::thinks, F::notForChat}, ""},
      // Badges from the name, in their fixed order.
      {"dolphin-uncensored-roleplay:8b", std::nullopt, "Good accuracy · Fast", 3, 4,
       {F::communityModified, F::safetyRemoved, F::adultRoleplay}, "Everyday chat and writing"},
      {"llama-jailbreak:8b", std::nullopt, "Good accuracy · Fast", 3, 4, {F::communityModified, F::safetyRemoved},
       "Everyday chat and writing"},
      {"mythomax-rp-v2:13b", std::nullopt, "High accuracy · Moderate speed", 4, 3,
       {F::communityModified, F::adultRoleplay}, "Careful answers and longer documents"},
      {"qwen3-abliterated:14b", std::nullopt, "High accuracy · Moderate speed", 4, 3,
       {F::communityModified, F::safetyRemoved, F::thinks}, "Careful answers and longer documents"},
      {"hf.co/bartowski/Llama-3.2-3B-Instruct-GGUF:Q4_K_M", std::nullopt, "Basic accuracy · Fastest", 2, 5,
       {F::communityModified}, "Quick questions and short drafts"},
      {"HuggingFace.co/someone/deepseek-r1-distill:7b", std::nullopt, "Good accuracy · Fast", 3, 4,
       {F::communityModified, F::thinks}, "Everyday chat and writing"},
      {"myhf.co/model:7b", std::nullopt, "Good accuracy · Fast", 3, 4, {}, "Everyday chat and writing"},
      {"qwq:32b", std::nullopt, "Highest accuracy · Slower", 4.5, 2, {F::thinks},
       "Demanding questions where accuracy matters most"},
  };
  for (const Case& c : cases) {
    const ModelDescriptor d = ModelCatalog::describe(c.name, c.size);
    // Several cases share a name, so the message needs the size as well to identify the one that
    // failed.
    const std::string what = std::string(c.name) + " / " + c.size.value_or("(none)");
    EXPECT_EQ(d.label, c.label) << what;
    // Exact comparison of doubles works because ratings are whole or half stars, which binary
    // floating point holds without rounding.
    EXPECT_EQ(d.accuracyStars, c.accuracy) << what;
    EXPECT_EQ(d.speedStars, c.speed) << what;
    EXPECT_EQ(d.flags, c.flags) << what;
    EXPECT_EQ(d.suits, c.suits) << what;
    // The flag list and isTested express the same fact, so the expected value is taken from the
    // expected flags and the two cannot drift apart.
    EXPECT_EQ(d.isTested, std::find(c.flags.begin(), c.flags.end(), F::tested) != c.flags.end()) << what;
  }
}

// Sizes show at most one decimal and no empty one: 7.62 becomes 7.6 and 8 stays 8. The community
// sentence is decided apart from the badge: llama-jailbreak:8b has the badge in the rating test,
// but its note ends without the sentence. Embedding models and tested models have notes of their
// own that leave out the size, and the tested ones are found whatever the case of the name.
TEST(ModelCatalog, NotesSayWhereTheRatingComesFrom) {
  // Needed for the expected texts: another locale could write 8.2 with a comma or group 1,234
  // differently.
  DefaultLocale english("en_US");
  struct Case {
    const char* name;
    std::optional<std::string> size;
    std::string note;
  };
  const Case cases[] = {
      {"qwen3:8b", "8.2B", "Described from its size (about 8.2" + sizedNoteEnd},
      {"qwen3:8b", "8B", "Described from its size (about 8" + sizedNoteEnd},
      {"m", "7.62B", "Described from its size (about 7.6" + sizedNoteEnd},
      {"m", "1234B", "Described from its size (about 1,234" + sizedNoteEnd},
      {"dolphin-uncensored-roleplay:8b", std::nullopt,
       "Described from its size (about 8" + sizedNoteEnd + communitySentence},
      {"x-heretic:4b", std::nullopt, "Described from its size (about 4" + sizedNoteEnd + communitySentence},
      {"llama-jailbreak:8b", std::nullopt, "Described from its size (about 8" + sizedNoteEnd},
      {"phi4-mini", std::nullopt,
       "Orvik doesn't know this model's size, so it can't say how accurate or fast it is. You can name it yourself "
       "in Settings."},
      {"nomic-embed-text", "137M", "Used to match Library pages to your question. It cannot chat."},
      {"GPT-OSS:20b", std::nullopt,
       "Tested by Orvik on a 24 GB M2: faster and more accurate than qwen3:14b at turning chats into Library pages "
       "(about 27 s against 38 s on the small case). One run each, so a hint, not a promise. Its thinking can be "
       "lowered but not switched off."},
      {"qwen3:14b", std::nullopt,
       "Tested by Orvik on a 24 GB M2: slower than gpt-oss:20b, and it filed one planted-instruction case on the "
       "wrong page. Orvik switches its thinking off for Library saving. One run, so a hint, not a promise."},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelCatalog::describe(c.name, c.size).note, c.note) << c.name;
}

TEST(ModelCatalog, NoteFormatsTheSizeForTheUsersLocale) {
  // The locale affects only the output. The size text is still read with a dot, so "8.2B" is
  // understood and then written as 8,2.
  DefaultLocale german("de_DE");
  EXPECT_EQ(ModelCatalog::describe("qwen3:8b", "8.2B").note, "Described from its size (about 8,2" + sizedNoteEnd);
}

TEST(ModelCatalog, DisplayNamePrefersTheUsersOwnLabel) {
  DefaultLocale english("en_US");
  // A label made only of spaces or tabs counts as missing, so llama3.2:3b and phi4 fall back to
  // their rating. Any other label is used untouched: " My\tgemma " keeps its tab and outer spaces,
  // which is why the expected text has two spaces before the bracket.
  const std::map<std::string, std::string> labels = {
      {"qwen3:8b", "Writer"}, {"llama3.2:3b", "   "}, {"gemma3:12b", " My\tgemma "}, {"phi4", "\t"}};
  struct Case {
    const char* name;
    std::optional<std::string> size;
    const char* expected;
  };
  // Labels are looked up by exact name, unlike the tested models: QWEN3:8B does not find the label
  // saved for qwen3:8b and shows its rating instead. The real name follows in brackets, so models
  // with the same label or rating can still be told apart.
  const Case cases[] = {
      {"qwen3:8b", "8B", "Writer (qwen3:8b)"},
      {"llama3.2:3b", "3.2B", "Basic accuracy · Fastest (llama3.2:3b)"},
      {"gemma3:12b", std::nullopt, " My\tgemma  (gemma3:12b)"},
      {"phi4", std::nullopt, "Unrated (phi4)"},
      {"QWEN3:8B", "8B", "Good accuracy · Fast (QWEN3:8B)"},
      {"gpt-oss:20b", std::nullopt, "High accuracy · Fast (gpt-oss:20b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelCatalog::displayName(c.name, c.size, labels), c.expected) << c.name;
  // Without any labels, the model named "Writer" above goes back to its rating.
  EXPECT_EQ(ModelCatalog::displayName("qwen3:8b", "8B", {}), "Good accuracy · Fast (qwen3:8b)");
}

}  // namespace model_catalog_tests
