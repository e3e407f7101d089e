#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ChatMessage.hpp"
#include "Retrieval/RetrievedPage.hpp"

namespace sundrelane {

// The result of one retrieval: the pages chosen, in order, and the system message carrying them. As the
// retriever builds it, the message is present exactly when there are pages. A value.
struct RetrievedContext {
  std::vector<RetrievedPage> pages;
  std::optional<ChatMessage> systemMessage;

  bool isEmpty() const noexcept { return pages.empty(); }

  // The source key of every page, in page order.
  std::vector<std::string> sources() const;

  // The pages that relate to `text`, in their order: those sharing at least two words
  // (KeywordPageSelector::words) with the title and excerpt together, or exactly one that is also in the
  // title. With pages left, the system message is built anew for them with a fresh marker (also when
  // nothing was dropped); with none, the context is empty and has no message. Any thread.
  // Throws Crypto::CryptoError(randomSourceFailed) only when the system's random source fails.
  RetrievedContext keepingRelevant(std::string_view text) const;

  bool operator==(const RetrievedContext&) const = default;
};

}  // namespace sundrelane
