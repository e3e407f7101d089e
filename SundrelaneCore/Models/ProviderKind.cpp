#include "Models/ProviderKind.hpp"

#include <chrono>

#include "Guard/NetworkGate.hpp"
#include "Models/KillSwitchProvider.hpp"
#include "Models/OllamaProvider.hpp"
#include "Platform/HostResolver.hpp"

namespace sundrelane {

namespace {

// The cloud clients, by kind. Returns nothing for a kind whose client is not built in.
std::unique_ptr<LLMProvider> makeCloudProvider(ProviderKind kind, const std::string& apiKey) {
  (void)apiKey;
  switch (kind) {
    case ProviderKind::anthropic:
    case ProviderKind::openai:
    case ProviderKind::openrouter:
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
  for (ProviderKind kind : {ProviderKind::ollama, ProviderKind::anthropic, ProviderKind::openai, ProviderKind::openrouter})
    if (rawValue(kind) == text) return kind;
  return std::nullopt;
}

std::unique_ptr<LLMProvider> makeProvider(ProviderKind kind, const std::optional<std::string>& apiKey) {
  if (kind == ProviderKind::ollama) {
    static const auto resolver = std::make_shared<const SystemHostResolver>();
    return std::make_unique<OllamaProvider>(std::string(OllamaProvider::defaultBaseURL),
                                            OllamaProvider::defaultMaxContext, std::chrono::seconds(300), resolver);
  }
  if (NetworkGate::shared().blocksOutbound()) return std::make_unique<KillSwitchProvider>(std::string(rawValue(kind)));
  if (!apiKey || apiKey->empty()) return nullptr;
  return makeCloudProvider(kind, *apiKey);
}

}  // namespace sundrelane
