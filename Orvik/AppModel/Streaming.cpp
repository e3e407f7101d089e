// The reply stream: the user's message stored, the request built, the provider's pieces read into the
// streaming fields, and the finished answer stored.
#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

#include "AppModel/AppModel.hpp"
#include "Sending/ChatTexts.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Events handed from the provider's thread to the main thread. The provider's thread wakes the main
// thread only when the inbox was empty, so a fast stream costs one wake per batch, not one per piece.
class StreamInbox {
 public:
  // Adds one event; true when the reader must be woken for it.
  bool push(const StreamEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    return events_.size() == 1;
  }
  std::vector<StreamEvent> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<StreamEvent> events_;
};

// A check or stream that ran off the main thread: its error, or nothing. QtConcurrent carries only its own
// exception type, so the error comes back as a value.
template <class Work>
std::exception_ptr errorOf(Work&& work) {
  try {
    std::forward<Work>(work)();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace

std::string AppModel::thoughtKey(const Uuid& convoID, std::size_t index) {
  return convoID.string() + "#" + std::to_string(index);
}

void AppModel::start(std::string text, std::shared_ptr<LLMProvider> provider, bool redact,
                     std::set<std::string> keeping, std::optional<RetrievedContext> context) {
  mutateSelected([&](Conversation& chat) {
    if (chat.messages.empty()) chat.title = ChatTexts::provisionalTitle(text);
    chat.messages.push_back(ChatMessage{Role::user, text, std::nullopt, std::nullopt});
  });
  const auto chat = selectedConversation();
  if (!chat) return;
  persist(*chat);

  ChatRequest request;
  request.messages = SendRules::requestMessages(*chat, providerKind_, context);
  StreamingReply::Restore restore = [](std::string_view piece) { return std::string(piece); };
  if (redact) {
    RedactionResult masked = SendRules::gate(hideList_).redact(request.messages, keeping);
    request.messages = std::move(masked.messages);
    masked.messages.clear();
    restore = [masked = std::move(masked)](std::string_view piece) { return masked.restore(piece); };
  }
  std::vector<std::string> sources = context ? context->sources() : std::vector<std::string>{};

  setIsStreaming(true);
  setStreamingConvoID(chat->id);
  setStreamingText({});

  request.model = currentModel();
  request.maxTokens = 4096;
  if (provider->isLocal() && thinkingModels_.contains(request.model)) request.reasoningEffort = "medium";
  const bool hasDocuments = chat->attachments && !chat->attachments->empty();
  const bool sensitive = chat->sensitivity == Sensitivity::sensitive;
  const std::stop_token stop = streamTask_.restart();
  runStream(chat->id, std::move(provider), std::move(request), std::move(restore), std::move(sources), hasDocuments,
            sensitive, stop);
}

QCoro::Task<> AppModel::runStream(Uuid convoID, std::shared_ptr<LLMProvider> provider, ChatRequest request,
                                  StreamingReply::Restore restore, std::vector<std::string> sources,
                                  bool hasDocuments, bool sensitive, std::stop_token stop) {
  QPointer<AppModel> self(this);
  const std::string model = request.model;
  if (sensitive) {
    QFuture<std::exception_ptr> verifying =
        QtConcurrent::run([provider, model, stop] { return errorOf([&] { provider->verifyPrivate(model, stop); }); });
    std::exception_ptr refused;
    refused = co_await verifying;
    if (!self) co_return;
    // Refused or stopped: nothing goes out and no reply starts; the user's message stays stored.
    if (refused || stop.stop_requested()) {
      if (!stop.stop_requested()) setErrorMessage(friendlyError(refused, *provider, model, hasDocuments));
      finish(convoID, {}, {}, std::nullopt);
      co_return;
    }
  }

  const Date opened = currentDate();
  setStreamStartedAt(opened);
  setAnswerStartedAt(std::nullopt);
  setStreamingThinking({});
  // Main thread only: the provider's thread touches nothing but the inbox.
  auto reply = std::make_shared<StreamingReply>(restore, opened);
  auto inbox = std::make_shared<StreamInbox>();
  auto drain = [self, reply, inbox] {
    if (!self) return;
    for (const StreamEvent& event : inbox->take()) self->applyStreamEvent(*reply, event);
  };
  QFuture<std::exception_ptr> streaming = QtConcurrent::run([provider, request = std::move(request), inbox, drain, stop] {
    return errorOf([&] {
      provider->streamEvents(
          request,
          [&](const StreamEvent& event) {
            if (inbox->push(event)) QMetaObject::invokeMethod(QCoreApplication::instance(), drain, Qt::QueuedConnection);
          },
          stop);
    });
  });
  std::exception_ptr failure;
  failure = co_await streaming;
  if (!self) co_return;
  drain();  // what arrived before the end and is not yet shown

  // A stopped reply keeps what came, without an error line.
  if (failure && !stop.stop_requested()) setErrorMessage(friendlyError(failure, *provider, model, hasDocuments));
  std::optional<Thought> thought;
  if (const auto seconds = reply->thinkingSeconds(currentDate())) thought = Thought{reply->reasoning(), *seconds};
  finish(convoID, reply->answer(), std::move(sources), std::move(thought));
}

void AppModel::applyStreamEvent(StreamingReply& reply, const StreamEvent& event) {
  // The fields are brought up to date from where the text changed, never copied whole.
  const StreamingReply::Change change = reply.add(event, currentDate());
  if (change.reasoning) {
    StreamingReply::catchUp(streamingThinking_, reply.reasoning(), change.from);
    emit streamingThinkingChanged();
    return;
  }
  if (change.firstAnswer) setAnswerStartedAt(reply.answeredAt());
  StreamingReply::catchUp(streamingText_, reply.answer(), change.from);
  emit streamingTextChanged();
  if (voiceReadHandler) voiceReadHandler(streamingText_);
}

void AppModel::finish(const Uuid& convoID, std::string text, std::vector<std::string> sources,
                      std::optional<Thought> thought) {
  setIsStreaming(false);
  setStreamingConvoID(std::nullopt);
  setStreamingText({});
  setStreamingThinking({});
  setStreamStartedAt(std::nullopt);
  setAnswerStartedAt(std::nullopt);

  // Reasoning without an answer is kept with a line that says so, never dropped.
  const bool reasoningOnly = text.empty() && thought && !thought->text.empty();
  const auto found = findConversation(convoID);
  if ((!text.empty() || reasoningOnly) && found != conversations_.end()) {
    const auto position = static_cast<std::size_t>(found - conversations_.begin());
    ChatMessage answer{Role::assistant, reasoningOnly ? std::string(SendRules::reasoningOnlyAnswer) : text,
                       sources.empty() ? std::nullopt : std::optional(std::move(sources)), std::nullopt};
    modifyConversations([&](ConversationList& list) { list[position].messages.push_back(std::move(answer)); });
    const Conversation chat = conversations_[position];
    if (thought) {
      ThoughtMap kept = thoughts_;
      kept[thoughtKey(convoID, chat.messages.size() - 1)] = std::move(*thought);
      setThoughts(std::move(kept));
    }
    if (!reasoningOnly && voiceReplyHandler) voiceReplyHandler(text);
    persist(chat);
    if (!reasoningOnly && chat.messages.size() == 2) suggestTitle(convoID);
  }
  // A locked chat left while it answered was kept open for the reply; with the reply stored it is sealed.
  if (selectedID_ != convoID) lockWhenLeft(convoID);
}

}  // namespace orvik
