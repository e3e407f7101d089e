#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cstring>
#include <string>

#include "Models/ContextAdvice.hpp"

namespace context_advice_tests {

using namespace sundrelane;

namespace {

const std::string kBiggerModels =
    "\u2022 Claude (Anthropic): Sonnet or Opus, roughly 200,000 tokens or more\n"
    "\u2022 GPT (OpenAI): GPT-4o roughly 128,000, GPT-4.1 roughly 1,000,000\n"
    "These are typical sizes; check your provider for current limits. A cloud model needs your API key in Settings, "
    "the conversation can't be marked Private, and your hide list is applied before anything is sent.";

// English grouping is what the sentences use where the user's locale is English or the plain C locale.
bool groupsInEnglish() {
  const icu::Locale locale = icu::Locale::getDefault();
  return std::strcmp(locale.getLanguage(), "en") == 0 || std::strlen(locale.getLanguage()) == 0 ||
         std::strcmp(locale.getVariant(), "POSIX") == 0;
}

}  // namespace

TEST(ContextAdvice, EstimatesAQuarterTokenPerCharacterPlusOne) {
  const std::pair<long long, long long> cases[] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {100'000, 25'001}};
  for (const auto& [characters, tokens] : cases) EXPECT_EQ(ContextAdvice::estimatedTokens(characters), tokens);
  EXPECT_EQ(ContextAdvice::reservedForChat, 2500);
  EXPECT_EQ(ContextAdvice::biggerModels, kBiggerModels);
}

TEST(ContextAdvice, GroupsTheDigitsOfLargeNumbers) {
  if (!groupsInEnglish()) GTEST_SKIP() << "the locale groups digits its own way";
  EXPECT_EQ(ContextAdvice::documentTooLarge("Report.pdf", 12345, 16384, "qwen3:8b"),
            "\u201CReport.pdf\u201D is about 12,345 tokens, which is too large for qwen3:8b on this computer, which can "
            "hold about 16,384 tokens in a conversation. Switch the model in the header to one with a bigger window, "
            "or attach a shorter document.\nModels that can take a document this size:\n" +
                kBiggerModels);
}

TEST(ContextAdvice, WordsEachSentenceExactly) {
  EXPECT_EQ(ContextAdvice::documentTooLarge("a", 999, 512, "m"),
            "\u201Ca\u201D is about 999 tokens, which is too large for m on this computer, which can hold about 512 "
            "tokens in a conversation. Switch the model in the header to one with a bigger window, or attach a shorter "
            "document.\nModels that can take a document this size:\n" +
                kBiggerModels);
  EXPECT_EQ(ContextAdvice::saveTooLarge("gemma3:12b"),
            "Even after trimming, this conversation and its documents were too much for gemma3:12b to read in one go. "
            "Remove a document, save from a shorter conversation, or switch the model used for saving (Settings \u2192 "
            "Library) to one with a bigger window:\n" +
                kBiggerModels);
  EXPECT_EQ(ContextAdvice::promptTooLong("qwen3:8b", true),
            "The attached document(s) and this conversation are too large for qwen3:8b on this computer. Remove a "
            "document, start a new conversation, or switch the model in the header to one with a bigger window:\n" +
                kBiggerModels);
  EXPECT_EQ(ContextAdvice::promptTooLong("qwen3:8b", false),
            "This conversation is too long for qwen3:8b's memory limit on this computer. Start a new conversation, or "
            "switch to a model with a bigger window:\n" +
                kBiggerModels);
}

}  // namespace context_advice_tests
