#pragma once

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/KBReview.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/PageSummary.hpp"
#include "Library/Workspace.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace orvik {

// What making files and importing documents reach of the rest of the app: the open chat, the chat model,
// the Library's sections and its review, and the desktop. The App gives one from the running app; a test
// gives its own. Main thread only.
class DocumentsHost {
 public:
  virtual ~DocumentsHost() = default;

  // A provider and the one model a draft goes to: no provider for a cloud kind without its key, an empty
  // model when none is chosen.
  struct ModelChoice {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
  };

  // -- The chat --

  // The chat the user has open, or nullptr; valid until the chat list next changes.
  virtual const sundrelane::Conversation* selectedChat() const = 0;
  // The chat model's name as the sheet shows it while it writes.
  virtual std::string modelName() const = 0;
  // The chat's provider kind now.
  virtual sundrelane::ProviderKind providerKind() const = 0;
  // A fresh provider of `kind` with its API key, and the kind's chat model.
  virtual QCoro::Task<ModelChoice> chatModel(sundrelane::ProviderKind kind) = 0;
  // Whether the hide list could not be read, so nothing may go to a cloud model.
  virtual bool hideListFailed() const = 0;
  // What may leave this computer with a request.
  virtual std::shared_ptr<const sundrelane::OutboundPrivacy> libraryPrivacy() const = 0;

  // -- The Library --

  virtual std::vector<sundrelane::Workspace> sections() const = 0;
  // The listed pages of section `id`; none for a section not listed yet.
  virtual std::vector<sundrelane::PageSummary> sectionPages(const sundrelane::Uuid& id) const = 0;
  // The open store of section `id`, or nullptr.
  virtual std::shared_ptr<sundrelane::KnowledgeBase> openStore(const sundrelane::Uuid& id) const = 0;
  // Whether any section has an open store.
  virtual bool hasOpenStore() const = 0;
  // Whether a Library job works or its review waits, which nothing may replace.
  virtual bool libraryBusy() const = 0;
  // Shows `review` of new pages in place of the idle Library job, its sheet in front.
  virtual void openLibraryReview(KBReview review) = 0;

  // -- The desktop --

  // Shows `file` selected in the file manager.
  virtual void revealFile(const std::filesystem::path& file) = 0;
  // The bus name of the portal whose save dialog is asked first.
  virtual std::string filePortal() const = 0;
};

}  // namespace orvik
