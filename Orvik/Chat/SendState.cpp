#include "Chat/SendState.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>

#include "Base/GuardState.hpp"
#include "Base/StateSingleton.hpp"
#include "Documents/DocumentDigester.hpp"
#include "Models/PrivateModeError.hpp"
#include "Platform/Text.hpp"
#include "Records/AttachmentContext.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"
#include "Retrieval/WikiCommandParser.hpp"
#include "Retrieval/WikiMessageCommand.hpp"
#include "Sending/ChatTexts.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// How often the answer of a reply still streaming is written to its chat's file, so that a crash keeps it.
constexpr std::chrono::seconds partialSaveInterval{5};

}  // namespace

SendState::SendState(AppContext context, SendHost& host, QObject* parent)
    : SendPipeline(parent), context_(std::move(context)), host_(host) {}

SendState::~SendState() = default;

const Conversation* SendState::selectedChat() const {
  const auto id = host_.selectedID();
  return id ? host_.chats().chatInMemory(*id) : nullptr;
}

std::optional<Conversation> SendState::selectedConversation() const {
  const Conversation* chat = selectedChat();
  return chat ? std::optional(*chat) : std::nullopt;
}

void SendState::mutateSelected(const std::function<void(Conversation&)>& change) {
  const auto id = host_.selectedID();
  if (!id) return;
  // The open chat is in memory, so it is changed before this returns.
  host_.chats().changeChat(*id, [change](Conversation& chat) {
    change(chat);
    return true;
  });
}

void SendState::answerGrew(const std::string& answer) { host_.answerGrew(answer); }

bool SendState::send(const std::string& text) {
  if (auto goal = ChatTexts::agentGoal(text)) {
    host_.openAgent(*goal);
    return true;
  }
  WikiMessageCommand::Parsed parsed = WikiMessageCommand::parse(text);
  std::string message = Text::trimWhitespaceAndNewlines(parsed.text);
  if (message.empty()) return false;
  const auto chat = selectedConversation();
  if (!chat) return false;
  // Every message that names an open to-do with the word calendar offers to move it, sent or refused.
  emit messageSending(message);

  if (!reply().isStreaming() && !isRetrieving() && host_.takesLibraryCommands()) {
    if (const auto command = WikiCommandParser::parse(message, host_.sectionNames()))
      return host_.runLibraryCommand(*command, message);
  }

  if (sendBusy()) {
    // The chat that is busy already shows why; another chat is told.
    if (isAnswering(chat->id)) return false;
    context_.report(std::string(SendRules::busySentence));
    return false;
  }
  context_.clearChatNotices();

  Outgoing out{text, std::move(message), parsed.override, chat->id};
  const ModelSource& models = this->host_.models();
  const ProviderKind kind = models.providerKind();
  const std::string model = models.currentModel();
  if (kind == ProviderKind::ollama) {
    // With no model stored the choice falls to the installed models, which the server may list by now:
    // it is asked before the send is refused.
    if (!models.modelNames().contains(std::string(rawValue(kind))) && models.chatModels().empty())
      return waitThenSend(std::move(out), kind);
    // A status that says the server is not running is out of date once a message goes to it; and until the
    // server has said where the model runs, it is asked again.
    if (!models.ollamaRunning() || (!model.empty() && !models.runsHere(model) && !models.remoteModels().contains(model)))
      return waitThenSend(std::move(out), kind);
    return handOff(std::move(out), models.makeProvider(kind, std::nullopt, model), model);
  }
  if (const auto known = models.knownKey(kind))
    return handOff(std::move(out), models.makeProvider(kind, *known, model), model);
  return waitThenSend(std::move(out), kind);
}

bool SendState::waitThenSend(Outgoing out, ProviderKind kind) {
  // What the message waits for is asked off the main thread once; meanwhile it counts as taken.
  setWaitingConvoID(out.chatID);
  const std::stop_token stop = retrievalTask_.restart();
  sendWhenReady(std::move(out), kind, stop);
  return true;
}

bool SendState::sendBusy() const noexcept {
  return reply().isStreaming() || isRetrieving() || isDigesting() || waitingConvoID().has_value();
}

