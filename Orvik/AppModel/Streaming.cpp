// The reply stream: the user's message stored, the request built, the provider's pieces read into the
// reply stream (ReplyStream), and the finished answer stored.
#include <QPointer>

#include <chrono>

#include "AppModel/AppModel.hpp"
#include "Sending/ChatTexts.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// How often the answer of a reply still streaming is written to its chat's file, so that a crash keeps it.
constexpr std::chrono::seconds partialSaveInterval{5};

}  // namespace

std::string AppModel::thoughtKey(const Uuid& convoID, std::size_t index) {
  return convoID.string() + "#" + std::to_string(index);
}

void AppModel::start(std::string text, Gated gated, bool redact, std::set<std::string> keeping,
                     std::optional<RetrievedContext> context) {
  mutateSelected([&](Conversation& chat) {
    if (chat.messages.empty()) chat.title = ChatTexts::provisionalTitle(text);
    chat.messages.push_back(ChatMessage{Role::user, text, std::nullopt, std::nullopt});
  });
  const auto chat = selectedConversation();
  if (!chat) return;
  persist(*chat);

  // The request as it was gated: a document that finished reading or a model chosen since does not join it.
  ChatRequest request;
  request.messages = std::move(gated.messages);
  StreamingReply::Restore restore = [](std::string_view piece) { return std::string(piece); };
  if (redact) {
    RedactionResult masked = SendRules::gate(hideList_).redact(request.messages, keeping);
    request.messages = std::move(masked.messages);
    masked.messages.clear();
    restore = [masked = std::move(masked)](std::string_view piece) { return masked.restore(piece); };
  }
  std::vector<std::string> sources = context ? context->sources() : std::vector<std::string>{};

  const std::stop_token stop = reply_.begin(chat->id);

  request.model = std::move(gated.model);
  request.maxTokens = 4096;
  std::shared_ptr<LLMProvider> provider = std::move(gated.provider);
  if (provider->isLocal() && models().thinkingModels().contains(request.model)) request.reasoningEffort = "medium";
  const bool hasDocuments = chat->attachments && !chat->attachments->empty();
  const bool sensitive = chat->sensitivity == Sensitivity::sensitive;
  runStream(chat->id, std::move(provider), std::move(request), std::move(restore), std::move(sources), hasDocuments,
            sensitive, stop);
}

QCoro::Task<> AppModel::runStream(Uuid convoID, std::shared_ptr<LLMProvider> provider, ChatRequest request,
                                  StreamingReply::Restore restore, std::vector<std::string> sources,
                                  bool hasDocuments, bool sensitive, std::stop_token stop) {
  QPointer<AppModel> self(this);
  const std::string model = request.model;
  if (sensitive) {
    auto verifying = onPool([provider, model, stop] { provider->verifyPrivate(model, stop); });
    const auto verified = co_await verifying;
    if (!self) co_return;
    // Refused or stopped: nothing goes out and no reply starts; the user's message stays stored.
    if (!verified || stop.stop_requested()) {
      if (!stop.stop_requested())
        setErrorMessage(friendlyError(verified.error().exception(), *provider, model, hasDocuments));
      finish(convoID, {}, {}, std::nullopt);
      co_return;
    }
  }

  reply_.open(restore, currentDate());
  savePartialReplySoon(convoID, sources);
  // The provider's thread touches nothing but the reply stream's inbox.
  auto streaming = onPool([provider, request = std::move(request), sink = reply_.sink(), stop] {
    provider->streamEvents(request, sink, stop);
  });
  const auto streamed = co_await streaming;
  if (!self) co_return;
  reply_.drain();  // what arrived before the end and is not yet shown

  std::string answer;
  std::optional<Thought> thought;
  if (const StreamingReply* reply = reply_.reply()) {
    answer = reply->answer();
    if (const auto seconds = reply_.thinkingSeconds(currentDate())) thought = Thought{reply->reasoning(), *seconds};
  }
  // A stopped reply keeps what came, without an error line.
  if (!streamed && !stop.stop_requested())
    setErrorMessage(friendlyError(streamed.error().exception(), *provider, model, hasDocuments, !answer.empty()));
  finish(convoID, std::move(answer), std::move(sources), std::move(thought));
}

void AppModel::savePartialReplySoon(Uuid convoID, std::vector<std::string> sources) {
  partialSave_ = timers_->start(partialSaveInterval, [this, convoID, sources = std::move(sources)] {
    // The timer that fires now is let go once its own call has returned, never inside it.
    QMetaObject::invokeMethod(this, [fired = std::shared_ptr<TimerHandle>(std::move(partialSave_))] {},
                              Qt::QueuedConnection);
    const StreamingReply* reply = reply_.reply();
    if (reply_.streamingConvoID() != convoID || !reply) return;
    const auto found = findConversation(convoID);
    if (!reply->answer().empty() && found != conversations().end()) {
      // Written to the file only: the chat in memory gets the answer when it ends, as it does without a crash.
      Conversation kept = *found;
      kept.messages.push_back(ChatMessage{Role::assistant, SendRules::cutOffAnswer(reply->answer()),
                                          sources.empty() ? std::nullopt : std::optional(sources), std::nullopt});
      persist(kept);
    }
    savePartialReplySoon(convoID, sources);
  });
}

void AppModel::finish(const Uuid& convoID, std::string text, std::vector<std::string> sources,
                      std::optional<Thought> thought) {
  // The reply's end and its stored answer reach the reply stream's readers as one change, so the message
  // list turns the live answer into the stored one in place.
  std::optional<ReplyStream::Batch> together(std::in_place, reply_);
  partialSave_.reset();

  // Reasoning without an answer is kept with a line that says so, never dropped.
  const bool reasoningOnly = text.empty() && thought && !thought->text.empty();
  auto found = findConversation(convoID);
  const bool storing = (!text.empty() || reasoningOnly) && found != conversations().end();
  // The reasoning is kept under the place the answer takes before the answer is stored, while the reply
  // still streams, so that the list shows the stored answer with its reasoning at once and the live
  // answer's reasoning row stays where it is.
  if (storing && thought) {
    ThoughtMap kept = thoughts_;
    kept[thoughtKey(convoID, found->messages.size())] = std::move(*thought);
    setThoughts(std::move(kept));
    found = findConversation(convoID);
  }
  reply_.end();

  if (storing && found != conversations().end()) {
    const auto position = static_cast<std::size_t>(found - conversations().begin());
    ChatMessage answer{Role::assistant, reasoningOnly ? std::string(SendRules::reasoningOnlyAnswer) : text,
                       sources.empty() ? std::nullopt : std::optional(std::move(sources)), std::nullopt};
    modifyConversations([&](ConversationList& list) { list[position].messages.push_back(std::move(answer)); });
    together.reset();
    const Conversation chat = conversations()[position];
    if (!reasoningOnly && voiceReplyHandler) voiceReplyHandler(text);
    persist(chat);
    if (!reasoningOnly && chat.messages.size() == 2) suggestTitle(convoID);
  }
  together.reset();
  // A locked chat left while it answered was kept open for the reply; with the reply stored it is sealed.
  if (selectedID_ != convoID) locks().lockWhenLeft(convoID);
}

}  // namespace orvik
