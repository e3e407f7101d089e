#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Calendar/ProposedEvent.hpp"
#include "Calendar/TodoExtractor.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// To-dos a model proposed from a text, awaiting the user's approval. Identity: `id`, fresh for every review.
struct TodoReview {
  sundrelane::Uuid id;
  std::string conversationTitle;                    // the source's title
  std::optional<sundrelane::Uuid> conversationID;   // the source chat; none for a note, mail or friend chat
  std::vector<sundrelane::TodoExtractor::Proposed> items;

  bool operator==(const TodoReview&) const = default;
};

// Calendar events a model proposed from a text, awaiting the user's approval. Identity: `id`.
struct EventReview {
  sundrelane::Uuid id;
  std::string sourceTitle;
  std::vector<sundrelane::ProposedEvent> items;

  bool operator==(const EventReview&) const = default;
};

}  // namespace orvik
