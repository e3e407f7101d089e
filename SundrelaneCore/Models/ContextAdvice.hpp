#pragma once

#include <string>
#include <string_view>

// The sentences shown when a conversation, a document or a Library save does not fit a model's window,
// and the rough token estimate they rest on. Numbers are written with the digit grouping of the user's
// locale (12,345 in English; English grouping where the locale is the plain C locale). Pure; any thread.
namespace sundrelane::ContextAdvice {

// characters / 4 (dropping the remainder) + 1.
constexpr long long estimatedTokens(long long characters) noexcept { return characters / 4 + 1; }

// Tokens kept free for the chat around a document.
inline constexpr long long reservedForChat = 2500;

// Three lines on models with bigger windows, joined by line feeds, no line feed at the end.
inline constexpr std::string_view biggerModels =
    "\u2022 Claude (Anthropic): Sonnet or Opus, roughly 200,000 tokens or more\n"
    "\u2022 GPT (OpenAI): GPT-4o roughly 128,000, GPT-4.1 roughly 1,000,000\n"
    "These are typical sizes; check your provider for current limits. A cloud model needs your API key in "
    "Settings, the conversation can't be marked Private, and your hide list is applied before anything is sent.";

std::string documentTooLarge(std::string_view name, long long estimatedTokens, long long limit,
                             std::string_view modelName);

std::string saveTooLarge(std::string_view modelName);

std::string promptTooLong(std::string_view modelName, bool hasDocuments);

}  // namespace sundrelane::ContextAdvice
