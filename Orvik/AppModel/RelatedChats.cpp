// Related chats and Library pages for the open chat, and ratings of answers.
#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Guard/PIIDetector.hpp"
#include "Models/ProviderError.hpp"
#include "Records/ChatList.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The limits of the related-pages search.
constexpr RetrievalLimits kRelatedLimits{5, 14000, 5000, 3};
constexpr std::size_t kRelatedChats = 4;

}  // namespace

void AppModel::refreshRelated() {
  const auto chat = selectedConversation();
  const auto query = chat ? ChatList::relatedQuery(*chat) : std::nullopt;
  if (!query) {
    // A search still running finds relatedFor changed and drops its answer.
    setRelatedPages({});
    setRelatedChats({});
    setRelatedFor({});
    return;
  }
  if (relatedFor_ == query->key) return;
  setRelatedFor(query->key);
  std::vector<Conversation> among;
  for (const Conversation* searchable : searchableConversations()) among.push_back(*searchable);
  setRelatedChats(ConversationRelator::related(query->query, among, chat->id, kRelatedChats));

  std::vector<RetrievalSource> sources = librarySources();
  const std::stop_token stop = relatedTask_.restart();
  if (sources.empty()) {
    setRelatedPages({});
    return;
  }
  retrieveRelatedPages(query->key, query->query, std::move(sources), stop);
}

QCoro::Task<> AppModel::retrieveRelatedPages(std::string key, std::string query, std::vector<RetrievalSource> sources,
                                             std::stop_token stop) {
  QPointer<AppModel> self(this);
  auto retrieving = onPool([query, sources = std::move(sources), stop] {
    return KnowledgeRetriever(kRelatedLimits).retrieve({ChatMessage{Role::user, query, {}, {}}}, sources, stop);
  });
  const auto retrieved = co_await retrieving;
  // Until then the earlier pages stay; an answer for another chat or message is never shown.
  if (!self || stop.stop_requested() || self->relatedFor_ != key) co_return;
  // The search leaves out what it cannot read, so only want of memory ends up here.
  if (!retrieved) {
    setErrorMessage(retrieved.error().sentence());
    co_return;
  }
  setRelatedPages(retrieved.value().pages);
}

void AppModel::rateMessage(const Uuid& conversationID, std::int64_t index, std::int64_t rating) {
  const auto chat = findConversation(conversationID);
  if (chat == conversations_.end()) return;
  Conversation rated = *chat;
  if (!ChatList::rate(rated, index, rating)) return;
  const auto position = chat - conversations_.begin();
  modifyConversations([&](ConversationList& list) { list[static_cast<std::size_t>(position)] = rated; });
  persist(rated);
}

QCoro::Task<EmailDraft> AppModel::draftEmail(Uuid conversationID, std::string instruction) {
  const auto found = findConversation(conversationID);
  if (found == conversations_.end()) throw KBUpdateError::noUsableResponse();
  const Conversation chat = *found;  // copied: the list may change while the provider is made
  QPointer<AppModel> self(this);
  QCoro::Task<ModelProvider> making = models().modelProvider(models().providerKind());
  auto [made, model] = co_await making;
  if (!self) throw KBUpdateError::noUsableResponse();
  if (!made) throw ProviderError::missingAPIKey();
  // Nothing goes to a cloud model while the hide list cannot be read.
  if (hideListFailed_ && !made->isLocal()) throw KBUpdateError::hideListUnreadable();
  const bool local = made->isLocal();
  EmailDrafter drafter{std::move(made), model, PrivacyGate(PIIDetector(hideList_.findNames, hideList_)),
                       local ? std::optional<std::string>("none") : std::nullopt};
  auto drafting = onPool([drafter = std::move(drafter), conversation = chat, instruction] {
    return drafter.draft(conversation, instruction);
  });
  auto drafted = co_await drafting;
  if (!drafted) drafted.error().rethrow();
  co_return std::move(drafted).value();
}

}  // namespace orvik
