// Conversation titles: the local model names a chat after its first exchange.
#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Platform/UntrustedMarker.hpp"
#include "Sending/ChatTexts.hpp"

namespace orvik {

using namespace sundrelane;

void AppModel::suggestTitle(const Uuid& id) {
  // Only a model on this computer is asked: a title request is not reviewed before it goes.
  if (models().providerKind() != ProviderKind::ollama) return;
  std::string model = models().currentModel();
  if (model.empty()) return;
  std::shared_ptr<LLMProvider> provider = models().makeProvider(ProviderKind::ollama, std::nullopt, model);
  if (!provider || !provider->isLocal()) return;
  const auto chat = findConversation(id);
  if (chat == conversations_.end() || chat->messages.size() < 2) return;
  std::string expected = ChatTexts::provisionalTitle(chat->messages[0].content);
  if (chat->title != expected) return;
  askTitle(id, std::move(provider), std::move(model), chat->sensitivity == Sensitivity::sensitive,
           chat->messages[0].content, chat->messages[1].content, std::move(expected));
}

QCoro::Task<> AppModel::askTitle(Uuid id, std::shared_ptr<LLMProvider> provider, std::string model, bool sensitive,
                                 std::string first, std::string second, std::string expected) {
  QPointer<AppModel> self(this);
  auto asking = onPool([provider, model, sensitive, first, second] {
    if (sensitive) provider->verifyPrivate(model, {});
    return ChatTexts::titleFromReply(
        provider->complete(ChatTexts::titleRequest(model, first, second, UntrustedMarker::make())));
  });
  // Every failure is silent, as the chat's title is only a suggestion: the provisional title stays.
  auto asked = co_await asking;
  const std::optional<std::string> title = std::move(asked).valueOrNothing().value_or(std::nullopt);
  if (!self || !title) co_return;
  // Looked up again by id: the user may have renamed or deleted the chat meanwhile.
  const auto chat = findConversation(id);
  if (chat == conversations_.end() || chat->title != expected) co_return;
  const auto position = static_cast<std::size_t>(chat - conversations_.begin());
  modifyConversations([&](ConversationList& list) { list[position].title = *title; });
  persist(conversations_[position]);
}

}  // namespace orvik
