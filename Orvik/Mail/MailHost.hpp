#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Calendar/TodoItem.hpp"
#include "Mail/EmailDraft.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// What the practice mailbox reaches of the rest of the app: the user's choice of the model that plays the
// people, the Library's model and the installed local models it falls back on, and a provider of the
// local model server; the to-do and date finders a thread is handed to; and, for the e-mail draft, the
// open chat, its model, the to-do list and the desktop's mail program. The App gives one from the running
// app; a test gives its own. Main thread only.
class MailHost {
 public:
  virtual ~MailHost() = default;

  // The model the user chose to play the people; empty leaves the choice to the fallbacks.
  virtual std::string mailModel() const = 0;
  // The provider kind and model of Library work.
  virtual sundrelane::ProviderKind libraryKind() const = 0;
  virtual std::string libraryModel() const = 0;
  // The installed local models, in the server's order.
  virtual std::vector<std::string> localModels() const = 0;
  // A fresh provider of the local model server, without a key, for `model`; nullptr when none can be made.
  virtual std::shared_ptr<sundrelane::LLMProvider> localProvider(const std::string& model) const = 0;

  // Has the Library's model propose to-dos, or dates, found in `text` for the user to review.
  virtual void extractTodos(const std::string& text, const std::string& title) = 0;
  virtual void extractEvents(const std::string& text, const std::string& title) = 0;

  // The chat open now: its id and title; none when no chat is selected.
  struct OpenChat {
    sundrelane::Uuid id;
    std::string title;
  };
  virtual std::optional<OpenChat> openChat() const = 0;
  // The chat's model, which drafts.
  virtual std::string chatModel() const = 0;
  // Drafts an e-mail from chat `chat` and `instruction` with the chat's provider and model; throws the
  // drafter's failures.
  virtual QCoro::Task<sundrelane::EmailDraft> draftEmail(sundrelane::Uuid chat, std::string instruction) = 0;
  // Puts `item` at the top of the to-do list and saves the list.
  virtual void addTodo(sundrelane::TodoItem item) = 0;
  // Hands a mailto link to the desktop's mail program; false when there is none to take it.
  virtual bool openMailLink(const std::string& url) = 0;
};

}  // namespace orvik
