#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/SendPipeline.hpp"
#include "Base/Timers.hpp"
#include "Chat/SendHost.hpp"
#include "Guard/PIIFinding.hpp"
#include "Models/ChatMessage.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Retrieval/RetrievedContext.hpp"
#include "Sending/StreamingReply.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The chat's send pipeline: a message from the composer through the document digests, the Library search,
// the privacy gate and its review to the streaming reply and the stored answer. Made once from the app's
// context and the host the App gives, through which it reaches the chats, the models, the Library and the
// hide list; the App relays what changes the open chat's Library use to it and connects its sentences to
// the app's notice lines. Main thread only.
class SendState final : public SendPipeline {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  SendState(AppContext context, SendHost& host, QObject* parent = nullptr);
  ~SendState() override;

  ORVIK_STATE_SINGLETON(SendState, "orvikSendState")

  SendHost& host() const noexcept { return host_; }

  // -- Sending a message --

  // Takes a typed or spoken message into the pipeline and answers whether it was taken: true when the
  // agent opened, a Library command ran, or the message went on to the digests, the Library search, the
  // privacy review or the reply, or waits for a cloud kind's API key or, with no local model chosen, for
  // the local server's models; false for an empty message, no open chat, a busy pipeline (with
  // busySentence when another chat is busy) or a refusal, whose sentence is reported. A taken message that
  // cannot go on later (Stop, another chat selected, a refusal) comes back in draftToRestore. Never waits.
  using SendPipeline::send;
  bool send(const std::string& text) override;
  // Stops the reply, the document digests, the attach run, the Library search and the key read of a send;
  // each clears its own flags as it ends, and a message not yet answered comes back in draftToRestore.
  void stop() override;
  sundrelane::WikiMode currentWikiMode() const override;

  // -- Document digests before a local send --

  // Where the digest progress line goes: none for digestStatus, else this (the Library job's).
  using DigestProgress = std::function<void(const std::string& line)>;
  // Has the local `provider` write a digest for every attachment of chat `convoID` longer than its share
  // of `budget`, storing each on the chat as it comes and saving the chat at the end. Nothing for a cloud
  // provider, an unknown chat or nothing to digest. A Private chat is first confirmed local. A digest that
  // fails or comes back empty marks its attachment, which is then cut to its share instead. Throws the
  // private-mode refusal or the first digest's error (any error once `stop` is requested).
  QCoro::Task<> ensureDigests(sundrelane::Uuid convoID, std::shared_ptr<sundrelane::LLMProvider> provider,
                              std::string model, std::size_t budget, DigestProgress progress = {},
                              std::stop_token stop = {});

  // -- Reply streaming and finishing --

  // A request as the privacy gate judged it: sent exactly so, by this provider, to this model.
  struct Gated {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
    // The whole request: the chat's messages and the new one, with the documents and the Library excerpts.
    std::vector<sundrelane::ChatMessage> messages;
  };
  // Stores `text` as the open chat's new user message (titling an empty chat), saves it and streams the
  // reply to `gated` into the reply stream; nothing without an open chat. `redact` masks every detail
  // the gate finds (put back in the reply), `keeping` lists texts left unmasked, `context` names the
  // Library pages the request holds. The caller has made sure nothing streams.
  void start(std::string text, Gated gated, bool redact, std::set<std::string> keeping,
             std::optional<sundrelane::RetrievedContext> context);
  // Ends the stream of chat `convoID`: ends the reply stream, then stores the reply (with `sources`
  // and `thought`) in that chat when it still exists, saves it and asks for a title after the first
  // exchange. A reply of reasoning only is stored as reasoningOnlyAnswer with its thought; an empty one
  // stores nothing. Either way a chat the user has left meanwhile is then handed to lockWhenLeft.
  void finish(const sundrelane::Uuid& convoID, std::string text, std::vector<std::string> sources,
              std::optional<Thought> thought);

  // -- The privacy review's outcome and the send ledger --

