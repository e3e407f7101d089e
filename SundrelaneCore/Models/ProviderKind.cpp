/*
 * Ties each model backend to its stored text, its shown name and the client that serves it.
 * Settings text goes through providerKindFromRawValue to a kind, and makeProvider turns the kind
 * and an optional key into a new provider. The local kind is settled first, then the network gate,
 * then the key, and only then is a cloud client built.
 */
#include "Models/ProviderKind.hpp"

#include <chrono>
#include <iterator>

#include "Platform/NetworkGate.hpp"
#include "Models/AnthropicProvider.hpp"
#include "Models/CloudSession.hpp"
#include "Models/KillSwitchProvider.hpp"
#include "Models/OllamaProvider.hpp"
#include "Models/OpenAICompatibleProvider.hpp"
#include "Platform/HostResolver.hpp"

namespace sundrelane {

namespace {

// Both the list of kinds and the parsing of raw text run over this array, so a kind left out could
// be written by rawValue but not read back.
constexpr ProviderKind kAllKinds[] = {ProviderKind::ollama, ProviderKind::anthropic, ProviderKind::openai,
                                      ProviderKind::openrouter};

// The cloud clients, by kind, at their services' HTTPS addresses on the shared cloud session.
std::unique_ptr<LLMProvider> makeCloudProvider(ProviderKind kind, const std::string& apiKey) {
  switch (kind) {
    case ProviderKind::anthropic:
      return std::make_unique<AnthropicProvider>(apiKey, std::string(AnthropicProvider::defaultBaseURL),
                                                 CloudSession::shared());
    case ProviderKind::openai: return std::make_unique<OpenAICompatibleProvider>(OpenAICompatibleProvider::openAI(apiKey));
    case ProviderKind::openrouter:
      return std::make_unique<OpenAICompatibleProvider>(OpenAICompatibleProvider::openRouter(apiKey));
    // makeProvider handles the local kind before it calls here, so this case only completes the
    // switch and falls to the null result.
    case ProviderKind::ollama: break;
  }
  return nullptr;
}

}  // namespace

std::string_view rawValue(ProviderKind kind) noexcept {
  switch (kind) {
    case ProviderKind::ollama: return "ollama";
    case ProviderKind::anthropic: return "anthropic";
    case ProviderKind::openai: return "openai";
    case ProviderKind::openrouter: return "openrouter";
  }
  return "ollama";
}

std::optional<ProviderKind> providerKindFromRawValue(std::string_view text) noexcept {
  // Matches the exact text, case included: "openai" gives a kind, "OpenAI" and an empty text give
  // nothing.
  for (ProviderKind kind : kAllKinds)
    if (rawValue(kind) == text) return kind;
  return std::nullopt;
}

std::vector<ProviderKind> allProviderKinds() { return {std::begin(kAllKinds), std::end(kAllKinds)}; }

std::string_view displayName(ProviderKind kind) noexcept {
  switch (kind) {
    case ProviderKind::ollama: return "Local (Ollama)";
    case ProviderKind::anthropic: return "Anthropic";
    case ProviderKind::openai: return "OpenAI";
    case ProviderKind::openrouter: return "OpenRouter";
  }
  return "Local (Ollama)";
}

std::string missingKeySentence(ProviderKind kind) {
  return "Add your " + std::string(displayName(kind)) + " API key in Settings first (Ctrl+,).";
}

std::unique_ptr<LLMProvider> makeProvider(ProviderKind kind, const std::optional<std::string>& apiKey) {
  if (kind == ProviderKind::ollama) {
    // Created on the first local request and shared by later providers; the language makes this
    // initialisation thread-safe.
    static const auto resolver = std::make_shared<const SystemHostResolver>();
    return std::make_unique<OllamaProvider>(std::string(OllamaProvider::defaultBaseURL),
                                            OllamaProvider::defaultMaxContext, std::chrono::seconds(300), resolver);
  }
  // The gate comes before the key check: in the other order a blocked cloud kind without a key
  // would return null, which callers take as a missing key.
  if (NetworkGate::shared().blocksOutbound()) return std::make_unique<KillSwitchProvider>(std::string(rawValue(kind)));
  if (!apiKey || apiKey->empty()) return nullptr;
  return makeCloudProvider(kind, *apiKey);
}

}  // namespace sundrelane
