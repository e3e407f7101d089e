#pragma once

// The practice mailbox's state made from a host of the test's own, without an app model or a window: a
// scripted local model plays the people, and the host records what reached the rest of the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "ChatModelFixture.hpp"
#include "GatedProvider.hpp"
#include "Mail/MailState.hpp"
#include "Platform/Dates.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"

namespace mail_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

// A host with a chosen model, no Library model, and one local provider the test scripts (or none).
class FakeHost final : public MailHost {
 public:
  std::string chosen = "persona-model";
  std::vector<std::string> installed;
  std::shared_ptr<LLMProvider> provider;

  std::string mailModel() const override { return chosen; }
  ProviderKind libraryKind() const override { return ProviderKind::anthropic; }
  std::string libraryModel() const override { return "cloud-model"; }
  std::vector<std::string> localModels() const override { return installed; }
  std::shared_ptr<LLMProvider> localProvider(const std::string&) const override { return provider; }

  // What the finders were handed: "todos" or "dates", the text and the title.
  std::vector<std::vector<std::string>> found;
  void extractTodos(const std::string& text, const std::string& title) override { found.push_back({"todos", text, title}); }
  void extractEvents(const std::string& text, const std::string& title) override { found.push_back({"dates", text, title}); }
  // The open chat, the chat's model, and what a draft gives: the draft, or the failure thrown.
  std::optional<OpenChat> chat;
  std::string draftModel = "chat-model";
  std::string chatModel() const override { return draftModel; }
  std::optional<OpenChat> openChat() const override { return chat; }
  std::variant<EmailDraft, std::exception_ptr> drafted = EmailDraft{"Subject", "Body"};
  // The instructions drafted from, each with its chat.
  std::vector<std::pair<Uuid, std::string>> drafts;
  QCoro::Task<EmailDraft> draftEmail(Uuid chatID, std::string instruction) override {
    drafts.emplace_back(chatID, instruction);
    if (const auto* failure = std::get_if<std::exception_ptr>(&drafted)) std::rethrow_exception(*failure);
    co_return std::get<EmailDraft>(drafted);
  }
  // The to-dos added, newest first, and the links handed to the mail program, which takes them while
  // `mailProgram`.
  std::vector<TodoItem> todos;
  void addTodo(TodoItem item) override { todos.insert(todos.begin(), std::move(item)); }
  bool mailProgram = true;
  std::vector<std::string> mailLinks;
  bool openMailLink(const std::string& url) override {
    if (!mailProgram) return false;
    mailLinks.push_back(url);
    return true;
  }
};

class MailStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  SecretBox box{SecretBox::generateKey()};
  FakeHost host;
  MailState mail{host, nullptr};
  Persona vera;
  MailMessage welcome;  // unread, in the inbox
  MailMessage asked;    // the user's mail to Vera, read, in sent

  void SetUp() override {
    mail.open(std::make_shared<MailStore>(dir.path(), box));
    mail.mailboxRead(std::nullopt);
    Mailbox start = mail.mailbox();
    vera = start.personas.at(1);
    welcome = start.messages.front();
    asked = start.send(vera.id, "Figures", "Could you send the March figures?", std::nullopt, currentDate());
    mail.setMailbox(std::move(start));
  }

  std::shared_ptr<GatedProvider> gate;

  void TearDown() override {
    if (gate) gate->open();
  }
  // The host's provider from now on: `reply` from a local or cloud model, held at its privacy check until
  // gate opens.
  std::shared_ptr<ScriptedProvider> script(bool local, ScriptedProvider::Reply reply, bool confirms = true) {
    auto scripted = std::make_shared<ScriptedProvider>(local, std::vector<ScriptedProvider::Reply>{reply}, confirms);
    if (gate) gate->open();
    gate = std::make_shared<GatedProvider>(scripted);
    host.provider = gate;
    return scripted;
  }
  const MailMessage* find(const Uuid& id) const {
    const auto& all = mail.mailbox().messages;
    const auto found = std::find_if(all.begin(), all.end(), [&](const MailMessage& m) { return m.id == id; });
    return found == all.end() ? nullptr : &*found;
  }
  // What the sealed file holds once every write has finished; nothing without a file.
  std::optional<Mailbox> onDisk() {
    EXPECT_TRUE(waitUntil([&] { return !mail.isSaving(); }));
    return MailStore(dir.path(), box).load();
  }
  // The mailbox in memory as the file keeps it: dates in whole seconds.
  Mailbox stored() const {
    Mailbox kept = mail.mailbox();
    for (MailMessage& message : kept.messages) message.date = std::chrono::floor<std::chrono::seconds>(message.date);
    return kept;
  }
};


}  // namespace mail_tests
