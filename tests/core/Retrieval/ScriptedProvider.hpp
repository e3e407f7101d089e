#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Models/PrivateModeError.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

// Stand-ins for the model and the privacy gate in the tests of Library routing, updates and revision.
namespace orvik::test {

// A provider that answers each request with the next scripted reply (a text, or an error to throw) and
// records every request and privacy check. With no reply left it throws std::logic_error.
class ScriptedProvider final : public sundrelane::LLMProvider {
 public:
  using Reply = std::variant<std::string, std::exception_ptr>;

  explicit ScriptedProvider(bool local, std::vector<Reply> replies = {}, bool confirmsPrivate = true)
      : local_(local), confirmsPrivate_(confirmsPrivate), replies_(replies.begin(), replies.end()) {}

  std::string id() const override { return "scripted"; }
  std::string displayName() const override { return "Scripted"; }
  bool isLocal() const override { return local_; }

  void stream(const sundrelane::ChatRequest& request, const TextSink& onText, std::stop_token) const override {
    Reply reply;
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(request);
      if (replies_.empty()) throw std::logic_error("no scripted reply left");
      reply = replies_.front();
      replies_.pop_front();
    }
    if (const auto* error = std::get_if<std::exception_ptr>(&reply)) std::rethrow_exception(*error);
    onText(std::get<std::string>(reply));
  }

  void verifyPrivate(const std::string& model, std::stop_token) const override {
    const std::lock_guard lock(mutex_);
    ++privacyChecks_;
    if (!confirmsPrivate_) throw sundrelane::PrivateModeError::modelNotLocal(model);
  }

  std::vector<sundrelane::ChatRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }
  int privacyChecks() const {
    const std::lock_guard lock(mutex_);
    return privacyChecks_;
  }

 private:
  bool local_;
  bool confirmsPrivate_;
  mutable std::mutex mutex_;
  mutable std::deque<Reply> replies_;
  mutable std::vector<sundrelane::ChatRequest> requests_;
  mutable int privacyChecks_ = 0;
};

// Hands every request on to a shared scripted provider, so that a test can read what was sent while the
// code under test owns its own provider.
class ForwardingProvider final : public sundrelane::LLMProvider {
 public:
  explicit ForwardingProvider(std::shared_ptr<ScriptedProvider> target) : target_(std::move(target)) {}
  std::string id() const override { return target_->id(); }
  std::string displayName() const override { return target_->displayName(); }
  bool isLocal() const override { return target_->isLocal(); }
  void stream(const sundrelane::ChatRequest& request, const TextSink& onText, std::stop_token stop) const override {
    target_->stream(request, onText, stop);
  }
  void verifyPrivate(const std::string& model, std::stop_token stop) const override {
    target_->verifyPrivate(model, stop);
  }

 private:
  std::shared_ptr<ScriptedProvider> target_;
};

// A provider factory for the app model whose every provider answers through `target`; like the real factory,
// it makes no cloud provider without its key.
inline auto forwardingFactory(std::shared_ptr<ScriptedProvider> target) {
  return [target = std::move(target)](sundrelane::ProviderKind kind,
                                      const std::optional<std::string>& key) -> std::unique_ptr<sundrelane::LLMProvider> {
    if (kind != sundrelane::ProviderKind::ollama && !key) return nullptr;
    return std::make_unique<ForwardingProvider>(target);
  };
}

// A privacy gate that knows a fixed list of personal details and masks each as "[PII_n]" (n from 1, in
// list order).
class ListedDetails final : public sundrelane::OutboundPrivacy {
 public:
  explicit ListedDetails(std::vector<std::string> details, bool readable = true)
      : details_(std::move(details)), readable_(readable) {}

  bool hideListReadable() const override { return readable_; }

  Masked redact(const std::vector<sundrelane::ChatMessage>& messages) const override {
    Masked masked{messages, {}};
    for (sundrelane::ChatMessage& message : masked.messages) message.content = replaced(message.content, false);
    const ListedDetails copy = *this;
    masked.restore = [copy](std::string_view text) { return copy.replaced(std::string(text), true); };
    return masked;
  }

  // Every place of every listed detail, as hide-list terms; ranges count UTF-16 units.
  std::vector<sundrelane::PIIFinding> findings(std::string_view text) const override {
    std::vector<sundrelane::PIIFinding> found;
    for (const std::string& detail : details_)
      for (std::size_t at = text.find(detail); at != std::string_view::npos; at = text.find(detail, at + 1))
        found.push_back({sundrelane::PIIKind::listedTerm, detail,
                         {sundrelane::Text::utf16OffsetOf(text, at), sundrelane::Text::utf16Length(detail)}});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
    return found;
  }

 private:
  std::string replaced(std::string text, bool back) const {
    for (std::size_t i = 0; i < details_.size(); ++i) {
      const std::string tag = "[PII_" + std::to_string(i + 1) + "]";
      const std::string& from = back ? tag : details_[i];
      const std::string& to = back ? details_[i] : tag;
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    }
    return text;
  }

  std::vector<std::string> details_;
  bool readable_;
};

// The marker of the first untrusted block in `text` ("" when there is none).
inline std::string markerIn(std::string_view text) {
  const std::string_view open = "<untrusted-";
  const std::size_t at = text.find(open);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + open.size(), 12));
}

}  // namespace orvik::test
