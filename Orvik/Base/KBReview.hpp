#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Library/AppliedChange.hpp"
#include "Library/KBUpdateProposal.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// The proposal for one Library section; a review holds at most one per section (its identity).
struct WikiProposal {
  sundrelane::Uuid workspaceID;
  std::string workspaceName;
  sundrelane::KBUpdateProposal proposal;  // the validated page changes for the section

  bool operator==(const WikiProposal&) const = default;
};

// Proposed Library changes awaiting the user's approval. Identity: `id`, fresh for every review.
struct KBReview {
  sundrelane::Uuid id;
  std::string conversationTitle;
  std::vector<WikiProposal> groups;  // one per section that received changes, in job order
  // The changes carry out an explicit instruction and may replace existing text (a Library command, the
  // agent); false when they only add text (a saved conversation, an imported document).
  bool isInstruction = false;
  // Made from a Private conversation: a page revision asked for from the review stays local.
  bool isPrivate = false;
  // Who received the conversation to make it, in order (a cloud service, then whoever it hands the text
  // to); empty when it was made on this computer. Kept with the review, so that its note never names a
  // provider chosen after it was made.
  std::vector<std::string> recipients;
};

// What a page revision gave: the revised body, or the sentence saying why there is none.
struct PageRevisionResult {
  std::optional<std::string> body;
  std::string failure;
};

// The state of the one Library update job. Has no equality: every assignment is a change.
struct KBJobState {
  struct Idle {};
  struct Working {};
  std::variant<Idle, Working, KBReview> state;

  static KBJobState idle() { return {}; }
  static KBJobState working() { return {Working{}}; }
  static KBJobState review(KBReview review) { return {std::move(review)}; }

  bool isIdle() const noexcept { return std::holds_alternative<Idle>(state); }
  bool isWorking() const noexcept { return std::holds_alternative<Working>(state); }
  // The review waiting for the user, or nullptr.
  const KBReview* reviewOrNull() const noexcept { return std::get_if<KBReview>(&state); }
};

// What one approved save changed in one section, kept so that the last save can be undone.
struct WikiApplied {
  sundrelane::Uuid workspaceID;
  std::vector<sundrelane::AppliedChange> changes;  // as written

  bool operator==(const WikiApplied&) const = default;  // for Qt's type registry; the model publishes every assignment
};

}  // namespace orvik
