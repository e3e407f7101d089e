// What the privacy gate judged is what is sent: a model chosen, or a document that arrives, while a message
// is on its way (its Library search, its review) does not change the request that goes out. Driven against
// a loopback model server, checking what reaches it.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Chat/ChatHeaderView.hpp"
#include "Chat/ChatPage.hpp"
#include "LoopbackModelServer.hpp"
#include "SendingFixture.hpp"
#include "Sending/SendRules.hpp"

namespace gated_request_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The text of the document that arrives late; it must never reach the model with the message before it.
const std::string kLateDocument = "The vault code is 4471.";

class GatedRequestTest : public SendingFixture {
 protected:
  LoopbackModelServer server;
  std::vector<fs::path> chosenFiles;

  void SetUp() override {
    Services services = testServices(server.http.baseURL());
    services.filePanel = [this](FilePanelRequest, std::function<void(std::vector<fs::path>)> answer) {
      answer(chosenFiles);
    };
    model = makeModel(std::move(services));
    wire();
    providerFactory = server.factory();
    // The server says which model runs here and which elsewhere.
    QCoro::waitFor(models().refreshOllama());
    ASSERT_TRUE(models().runsHere(kHere));
    ASSERT_TRUE(models().remoteModels().contains(kElsewhere));
    HideList patternsOnly;
    patternsOnly.findNames = false;
    guard().setHideList(patternsOnly);
    std::ofstream(dir / "late.txt") << kLateDocument;
    chosenFiles = {dir / "late.txt"};
  }

  // Adds the late document to the selected chat as a finished reading would.
  void documentJoins() {
    model->mutateSelected([](Conversation& chat) {
      chat.attachments = std::vector<Attachment>{Attachment::make(Uuid::random(), "late.txt", kLateDocument, false)};
    });
  }

  // The request of the reply, the first that reached the server (a title may be asked after it).
  nlohmann::json replyRequest() {
    const auto bodies = server.chatBodies();
    if (bodies.empty()) return {};
    return nlohmann::json::parse(bodies.front());
  }
};

}  // namespace

TEST_F(GatedRequestTest, WhatChangesDuringTheLibrarySearchStaysOutOfTheRequest) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"a model the server forwards elsewhere is chosen", [this] { models().setModel(kElsewhere); }},
      {"a document joins the chat", [this] { documentJoins(); }},
      {"a document finishes reading",
       [this] {
         chats().attachFiles();
         ASSERT_TRUE(waitUntil([&] { return !chats().attachStatus(); }));
       }},
  };
  ChatPage page;
  page.setModel(&top().chatScreen());
  ChatHeaderView header;
  header.setModel(&top().chatScreen());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    models().setModel(kHere);
    const auto embedder = std::make_shared<HeldEmbedder>();
    openLibrary(embedder);
    Conversation chat = chatWith({});
    chat.wikiMode = WikiMode::always;
    select(chat);
    const auto before = server.replyBodies().size();

    ASSERT_TRUE(model->sending().send("How do I feed the sourdough starter?"));
    ASSERT_TRUE(waitUntil([&] { return embedder->calls > 0; })) << "the Library search never started";
    // The screens let attaching and choosing the model wait meanwhile.
    EXPECT_FALSE(page.canAttach());
    EXPECT_FALSE(header.canChooseModel());
    c.meanwhile();
    embedder->released = true;
    waitIdle();
    EXPECT_TRUE(page.canAttach());
    EXPECT_TRUE(header.canChooseModel());

    const auto bodies = server.replyBodies();
    ASSERT_GT(bodies.size(), before);
    const nlohmann::json request = nlohmann::json::parse(bodies[before]);
    EXPECT_EQ(request.at("model"), kHere);
    EXPECT_EQ(bodies[before].find(kLateDocument), std::string::npos);
    EXPECT_NE(bodies[before].find("Feed the sourdough starter daily"), std::string::npos) << "the Library excerpt";
    ASSERT_TRUE(waitUntil([&] { return this->chat(chat.id).messages.size() == 2; }));
  }
  // A document read meanwhile joins its chat once the message has gone.
  ASSERT_TRUE(waitUntil([&] { return model->selectedChat()->attachments.has_value(); }));
  EXPECT_EQ(model->selectedChat()->attachments->front().text, kLateDocument);
}

TEST_F(GatedRequestTest, TheReviewedRequestIsTheOneSentWhateverArrivedDuringTheReview) {
  struct Case {
    const char* action;
    bool detailShown;  // the reviewed detail goes as written
  };
  for (const Case c : {Case{"sendAsWritten", true}, Case{"sendHidden", false}}) {
    SCOPED_TRACE(c.action);
    models().setModel(kElsewhere);
    select(chatWith({}));
    const auto before = server.replyBodies().size();
    ASSERT_TRUE(model->sending().send("Write to " + kEmail + " please"));
    ASSERT_TRUE(waitUntil([&] { return model->sending().pendingReview().has_value(); }));
    documentJoins();
    model->sending().resolveReview(QString::fromStdString(model->sending().pendingReview()->id.string()), QString::fromLatin1(c.action));
    ASSERT_TRUE(waitUntil([&] { return server.replyBodies().size() > before; }));
    waitIdle();
    const std::string body = server.replyBodies()[before];
    EXPECT_EQ(nlohmann::json::parse(body).at("model"), kElsewhere);
    EXPECT_EQ(body.find(kLateDocument), std::string::npos);
    EXPECT_EQ(body.find(kEmail) != std::string::npos, c.detailShown);
  }
}

// Choosing another model while the review is open makes the answer send nothing: it was given for the
// other model.
TEST_F(GatedRequestTest, AReviewAnsweredAfterTheModelChangedSendsNothing) {
  models().setModel(kElsewhere);
  select(chatWith({}));
  ASSERT_TRUE(model->sending().send("Write to " + kEmail + " please"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().pendingReview().has_value(); }));
  const PendingSend held = *model->sending().pendingReview();
  models().setModel(kHere);
  model->sending().resolveReview(held, ReviewAction::sendAsWritten);
  settle();
  EXPECT_TRUE(server.chatBodies().empty());
  EXPECT_EQ(model->notices().error(), std::string(SendRules::reviewOutdatedSentence));
  EXPECT_EQ(model->sending().draftToRestore(), "Write to " + kEmail + " please");
}

}  // namespace gated_request_tests