QCoro::Task<> SendState::sendWhenReady(Outgoing out, ProviderKind kind, std::stop_token stop) {
  QPointer<SendState> self(this);
  std::optional<std::string> key;
  if (kind == ProviderKind::ollama) {
    QCoro::Task<> refreshing = host_.models().refreshOllama();
    co_await refreshing;
  } else {
    QCoro::Task<std::optional<std::string>> reading = host_.models().apiKey(kind);
    key = co_await reading;
  }
  if (!self) co_return;
  setWaitingConvoID(std::nullopt);
  // The key and the models belong to the kind they were asked for, and the message to the chat it was
  // typed in.
  if (stop.stop_requested() || host_.selectedID() != out.chatID || host_.models().providerKind() != kind) {
    setDraftToRestore(out.typed);
    co_return;
  }
  const std::string typed = out.typed;
  const std::string model = host_.models().currentModel();
  if (!handOff(std::move(out), host_.models().makeProvider(kind, key, model), model)) setDraftToRestore(typed);
}

bool SendState::handOff(Outgoing out, std::shared_ptr<LLMProvider> provider, std::string model) {
  const ProviderKind kind = host_.models().providerKind();
  const auto refuse = [this](std::string sentence) {
    context_.report(std::move(sentence));
    return false;
  };
  const auto chat = selectedConversation();
  if (!chat) return false;
  if (!provider) return refuse(missingKeySentence(kind));
  if (model.empty()) return refuse(SendRules::noModelSentence(kind));
  if (host_.hideListFailed() && !provider->isLocal()) return refuse(std::string(SendRules::hideListUnreadableSentence));

  if (kind == ProviderKind::ollama &&
      AttachmentContext::needsDigest(AttachmentContext::listOf(chat->attachments), SendRules::localAttachmentBudget)) {
    setIsDigesting(true);
    setDigestStatus("Preparing your document…");
    const std::stop_token stop = digestTask_.restart();
    runDigestTask(std::move(out), std::move(provider), model, stop);
    return true;
  }

  // What the gate judges is what is sent: these messages, to this model, whatever the chat or the
  // model choice become meanwhile.
  SendRules::Outgoing messages = SendRules::outgoing(*chat, out.message, kind);
  const OutboundDecision first =
      SendRules::gate(host_.hideList()).evaluate(messages.withDocuments, chat->sensitivity, *provider);
  if (first.kind == OutboundDecision::Case::blockedSensitive) {
    // A local-server model that may run elsewhere is named: switching to the local kind would not help.
    if (kind == ProviderKind::ollama)
      return refuse(host_.models().remoteModels().contains(model) ? PrivateModeError::modelNotLocal(model).what()
                                                  : PrivateModeError::cannotConfirm(model).what());
    return refuse(std::string(SendRules::privateChatSentence));
  }

  const WikiMode mode = out.override.value_or(effectiveWikiMode(*chat, provider->isLocal()));
  std::vector<RetrievalSource> sources = mode == WikiMode::off ? std::vector<RetrievalSource>{} : host_.librarySources();
  if (!sources.empty()) {
    // The first gate's review waits for the second, which sees the Library excerpts too.
    setIsRetrieving(true);
    setRetrievingConvoID(chat->id);
    const std::stop_token stop = retrievalTask_.restart();
    retrieveThenSend(std::move(out), std::move(messages.plain), std::move(messages.withDocuments), std::move(sources),
                     mode, chat->sensitivity, Gated{std::move(provider), std::move(model), {}}, stop);
    return true;
  }
  Gated gated{std::move(provider), std::move(model), std::move(messages.withDocuments)};
  if (first.kind == OutboundDecision::Case::allowed) {
    start(out.message, std::move(gated), false, {}, std::nullopt);
    return true;
  }
  return hold(out, first.findings, std::nullopt, std::move(gated));
}

