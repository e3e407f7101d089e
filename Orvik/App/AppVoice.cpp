// The voice's side of the App: what the voice reaches of the other features, and what it hears of them.

#include <ranges>

#include "App/App.hpp"
#include "App/Hotkeys.hpp"

namespace orvik {

using namespace sundrelane;

// Carries the voice's requests to the open chat and the send pipeline, and tells the voice when
// either changes. The host keeps only a reference to the App and looks its states up at each call,
// so it can be made before them but must not be called until chats_ and sending_ are set.
// connectVoice needs both sending_ and voice_ in place.
class App::ModelVoiceHost final : public VoiceHost {
 public:
  explicit ModelVoiceHost(App& app) : app_(app) {}

  Preferences& preferences() override { return app_.model_.preferences(); }
  void openChatForVoice(bool fresh) override {
    if (fresh || app_.chats_->selectedChat() == nullptr) app_.chats_->newConversation(false);
  }
  bool send(const std::string& text) override { return app_.sending_->send(text); }
  // A send held for review counts too: nothing streams yet, but the turn is still open.
  bool replying() const override {
    const SendState& sending = *app_.sending_;
    return sending.reply().isStreaming() || sending.sendUnderWay() || sending.pendingReview().has_value();
  }
  std::string shownReply() const override {
    const SendState& sending = *app_.sending_;
    // While an answer streams, the chat's messages do not hold it yet, so the loop below would
    // find an older one.
    if (sending.reply().isStreaming()) return sending.reply().streamingText();
    const Conversation* chat = app_.chats_->selectedChat();
    if (chat == nullptr) return {};
    // Newest first: for user, assistant, user it skips the last and returns the second; a chat
    // without an answer gives an empty string.
    for (const ChatMessage& message : std::views::reverse(chat->messages))
      if (message.role == Role::assistant) return message.content;
    return {};
  }
  void bringForward() override { orvik::bringForward(app_.mainWindow_); }

 private:
  App& app_;
};

std::unique_ptr<VoiceHost> App::voiceHostOf(App& app) { return std::make_unique<ModelVoiceHost>(app); }

VoiceState::Reach App::voiceReachOf(AppModel& model, VoiceHost& host) {
  return VoiceState::Reach{std::move(model.synthesiser_), model.voiceReadHandler, model.voiceReplyHandler,
                           nullptr, &host};
}

void App::connectVoice() {
  SendState& sending = *sending_;
  VoiceState& voice = *voice_;
  // Queued: the pipeline stores an answer after its stream has ended, and the voice must hear both first.
  for (auto settled : {&SendPipeline::sendUnderWayChanged, &SendPipeline::pendingReviewChanged})
    QObject::connect(&sending, settled, &voice, &VoiceState::replySettled, Qt::QueuedConnection);
  QObject::connect(&sending.reply(), &ReplyStream::stateChanged, &voice, &VoiceState::replySettled,
                   Qt::QueuedConnection);
  // The answer the voice card shows.
  for (auto changed : {&ReplyStream::stateChanged, &ReplyStream::textChanged})
    QObject::connect(&sending.reply(), changed, &voice, &VoiceState::shownReplyChanged);
  // With nothing streaming, the shown answer comes from the selected chat's messages, so either
  // change can alter it.
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged})
    QObject::connect(&model_, changed, &voice, &VoiceState::shownReplyChanged);
}

}  // namespace orvik
