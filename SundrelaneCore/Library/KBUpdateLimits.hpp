#pragma once

#include <algorithm>
#include <cstddef>

namespace sundrelane {

// Every bound of one Library update: how much the model is shown and how much it may write. Lengths
// count user-perceived characters; a limit admits a text whose length equals it. A value; callers start
// from the defaults and change single fields.
struct KBUpdateLimits {
  std::size_t maxEdits = 8;                    // edits accepted from one answer
  std::size_t maxBodyCharacters = 40000;       // longest page body that may be written
  std::size_t maxPagesShown = 5;               // pages the page selector is asked for
  std::size_t maxPageCharactersShown = 8000;   // longest excerpt of one page; a longer page is shown cut
  std::size_t maxTotalPageCharacters = 20000;  // page text over all pages shown
  std::size_t maxAppendCharacters = 8000;      // longest text one addition may add
  std::size_t maxAttachmentCharacters = 20000; // attached-document text in the prompt and the evidence
  std::size_t maxConversationCharacters = 24000;
  bool allowRewrite = false;  // an existing page shown whole may be replaced, not only added to
  double shrinkWarningFraction = 0.5;  // a rewrite removing more than this share of a page is flagged

  // The limits for a second attempt after the model reported the prompt too long: the prompt's five
  // budgets brought down to at most 2 pages, 3000 characters a page, 6000 of page text, 6000 of
  // documents and 8000 of conversation; everything else unchanged.
  KBUpdateLimits fittedAfterPromptTooLong() const noexcept {
    KBUpdateLimits smaller = *this;
    smaller.maxPagesShown = std::min<std::size_t>(maxPagesShown, 2);
    smaller.maxPageCharactersShown = std::min<std::size_t>(maxPageCharactersShown, 3000);
    smaller.maxTotalPageCharacters = std::min<std::size_t>(maxTotalPageCharacters, 6000);
    smaller.maxAttachmentCharacters = std::min<std::size_t>(maxAttachmentCharacters, 6000);
    smaller.maxConversationCharacters = std::min<std::size_t>(maxConversationCharacters, 8000);
    return smaller;
  }

  bool operator==(const KBUpdateLimits&) const = default;
};

}  // namespace sundrelane
