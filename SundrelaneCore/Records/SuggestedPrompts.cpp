/*
 * Holds the prompt tables and picks from them. `choose` fills one list in a fixed order,
 * attachment, Library, then general prompts, and cuts it to the count last, so earlier groups win
 * when room is short.
 */
#include "Records/SuggestedPrompts.hpp"

#include <cstddef>

namespace sundrelane::SuggestedPrompts {

const std::vector<Prompt>& attachmentPrompts() {
  // Built once, on the first call, even when threads race; the returned reference stays valid
  // between calls.
  static const std::vector<Prompt> prompts{
      {"Summarize the attached document", "Summarize the attached document in five short bullets.", "doc.text"},
      {"Pull out dates, names and numbers",
       "List the dates, names and numbers in the attached document, with where each appears.", "list.number"},
  };
  return prompts;
}

const std::vector<Prompt>& libraryPrompts() {
  static const std::vector<Prompt> prompts{
      {"What does my Library already say?", "Using my Library, what do I already know about ",
       "text.book.closed"},
      {"Find what I decided before", "Search my Library for what I decided about ", "magnifyingglass"},
  };
  return prompts;
}

const std::vector<Prompt>& generalPrompts() {
  static const std::vector<Prompt> prompts{
      {"Think through a decision", "Help me think through a decision. Ask me questions first, one at a time.",
       "arrow.triangle.branch"},
      {"Learn something, then quiz me", "Explain this in plain words, then quiz me with three questions: ",
       "graduationcap"},
      {"Draft an email I can edit", "Draft a short, polite email that I can edit before sending. It is about: ",
       "envelope"},
      {"Plan my week", "Help me plan my week. Here is what I need to get done: ", "calendar"},
      {"Make a messy note tidy", "Tidy up these notes into clear headings and bullets, keeping every fact: ",
       "text.alignleft"},
      {"Remember something", "Remember that ", "tray.and.arrow.down"},
  };
  return prompts;
}

std::vector<Prompt> choose(bool hasAttachment, bool hasWiki, int count, std::int64_t rotation) {
  // Must come before the cast, which would turn a negative count into a huge size.
  if (count <= 0) return {};
  const auto wanted = static_cast<std::size_t>(count);
  // Remainders instead of an absolute value: |INT64_MIN| does not exist, its remainders do.
  const auto general = generalPrompts().size();
  // Rotation -8 leaves remainder -2, so the start is 2. The 6 matches the table's length; the last
  // remainder keeps the index in range should the table shrink.
  const auto start = static_cast<std::size_t>(rotation < 0 ? -(rotation % 6) : rotation % 6) % general;
  // Compared with 0, not 1, because -3 % 2 is -1.
  const bool odd = rotation % 2 != 0;

  std::vector<Prompt> list;
  if (hasAttachment) list = attachmentPrompts();
  if (hasWiki) list.push_back(libraryPrompts()[odd ? 1 : 0]);
  // One lap at most, so no prompt repeats however large the count; start 4 gives 4, 5, 0, 1.
  for (std::size_t offered = 0; offered < general && list.size() < wanted; ++offered)
    list.push_back(generalPrompts()[(start + offered) % general]);
  // Needed because the first two groups are added unchecked: with an attachment and count 1, two
  // prompts are cut to one.
  if (list.size() > wanted) list.resize(wanted);
  return list;
}

}  // namespace sundrelane::SuggestedPrompts