  // Closes the review of `pending`, records the answer, and unless cancelled sends the held message to its
  // chat, masked for sendHidden, exactly as it was reviewed. Sends nothing when the chat, its messages, the
  // provider kind or the model changed since the review began, or the pipeline is busy: the text comes
  // back in draftToRestore with a sentence.
  using SendPipeline::resolveReview;
  void resolveReview(PendingSend pending, ReviewAction action) override;
  // Counts the answer in the send ledger (through the host).
  void recordSend(const PendingSend& pending, ReviewAction action);
  // Adds `term` to the hide list's never-hide list (unless there ignoring case), saves the list and drops
  // the matching findings (not secrets) from the open review.
  using SendPipeline::neverHide;
  void neverHide(const std::string& term) override;
  // `text` masked as one user message with the hide list as it is at the call, as it would leave the
  // machine: what would be sent, and each tag with the text it stands for, ordered by tag. The masking runs
  // on the thread pool (it is linear in the text, but a long text against a long list still takes
  // milliseconds); await it on the main thread. Changes nothing; a failure comes back as its error.
  QCoro::Task<JobResult<sundrelane::ReviewOutcome::Preview>> previewHiding(std::string text) const override;

  // Hands a taken message's `text` back to the composer with the sentence that says why it did not go.
  void giveBack(const std::string& text, std::string sentence);

  // -- What it does elsewhere (the App connects it) --

  // A message is being sent from the chat page.
  Q_SIGNAL void messageSending(const std::string& message);

 protected:
  void answerGrew(const std::string& answer) override;

 private:
  // A message on its way after send took it.
  struct Outgoing {
    std::string typed;    // as typed, per-message Library switch included: handed back when it cannot go
    std::string message;  // trimmed, without the switch: what is sent and stored
    std::optional<sundrelane::WikiMode> override;
    sundrelane::Uuid chatID;
  };
  // The loaded chat whose id is `id`, or the end of the chats; the open chat (valid until the chats next
  // change), a copy of it, and a change to it in place as one change of the chats.
  const sundrelane::Conversation* selectedChat() const;
  std::optional<sundrelane::Conversation> selectedConversation() const;
  void mutateSelected(const std::function<void(sundrelane::Conversation&)>& change);
  bool sendBusy() const noexcept;
  // Steps of send from the provider, made for `model`, on; false after a refusal (its sentence reported).
  bool handOff(Outgoing out, std::shared_ptr<sundrelane::LLMProvider> provider, std::string model);
  // Holds the message for the review; false (with reviewOpenSentence) while another one is held.
  bool hold(const Outgoing& out, std::vector<sundrelane::PIIFinding> findings,
            std::optional<sundrelane::RetrievedContext> context, Gated gated);
  // Takes the message and hands it off once what the kind needs first is known: the API key of a cloud
  // kind, the local server's models for the local kind. Always true.
  bool waitThenSend(Outgoing out, sundrelane::ProviderKind kind);
  QCoro::Task<> sendWhenReady(Outgoing out, sundrelane::ProviderKind kind, std::stop_token stop);
  QCoro::Task<> retrieveThenSend(Outgoing out, std::vector<sundrelane::ChatMessage> plain,
                                 std::vector<sundrelane::ChatMessage> withDocuments,
                                 std::vector<sundrelane::RetrievalSource> sources, sundrelane::WikiMode mode,
                                 sundrelane::Sensitivity sensitivity, Gated gated, std::stop_token stop);
  QCoro::Task<> runDigestTask(Outgoing out, std::shared_ptr<sundrelane::LLMProvider> provider, std::string model,
                              std::stop_token stop);
  QCoro::Task<> runStream(sundrelane::Uuid convoID, std::shared_ptr<sundrelane::LLMProvider> provider,
                          sundrelane::ChatRequest request, sundrelane::StreamingReply::Restore restore,
                          std::vector<std::string> sources, bool hasDocuments, bool sensitive, std::stop_token stop);
  // Every few seconds while the reply into `convoID` streams, writes that chat with the answer so far as
  // its cut-off last message (SendRules::cutOffAnswer, with `sources`) to its file only; finish stops it.
  void savePartialReplySoon(sundrelane::Uuid convoID, std::vector<std::string> sources);
  QCoro::Task<> sendReviewed(PendingSend pending, ReviewAction action);
  // Whether the open chat, its messages, the provider kind and the model are still those `pending` was
  // held with.
  bool reviewStillHolds(const PendingSend& pending) const;

  AppContext context_;
  SendHost& host_;
  // The next write of the streaming answer (savePartialReplySoon).
  std::unique_ptr<TimerHandle> partialSave_;
  TaskSlot digestTask_;
  // The Library search of a send, and the wait before it.
  TaskSlot retrievalTask_;
};

}  // namespace orvik
