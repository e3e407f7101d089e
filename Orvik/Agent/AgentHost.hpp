#pragma once

#include <QFuture>
#include <QObject>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/KBReview.hpp"
#include "Base/BackgroundJob.hpp"
#include "Calendar/TodoItem.hpp"
#include "Guard/HideList.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/Workspace.hpp"
#include "Mail/EmailDrafter.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/HybridPageSelector.hpp"
#include "Retrieval/OutboundPrivacy.hpp"
#include "Retrieval/RetrievalSource.hpp"

namespace orvik {

// What the agent reaches of the rest of the app: the chats, the chat and Library models, the Library, the
// to-do list, the notice line, the desktop, and whether its sheet is up. The App gives one from the
// running app; a test gives its own. The agent's tools call it on its thread from the step loop's
// thread (queued), so it is a QObject, and a tool whose host went away fails instead of waiting.
// Main thread only.
class AgentHost : public QObject {
  Q_OBJECT

 public:
  explicit AgentHost(QObject* parent = nullptr) : QObject(parent) {}

  // A provider and the one model a piece of work goes to: no provider for a cloud kind without its key,
  // an empty model when none is chosen.
  struct ModelChoice {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
  };

  // -- The sheet and the start of a run --

  // Whether the agent sheet is up, and showing or closing it.
  virtual bool sheetShown() const = 0;
  virtual void showSheet(bool shown) = 0;
  // The chat model's name, shown while it plans or decides a step.
  virtual std::string modelName() const = 0;
  // The chat the user has open, which a run is planned from; none without one.
  virtual std::optional<sundrelane::Conversation> selectedChat() const = 0;
  // The chat provider and model a run is planned and stepped with; reads the API key first.
  virtual QCoro::Task<ModelChoice> chatModel() = 0;
  // Whether the hide list could not be read, so nothing may go to a cloud model.
  virtual bool hideListFailed() const = 0;
  // What may leave this computer in a Library search.
  virtual std::shared_ptr<const sundrelane::OutboundPrivacy> libraryPrivacy() const = 0;
  // Shows `sentence` on the app's error line.
  virtual void reportError(const std::string& sentence) = 0;

  // -- What a run's results become --

  // Whether a Library job works or its review waits, which nothing may replace.
  virtual bool libraryBusy() const = 0;
  // Opens `review` of Library changes in place of the idle Library job.
  virtual void openLibraryReview(KBReview review) = 0;
  // Appends `text` as an answer to chat `chatID` and saves it; false when that chat is gone.
  virtual bool addAnswerToChat(const sundrelane::Uuid& chatID, const std::string& text) = 0;
  // Hands `url` to the desktop; false when it refused.
  virtual bool openUrl(const std::string& url) = 0;

  // -- What the tools read and change --

  // One retrieval source per Library section with an open store.
  virtual std::vector<sundrelane::RetrievalSource> librarySources() = 0;
  virtual std::vector<sundrelane::Workspace> sections() const = 0;
  // The open store of section `id`, or nullptr.
  virtual std::shared_ptr<sundrelane::KnowledgeBase> openStore(const sundrelane::Uuid& id) const = 0;
  // Chat `id` as loaded now, or none.
  virtual std::optional<sundrelane::Conversation> chat(const sundrelane::Uuid& id) const = 0;
  virtual std::vector<sundrelane::TodoItem> todos() const = 0;
  virtual void setTodos(std::vector<sundrelane::TodoItem> todos) = 0;
  // Whether the to-do list has a store to be saved into.
  virtual bool canSaveTodos() const = 0;
  // Saves the whole to-do list through its one writer; the write's outcome, or nothing without a store.
  virtual std::optional<QFuture<std::optional<JobError>>> saveTodos() = 0;
  // The chat model's e-mail draft from chat `chatID` and `instruction`.
  virtual QCoro::Task<sundrelane::EmailDraft> draftEmail(sundrelane::Uuid chatID, std::string instruction) = 0;
  // The Library's provider and model, which prepare Library changes.
  virtual QCoro::Task<ModelChoice> libraryModel() = 0;
  virtual std::shared_ptr<sundrelane::HybridPageSelector> selector(const sundrelane::Uuid& section) = 0;
  virtual sundrelane::HideList hideList() const = 0;
};

}  // namespace orvik
