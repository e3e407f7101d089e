#pragma once

// The feed reader's surroundings in a test: a fetcher that trusts the loopback server, a Library model
// that answers as scripted, and what would have opened or gone to the Library.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Feeds/FeedsHost.hpp"
#include "Platform/HttpError.hpp"
#include "support/TestHttpServer.hpp"

namespace orvik::test {

using sundrelane::ChatMessage;
using sundrelane::ChatRequest;
using sundrelane::FeedFetchConfiguration;
using sundrelane::FeedFetcher;
using sundrelane::HttpError;
using sundrelane::LLMProvider;
using sundrelane::OutboundPrivacy;
using sundrelane::Uuid;
using sundrelane::Workspace;

// A model for Library work that answers with `answer`, or fails when it is empty, and keeps what it was
// asked.
class ScriptedModel final : public LLMProvider {
 public:
  std::string id() const override { return local ? "ollama" : "anthropic"; }
  std::string displayName() const override { return "Scripted"; }
  bool isLocal() const override { return local; }
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token) const override {
    {
      const std::lock_guard lock(mutex);
      for (const ChatMessage& message : request.messages) asked += message.content + "\n";
    }
    ++calls;
    if (answer.empty()) throw HttpError(HttpError::Case::timedOut);
    onText(answer);
  }

  bool local = true;
  std::string answer;
  mutable std::mutex mutex;
  mutable std::string asked;
  mutable std::atomic<int> calls{0};
};

// The network, the desktop and the Library of a test: a fetcher that trusts the loopback server, a list
// of what would have opened in the browser, and the Library's sections and the imports it was handed.
class FakeFeedsHost final : public FeedsHost {
 public:
  struct Import {
    std::string text;
    std::string title;
    Uuid section;
    std::string folder;
  };

  FeedFetcher feedFetcher() const override {
    return FeedFetcher([] {
      FeedFetchConfiguration configuration = FeedFetcher::standardConfiguration();
      configuration.session.trustedCertificates = TestHttpServer::certificateAuthority();
      return configuration;
    });
  }
  void openUrl(const std::string& url) override { opened.push_back(url); }
  std::vector<Workspace> sections() const override { return library; }
  QCoro::Task<ModelChoice> libraryModel() override { co_return ModelChoice{model, modelName}; }
  bool hideListFailed() const override { return hideListUnread; }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return nullptr; }
  void reviewImport(std::string text, std::string title, Uuid section, std::string folder) override {
    imports.push_back({std::move(text), std::move(title), section, std::move(folder)});
  }
  void reportError(std::string sentence) override { errors.push_back(std::move(sentence)); }

  std::vector<std::string> opened;
  std::vector<Workspace> library;
  std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();
  std::string modelName = "sorter";
  bool hideListUnread = false;
  std::vector<Import> imports;
  std::vector<std::string> errors;
};

inline sundrelane::Workspace section(std::string name, std::string templateID = "personal") {
  sundrelane::Workspace made;
  made.id = sundrelane::Uuid::random();
  made.name = std::move(name);
  made.templateID = std::move(templateID);
  return made;
}

}  // namespace orvik::test