QCoro::Task<> SendState::retrieveThenSend(Outgoing out, std::vector<ChatMessage> plain,
                                         std::vector<ChatMessage> withDocuments, std::vector<RetrievalSource> sources,
                                         WikiMode mode, Sensitivity sensitivity, Gated gated, std::stop_token stop) {
  QPointer<SendState> self(this);
  auto retrieving = onPool([plain = std::move(plain), sources = std::move(sources), stop] {
    return KnowledgeRetriever(SendRules::retrievalLimits).retrieve(plain, sources, stop);
  });
  auto retrieved = co_await retrieving;
  if (!self) co_return;
  setIsRetrieving(false);
  setRetrievingConvoID(std::nullopt);
  // Stopped, or the user went to another chat: nothing goes out, and the message is not lost.
  if (stop.stop_requested() || host_.selectedID() != out.chatID) {
    setDraftToRestore(out.typed);
    co_return;
  }
  // The search leaves out what it cannot read, so only want of memory ends up here.
  if (!retrieved) {
    giveBack(out.typed, retrieved.error().sentence());
    co_return;
  }
  RetrievedContext context = std::move(retrieved).value();
  if (mode == WikiMode::automatic) context = context.keepingRelevant(out.message);
  if (context.isEmpty() && mode == WikiMode::always)
    context_.report(std::string(SendRules::noLibraryPagesNotice), NoticeContext::info());

  gated.messages = KnowledgeRetriever::augment(std::move(withDocuments), context);
  const OutboundDecision second = SendRules::gate(host_.hideList()).evaluate(gated.messages, sensitivity, *gated.provider);
  if (second.kind == OutboundDecision::Case::allowed) {
    start(out.message, std::move(gated), false, {}, std::move(context));
    co_return;
  }
  if (!hold(out, second.findings, std::move(context), std::move(gated))) setDraftToRestore(out.typed);
}

bool SendState::hold(const Outgoing& out, std::vector<PIIFinding> findings, std::optional<RetrievedContext> context,
                    Gated gated) {
  // One review at a time: a second held message never replaces the one the user is reading.
  if (pendingReview()) {
    context_.report(std::string(SendRules::reviewOpenSentence));
    return false;
  }
  const auto chat = selectedConversation();
  if (!chat) return false;
  setPendingReview(PendingSend{Uuid::random(), out.message, std::move(findings), std::move(context), chat->id,
                               host_.models().providerKind(), chat->messages, std::move(gated.model), std::move(gated.messages)});
  return true;
}

void SendState::stop() {
  reply().stop();
  digestTask_.restart();
  host_.chats().stopAttaching();
  retrievalTask_.restart();
}

WikiMode SendState::currentWikiMode() const {
  const Conversation* chat = selectedChat();
  if (chat == nullptr) return WikiMode::off;
  return effectiveWikiMode(*chat, host_.models().providerKind() == ProviderKind::ollama);
}

QCoro::Task<> SendState::runDigestTask(Outgoing out, std::shared_ptr<LLMProvider> provider, std::string model,
                                      std::stop_token stop) {
  QPointer<SendState> self(this);
  auto digesting =
      settled(ensureDigests(out.chatID, provider, model, SendRules::localAttachmentBudget, {}, stop));
  const auto digested = co_await digesting;
  if (!self) co_return;
  setIsDigesting(false);
  // Whatever ends the detour, a message that is not sent again comes back to the composer.
  if (stop.stop_requested()) {
    setDraftToRestore(out.typed);
    co_return;
  }
  if (!digested) {
    giveBack(out.typed, friendlyError(digested.error().exception(), *provider, model, true));
    co_return;
  }
  // Sent again as typed, so a per-message Library switch still applies.
  if (host_.selectedID() != out.chatID || !send(out.typed)) setDraftToRestore(out.typed);
}

