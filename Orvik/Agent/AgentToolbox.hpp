#pragma once

#include <QPointer>

#include <functional>
#include <stop_token>
#include <vector>

#include <QCoroTask>

#include "Agent/AgentEnvironment.hpp"
#include "Agent/AgentError.hpp"
#include "AgentHost.hpp"
#include "Base/KBReview.hpp"
#include "Mail/EmailDrafter.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// The agent's seven tools against the app's data, for one run of the chat `conversationID`: it searches
// and reads the Library, reads the chat's attachments, lists and adds to-dos, drafts e-mails from that
// chat and proposes Library changes for a later review. It never asks the user: the step loop asks before
// every changing tool. The drafts and proposals it makes are kept here, with the run they belong to, so a
// stopped run's late result never lands on a newer one. Nothing is written to the Library and no mail is
// sent. Results and refusals are sentences for the model.
//
// Thread rule: made, read and dropped on the host's (main) thread; `perform` is the one operation called
// from the thread that runs the step loop. The toolbox must outlive the step loop that uses it.
class AgentToolbox final : public sundrelane::AgentEnvironment {
 public:
  AgentToolbox(AgentHost& host, sundrelane::Uuid conversationID);

  const sundrelane::Uuid& conversationID() const noexcept { return conversationID_; }

  // The failure of a tool whose host went away before it ended.
  static sundrelane::AgentToolError closedError();

  // Runs `call` on the host's thread and waits for its result there; call it from any other thread (the
  // step loop's), never from the host's own. Throws what performOnMain throws, and
  // AgentToolError(failed) when the host goes away before the tool ends.
  sundrelane::AgentObservation perform(const sundrelane::AgentCall& call, std::stop_token stop) override;

  // The tool's result. Throws AgentToolError (badArguments and notFound with the sentences for the model,
  // failed for a to-do that could not be saved) and, unchanged, what the e-mail drafter and the Library
  // update engine throw. Main thread; the waits run on the thread pool.
  QCoro::Task<sundrelane::AgentObservation> performOnMain(sundrelane::AgentCall call, std::stop_token stop = {});

  // The e-mail drafts and Library proposals of this run, in the order they were made.
  const std::vector<sundrelane::EmailDraft>& emailDrafts() const noexcept { return emailDrafts_; }
  const std::vector<WikiProposal>& wikiProposals() const noexcept { return wikiProposals_; }
  // Called after a draft or a proposal was added.
  std::function<void()> onResults;

 private:
  QCoro::Task<sundrelane::AgentObservation> searchWikis(sundrelane::AgentArgs args, std::stop_token stop);
  QCoro::Task<sundrelane::AgentObservation> readPage(sundrelane::AgentArgs args);
  sundrelane::AgentObservation readDocument(const sundrelane::AgentArgs& args) const;
  sundrelane::AgentObservation listTodos() const;
  QCoro::Task<sundrelane::AgentObservation> addTodo(sundrelane::AgentArgs args);
  QCoro::Task<sundrelane::AgentObservation> draftEmail(sundrelane::AgentArgs args);
  QCoro::Task<sundrelane::AgentObservation> proposeWikiChange(sundrelane::AgentArgs args, std::stop_token stop);

  // The host; throws AgentToolError(failed) when it is gone.
  AgentHost& host() const;

  QPointer<AgentHost> host_;
  sundrelane::Uuid conversationID_;
  std::vector<sundrelane::EmailDraft> emailDrafts_;
  std::vector<WikiProposal> wikiProposals_;
};

}  // namespace orvik
