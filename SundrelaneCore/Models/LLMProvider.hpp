#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Models/ChatMessage.hpp"
#include "Models/StreamEvent.hpp"

namespace sundrelane {

// The one interface through which every language model is reached: the local model server client, the
// cloud clients, and the stand-in handed out while the VPN kill switch blocks. Callers never know which
// one they hold.
//
// A reply stream is a blocking call, made on a worker thread: it hands each piece to the callback in
// arrival order and returns when the reply has ended, or throws the first error it meets (pieces already
// handed over stay handed over; nothing is retried). A stop request on the token ends it promptly with
// HttpError::Case::cancelled, and no piece is handed over after the stop. An exception thrown by the
// callback ends the stream and passes through unchanged.
//
// Providers hold no state between calls and are made afresh for each operation; every operation may run
// on any thread, several at once.
class LLMProvider {
 public:
  using TextSink = std::function<void(std::string_view piece)>;
  using EventSink = std::function<void(const StreamEvent& event)>;

  virtual ~LLMProvider() = default;

  // Stable identifier of the backend: "ollama", "anthropic", "openai", "openrouter", "lmstudio".
  virtual std::string id() const = 0;
  // Name shown to the user and used in error sentences.
  virtual std::string displayName() const = 0;
  // Whether the model runs on this machine.
  virtual bool isLocal() const = 0;

  // The reply's answer text in pieces (never reasoning). Throws the stream's error: ProviderError,
  // PrivateModeError, HttpError, NetworkBlockedError, or what the client names.
  virtual void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const = 0;

  // The reply as answer and reasoning events. The default hands each piece of stream() on as a text event
  // and ends as stream() ends.
  virtual void streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const;

  // Returns only when it is certain that `model` runs on this machine; callers send nothing of a Private
  // conversation when it throws. The default always throws PrivateModeError: cannotConfirm(model) when
  // isLocal() is true, providerIsNotLocal otherwise.
  virtual void verifyPrivate(const std::string& model, std::stop_token stop) const;

  // The most bytes complete() takes. Far above what any request's token limit can fill (4,096 tokens come
  // to tens of kilobytes), so only a server that runs on without end meets it.
  static constexpr std::size_t maxCompleteBytes = std::size_t{8} << 20;

  // The whole answer: every piece of stream() (never streamEvents(), so reasoning is never part of it)
  // joined in arrival order. Throws the stream's error unchanged; the partial text is dropped. An answer
  // that passes maxCompleteBytes ends the stream with HttpError(tooLarge).
  std::string complete(const ChatRequest& request, std::stop_token stop = {}) const;

 protected:
  LLMProvider() = default;
  LLMProvider(const LLMProvider&) = default;
  LLMProvider& operator=(const LLMProvider&) = default;
};

}  // namespace sundrelane