QCoro::Task<> SendState::ensureDigests(Uuid convoID, std::shared_ptr<LLMProvider> provider, std::string model,
                                      std::size_t budget, DigestProgress progress, std::stop_token stop) {
  if (!provider->isLocal()) co_return;
  const auto chatOf = [this, convoID] { return host_.chats().chatInMemory(convoID); };
  const Conversation* chat = chatOf();
  if (!chat) co_return;
  const std::vector<Attachment> attachments = chat->attachments.value_or(std::vector<Attachment>{});
  if (!AttachmentContext::needsDigest(attachments, budget)) co_return;
  QPointer<SendState> self(this);

  if (chat->sensitivity == Sensitivity::sensitive) {
    auto verifying = onPool([provider, model, stop] { provider->verifyPrivate(model, stop); });
    const auto verified = co_await verifying;
    if (!verified) verified.error().rethrow();
    if (!self) co_return;
  }

  const std::size_t share = AttachmentContext::shareOf(budget, attachments.size());
  const DocumentDigester digester{provider, model, "none", 6000};
  // Each digest is stored on the chat as found by id now, so it lands in the right chat and attachment.
  const auto store = [this, convoID](const Uuid& attachmentID, std::function<void(Attachment&)> edit) {
    // Only a chat in memory, changed at once: `edit` may hold what lives no longer than this call.
    if (!host_.chats().chatInMemory(convoID)) return;
    host_.chats().changeChat(convoID, [attachmentID, edit = std::move(edit)](Conversation& chat) {
      if (!chat.attachments) return false;
      auto& held = *chat.attachments;
      const auto found = std::find_if(held.begin(), held.end(),
                                      [&](const Attachment& attachment) { return attachment.id == attachmentID; });
      if (found == held.end()) return false;
      edit(*found);
      return true;
    });
  };
  for (const Attachment& attachment : attachments) {
    if (!AttachmentContext::needsDigest(attachment, share)) continue;
    const auto report = [self, progress, name = attachment.name](const std::string& sentence) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, progress, line = name + ": " + sentence] {
            if (!self) return;
            if (!progress) self->setDigestStatus(line);
            else progress(line);
          },
          Qt::QueuedConnection);
    };
    auto digesting = onPool([digester, text = attachment.text, share, report, stop] {
      return digester.digest(text, share, report, stop);
    });
    auto digest = co_await digesting;
    if (!self) co_return;
    if (!digest && stop.stop_requested()) digest.error().rethrow();
    // A failed or blank digest is not asked for again: the document is cut to its share instead.
    if (!digest || Text::trimWhitespaceAndNewlines(digest.value()).empty()) {
      store(attachment.id, [](Attachment& a) { a.digestFailed = true; });
      if (!digest) digest.error().rethrow();
      continue;
    }
    store(attachment.id, [&](Attachment& a) { a.digest = std::move(digest).value(); });
  }
  if (const Conversation* done = chatOf()) host_.chats().persist(*done);
}

void SendState::start(std::string text, Gated gated, bool redact, std::set<std::string> keeping,
                     std::optional<RetrievedContext> context) {
  mutateSelected([&](Conversation& chat) {
    if (chat.messages.empty()) chat.title = ChatTexts::provisionalTitle(text);
    chat.messages.push_back(ChatMessage{Role::user, text, std::nullopt, std::nullopt});
  });
  const auto chat = selectedConversation();
  if (!chat) return;
  host_.chats().persist(*chat);

  // The request as it was gated: a document that finished reading or a model chosen since does not join it.
  ChatRequest request;
  request.messages = std::move(gated.messages);
  StreamingReply::Restore restore = [](std::string_view piece) { return std::string(piece); };
  if (redact) {
    RedactionResult masked = SendRules::gate(host_.hideList()).redact(request.messages, keeping);
    request.messages = std::move(masked.messages);
    masked.messages.clear();
    restore = [masked = std::move(masked)](std::string_view piece) { return masked.restore(piece); };
  }
  std::vector<std::string> sources = context ? context->sources() : std::vector<std::string>{};

  const std::stop_token stop = reply().begin(chat->id);

  request.model = std::move(gated.model);
  request.maxTokens = 4096;
  std::shared_ptr<LLMProvider> provider = std::move(gated.provider);
  if (provider->isLocal() && host_.models().thinkingModels().contains(request.model)) request.reasoningEffort = "medium";
  const bool hasDocuments = chat->attachments && !chat->attachments->empty();
  const bool sensitive = chat->sensitivity == Sensitivity::sensitive;
  runStream(chat->id, std::move(provider), std::move(request), std::move(restore), std::move(sources), hasDocuments,
            sensitive, stop);
}

