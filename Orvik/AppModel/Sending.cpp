// Sending a message: the road from the composer to the digests, the Library search, the privacy review or
// the reply.
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Models/PrivateModeError.hpp"
#include "Platform/Text.hpp"
#include "Records/AttachmentContext.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"
#include "Retrieval/WikiCommandParser.hpp"
#include "Retrieval/WikiMessageCommand.hpp"
#include "Sending/ChatTexts.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

bool AppModel::send(const QString& text) { return send(text.toStdString()); }

bool AppModel::send(const std::string& text) {
  if (auto goal = ChatTexts::agentGoal(text)) {
    openAgent(*goal);
    return true;
  }
  WikiMessageCommand::Parsed parsed = WikiMessageCommand::parse(text);
  std::string message = Text::trimWhitespaceAndNewlines(parsed.text);
  if (message.empty()) return false;
  const auto chat = selectedConversation();
  if (!chat) return false;
  // Every message that names an open to-do with the word calendar offers to move it, sent or refused.
  emit messageSending(message);

  if (!reply_.isStreaming() && !isRetrieving_ && kbJob().isIdle() && wikiCommandHandler) {
    std::vector<std::string> names;
    for (const Workspace& workspace : workspaces()) names.push_back(workspace.name);
    if (const auto command = WikiCommandParser::parse(message, names)) return wikiCommandHandler(*command, message);
  }

  if (sendBusy()) {
    // The chat that is busy already shows why; another chat is told.
    if (isAnswering(chat->id)) return false;
    setErrorMessage(std::string(SendRules::busySentence));
    return false;
  }
  setErrorMessage(std::nullopt);
  setInfoNotice(std::nullopt);

  Outgoing out{text, std::move(message), parsed.override, chat->id};
  const ModelSource& models = this->models();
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

bool AppModel::waitThenSend(Outgoing out, ProviderKind kind) {
  // What the message waits for is asked off the main thread once; meanwhile it counts as taken.
  setWaitingConvoID(out.chatID);
  const std::stop_token stop = retrievalTask_.restart();
  sendWhenReady(std::move(out), kind, stop);
  return true;
}

bool AppModel::sendUnderWay() const noexcept { return waitingConvoID_ || isRetrieving_ || isDigesting_; }

void AppModel::waitingConvoIDAssigned(const OptionalUuid&) { emit sendUnderWayChanged(); }
void AppModel::isRetrievingAssigned(const bool&) { emit sendUnderWayChanged(); }
void AppModel::isDigestingAssigned(const bool&) { emit sendUnderWayChanged(); }

bool AppModel::sendBusy() const noexcept {
  return reply_.isStreaming() || isRetrieving_ || isDigesting_ || waitingConvoID_.has_value();
}

bool AppModel::isAnswering(const Uuid& chatID) const noexcept {
  return (reply_.isStreaming() && reply_.streamingConvoID() == chatID) ||
         (isRetrieving_ && retrievingConvoID_ == chatID) || waitingConvoID_ == chatID;
}

QCoro::Task<> AppModel::sendWhenReady(Outgoing out, ProviderKind kind, std::stop_token stop) {
  QPointer<AppModel> self(this);
  std::optional<std::string> key;
  if (kind == ProviderKind::ollama) {
    QCoro::Task<> refreshing = models().refreshOllama();
    co_await refreshing;
  } else {
    QCoro::Task<std::optional<std::string>> reading = models().apiKey(kind);
    key = co_await reading;
  }
  if (!self) co_return;
  setWaitingConvoID(std::nullopt);
  // The key and the models belong to the kind they were asked for, and the message to the chat it was
  // typed in.
  if (stop.stop_requested() || selectedID_ != out.chatID || models().providerKind() != kind) {
    setDraftToRestore(out.typed);
    co_return;
  }
  const std::string typed = out.typed;
  const std::string model = models().currentModel();
  if (!handOff(std::move(out), models().makeProvider(kind, key, model), model)) setDraftToRestore(typed);
}

bool AppModel::handOff(Outgoing out, std::shared_ptr<LLMProvider> provider, std::string model) {
  const ProviderKind kind = models().providerKind();
  const auto refuse = [this](std::string sentence) {
    setErrorMessage(std::move(sentence));
    return false;
  };
  const auto chat = selectedConversation();
  if (!chat) return false;
  if (!provider) return refuse(missingKeySentence(kind));
  if (model.empty()) return refuse(SendRules::noModelSentence(kind));
  if (hideListFailed_ && !provider->isLocal()) return refuse(std::string(SendRules::hideListUnreadableSentence));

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
      SendRules::gate(hideList_).evaluate(messages.withDocuments, chat->sensitivity, *provider);
  if (first.kind == OutboundDecision::Case::blockedSensitive) {
    // A local-server model that may run elsewhere is named: switching to the local kind would not help.
    if (kind == ProviderKind::ollama)
      return refuse(models().remoteModels().contains(model) ? PrivateModeError::modelNotLocal(model).what()
                                                  : PrivateModeError::cannotConfirm(model).what());
    return refuse(std::string(SendRules::privateChatSentence));
  }

  const WikiMode mode = out.override.value_or(effectiveWikiMode(*chat, provider->isLocal()));
  std::vector<RetrievalSource> sources = mode == WikiMode::off ? std::vector<RetrievalSource>{} : librarySources();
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

QCoro::Task<> AppModel::retrieveThenSend(Outgoing out, std::vector<ChatMessage> plain,
                                         std::vector<ChatMessage> withDocuments, std::vector<RetrievalSource> sources,
                                         WikiMode mode, Sensitivity sensitivity, Gated gated, std::stop_token stop) {
  QPointer<AppModel> self(this);
  auto retrieving = onPool([plain = std::move(plain), sources = std::move(sources), stop] {
    return KnowledgeRetriever(SendRules::retrievalLimits).retrieve(plain, sources, stop);
  });
  auto retrieved = co_await retrieving;
  if (!self) co_return;
  setIsRetrieving(false);
  setRetrievingConvoID(std::nullopt);
  // Stopped, or the user went to another chat: nothing goes out, and the message is not lost.
  if (stop.stop_requested() || selectedID_ != out.chatID) {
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
  if (context.isEmpty() && mode == WikiMode::always) setInfoNotice(std::string(SendRules::noLibraryPagesNotice));

  gated.messages = KnowledgeRetriever::augment(std::move(withDocuments), context);
  const OutboundDecision second = SendRules::gate(hideList_).evaluate(gated.messages, sensitivity, *gated.provider);
  if (second.kind == OutboundDecision::Case::allowed) {
    start(out.message, std::move(gated), false, {}, std::move(context));
    co_return;
  }
  if (!hold(out, second.findings, std::move(context), std::move(gated))) setDraftToRestore(out.typed);
}

bool AppModel::hold(const Outgoing& out, std::vector<PIIFinding> findings, std::optional<RetrievedContext> context,
                    Gated gated) {
  // One review at a time: a second held message never replaces the one the user is reading.
  if (pendingReview_) {
    setErrorMessage(std::string(SendRules::reviewOpenSentence));
    return false;
  }
  const auto chat = selectedConversation();
  if (!chat) return false;
  setPendingReview(PendingSend{Uuid::random(), out.message, std::move(findings), std::move(context), chat->id,
                               models().providerKind(), chat->messages, std::move(gated.model), std::move(gated.messages)});
  return true;
}

void AppModel::stop() {
  reply_.stop();
  digestTask_.restart();
  chats().stopAttaching();
  retrievalTask_.restart();
}

WikiMode AppModel::currentWikiMode() const {
  const Conversation* chat = selectedChat();
  if (chat == nullptr) return WikiMode::off;
  return effectiveWikiMode(*chat, models().providerKind() == ProviderKind::ollama);
}

QString AppModel::currentWikiModeForQml() const {
  const std::string_view raw = rawValue(currentWikiMode());
  return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

}  // namespace orvik
