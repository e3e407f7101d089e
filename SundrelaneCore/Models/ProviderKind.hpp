#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/LLMProvider.hpp"

namespace sundrelane {

// The model backends the user can choose. Stored by its raw text.
enum class ProviderKind { ollama, anthropic, openai, openrouter };

// "ollama", "anthropic", "openai", "openrouter".
std::string_view rawValue(ProviderKind kind) noexcept;
std::optional<ProviderKind> providerKindFromRawValue(std::string_view text) noexcept;

// ollama, anthropic, openai, openrouter: the order every list of kinds shows.
std::vector<ProviderKind> allProviderKinds();

// The kind's name in every screen and sentence: "Local (Ollama)", "Anthropic", "OpenAI", "OpenRouter". It
// differs from the display name of the provider the kind makes ("Ollama (local)" for the local client).
std::string_view displayName(ProviderKind kind) noexcept;

// What to tell a user whose kind gave no provider (a cloud kind without an API key):
// "Add your " + displayName + " API key in Settings first (Ctrl+,)."
std::string missingKeySentence(ProviderKind kind);

// A fresh provider for one operation; the only place where the network gate is read for model requests.
// - ollama: the local model server client at OllamaProvider::defaultBaseURL with a context limit of 16384
//   tokens and a 300-second session, resolving names with the system resolver; no key needed.
// - A cloud kind while NetworkGate::shared() blocks: a KillSwitchProvider for the kind, with or without a key.
// - A cloud kind otherwise: nothing without a key (an empty key counts as none); with a key, that kind's
//   cloud client.
// Never throws but std::bad_alloc. Any thread.
std::unique_ptr<LLMProvider> makeProvider(ProviderKind kind, const std::optional<std::string>& apiKey);

}  // namespace sundrelane