QCoro::Task<> SendState::runStream(Uuid convoID, std::shared_ptr<LLMProvider> provider, ChatRequest request,
                                  StreamingReply::Restore restore, std::vector<std::string> sources,
                                  bool hasDocuments, bool sensitive, std::stop_token stop) {
  QPointer<SendState> self(this);
  const std::string model = request.model;
  if (sensitive) {
    auto verifying = onPool([provider, model, stop] { provider->verifyPrivate(model, stop); });
    const auto verified = co_await verifying;
    if (!self) co_return;
    // Refused or stopped: nothing goes out and no reply starts; the user's message stays stored.
    if (!verified || stop.stop_requested()) {
      if (!stop.stop_requested())
        context_.report(friendlyError(verified.error().exception(), *provider, model, hasDocuments));
      finish(convoID, {}, {}, std::nullopt);
      co_return;
    }
  }

  reply().open(restore, currentDate());
  savePartialReplySoon(convoID, sources);
  // The provider's thread touches nothing but the reply stream's inbox.
  auto streaming = onPool([provider, request = std::move(request), sink = reply().sink(), stop] {
    provider->streamEvents(request, sink, stop);
  });
  const auto streamed = co_await streaming;
  if (!self) co_return;
  reply().drain();  // what arrived before the end and is not yet shown

  std::string answer;
  std::optional<Thought> thought;
  if (const StreamingReply* streamed = reply().reply()) {
    answer = streamed->answer();
    if (const auto seconds = reply().thinkingSeconds(currentDate())) thought = Thought{streamed->reasoning(), *seconds};
  }
  // A stopped reply keeps what came, without an error line.
  if (!streamed && !stop.stop_requested())
    context_.report(friendlyError(streamed.error().exception(), *provider, model, hasDocuments, !answer.empty()));
  finish(convoID, std::move(answer), std::move(sources), std::move(thought));
}

void SendState::savePartialReplySoon(Uuid convoID, std::vector<std::string> sources) {
  partialSave_ = context_.timers->start(partialSaveInterval, [this, convoID, sources = std::move(sources)] {
    // The timer that fires now is let go once its own call has returned, never inside it.
    QMetaObject::invokeMethod(this, [fired = std::shared_ptr<TimerHandle>(std::move(partialSave_))] {},
                              Qt::QueuedConnection);
    const StreamingReply* streamed = reply().reply();
    if (reply().streamingConvoID() != convoID || !streamed) return;
    const Conversation* found = host_.chats().chatInMemory(convoID);
    if (!streamed->answer().empty() && found) {
      // Written to the file only: the chat in memory gets the answer when it ends, as it does without a crash.
      Conversation kept = *found;
      kept.messages.push_back(ChatMessage{Role::assistant, SendRules::cutOffAnswer(streamed->answer()),
                                          sources.empty() ? std::nullopt : std::optional(sources), std::nullopt});
      host_.chats().persist(kept);
    }
    savePartialReplySoon(convoID, sources);
  });
}

