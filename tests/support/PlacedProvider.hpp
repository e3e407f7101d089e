#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Models/LLMProvider.hpp"

namespace orvik::test {

// A provider that only says where it runs ("Local (Ollama)" or "Anthropic") and fails a test if anything is
// sent through it.
class PlacedProvider final : public sundrelane::LLMProvider {
 public:
  explicit PlacedProvider(bool local) : local_(local) {}
  std::string id() const override { return local_ ? "ollama" : "anthropic"; }
  std::string displayName() const override { return local_ ? "Local (Ollama)" : "Anthropic"; }
  bool isLocal() const override { return local_; }
  void stream(const sundrelane::ChatRequest&, const TextSink&, std::stop_token) const override {
    ADD_FAILURE() << "nothing is sent";
  }

 private:
  bool local_;
};

}  // namespace orvik::test