void SendState::finish(const Uuid& convoID, std::string text, std::vector<std::string> sources,
                      std::optional<Thought> thought) {
  // The reply's end and its stored answer reach the reply stream's readers as one change, so the message
  // list turns the live answer into the stored one in place.
  std::optional<ReplyStream::Batch> together(std::in_place, reply());
  partialSave_.reset();

  // Reasoning without an answer is kept with a line that says so, never dropped.
  const bool reasoningOnly = text.empty() && thought && !thought->text.empty();
  const Conversation* found = host_.chats().chatInMemory(convoID);
  const bool storing = (!text.empty() || reasoningOnly) && found;
  // The reasoning is kept under the place the answer takes before the answer is stored, while the reply
  // still streams, so that the list shows the stored answer with its reasoning at once and the live
  // answer's reasoning row stays where it is.
  if (storing && thought) {
    ThoughtMap kept = thoughts();
    kept[thoughtKey(convoID, found->messages.size())] = std::move(*thought);
    setThoughts(std::move(kept));
  }
  reply().end();

  // The streaming chat is kept in memory, so it is changed before changeChat returns.
  if (storing && host_.chats().chatInMemory(convoID)) {
    ChatMessage answer{Role::assistant, reasoningOnly ? std::string(SendRules::reasoningOnlyAnswer) : text,
                       sources.empty() ? std::nullopt : std::optional(std::move(sources)), std::nullopt};
    host_.chats().changeChat(convoID, [answer = std::move(answer)](Conversation& chat) {
      chat.messages.push_back(answer);
      return true;
    });
    together.reset();
    const Conversation chat = *host_.chats().chatInMemory(convoID);
    if (!reasoningOnly) host_.answerStored(text);
    host_.chats().persist(chat);
    if (!reasoningOnly && chat.messages.size() == 2) host_.chats().suggestTitle(convoID);
  }
  together.reset();
  // A locked chat left while it answered was kept open for the reply; with the reply stored it is sealed.
  if (host_.selectedID() != convoID) host_.lockWhenLeft(convoID);
}

void SendState::resolveReview(PendingSend pending, ReviewAction action) {
  // Taken by value: `pending` may be the held message itself, which the next line clears.
  setPendingReview(std::nullopt);
  // An answer to a review of something else sends nothing, and is recorded as what happened.
  if (action != ReviewAction::cancel && !reviewStillHolds(pending)) {
    recordSend(pending, ReviewAction::cancel);
    giveBack(pending.text, std::string(SendRules::reviewOutdatedSentence));
    return;
  }
  recordSend(pending, action);
  if (action == ReviewAction::cancel) return;
  sendReviewed(pending, action);
}

bool SendState::reviewStillHolds(const PendingSend& pending) const {
  const Conversation* chat = selectedChat();
  return chat && chat->id == pending.chatID && chat->messages == pending.reviewedMessages &&
         host_.models().providerKind() == pending.providerKind && host_.models().currentModel() == pending.model;
}

void SendState::giveBack(const std::string& text, std::string sentence) {
  context_.report(std::move(sentence));
  setDraftToRestore(text);
}

QCoro::Task<> SendState::sendReviewed(PendingSend pending, ReviewAction action) {
  QPointer<SendState> self(this);
  QCoro::Task<std::optional<std::string>> reading = host_.models().apiKey(pending.providerKind);
  std::optional<std::string> key;
  key = co_await reading;
  if (!self) co_return;
  // The answer holds only for what was reviewed, and one reply streams at a time.
  if (!reviewStillHolds(pending)) {
    giveBack(pending.text, std::string(SendRules::reviewOutdatedSentence));
    co_return;
  }
  if (sendBusy()) {
    giveBack(pending.text, std::string(SendRules::busySentence));
    co_return;
  }
  std::shared_ptr<LLMProvider> provider = host_.models().makeProvider(pending.providerKind, key, pending.model);
  if (!provider) {
    giveBack(pending.text, missingKeySentence(pending.providerKind));
    co_return;
  }
  // What was reviewed is what goes: a document that arrived during the review waits for the next message.
  start(pending.text, Gated{std::move(provider), pending.model, pending.request}, action == ReviewAction::sendHidden,
        {}, pending.context);
}

void SendState::recordSend(const PendingSend& pending, ReviewAction action) {
  host_.recordSend(ReviewOutcome::entry(currentDate(), host_.models().providerKind(), action, pending.findings));
}

void SendState::neverHide(const std::string& term) {
  host_.saveHideList(ReviewOutcome::neverHiding(host_.hideList(), term));
  modifyPendingReview([&](PendingSend& pending) { pending.findings = ReviewOutcome::withoutTerm(pending.findings, term); });
}

QCoro::Task<JobResult<ReviewOutcome::Preview>> SendState::previewHiding(std::string text) const {
  // The list as it is now.
  return orvik::previewHiding(host_.hideList(), std::move(text));
}

}  // namespace orvik
