/*
 * Pins down the prompt tables word for word and the rule that picks from them. choose gives both
 * attachment prompts first, then one library prompt, then fills up from the general table,
 * starting at a place set by the rotation. Results are turned back into short names such as "A1",
 * so that a failure shows table and position. The last test runs through small counts and
 * rotations to check length and uniqueness.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Records/SuggestedPrompts.hpp"

namespace suggested_prompts_tests {

using namespace sundrelane;
using SuggestedPrompts::Prompt;

namespace {

// Prompts named by table and number: "A1", "L2", "G0" ...
std::string nameOf(const Prompt& prompt) {
  // Looks a prompt up by its value and gives the letter with its place counted from `first`; an
  // empty text means it is not in this table. General prompts count from 0, so that "G4" is the
  // entry a rotation of 4 starts with.
  const auto find = [&](const std::vector<Prompt>& table, const char* letter, int first) -> std::string {
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i] == prompt) return letter + std::to_string(static_cast<int>(i) + first);
    return {};
  };
  for (auto name : {find(SuggestedPrompts::attachmentPrompts(), "A", 1),
                    find(SuggestedPrompts::libraryPrompts(), "L", 1), find(SuggestedPrompts::generalPrompts(), "G", 0)})
    if (!name.empty()) return name;
  return "?";
}

std::vector<std::string> namesOf(const std::vector<Prompt>& prompts) {
  std::vector<std::string> names;
  for (const auto& prompt : prompts) names.push_back(nameOf(prompt));
  return names;
}

}  // namespace

// A change of wording or order in the tables has to be made here as well; order counts because the
// names and the rotation go by position.
TEST(SuggestedPrompts, TablesHoldTheWordsAsWritten) {
  const std::vector<Prompt> attachment{
      {"Summarize the attached document", "Summarize the attached document in five short bullets.", "doc.text"},
      {"Pull out dates, names and numbers",
       "List the dates, names and numbers in the attached document, with where each appears.", "list.number"},
  };
  const std::vector<Prompt> library{
      {"What does my Library already say?", "Using my Library, what do I already know about ",
       "text.book.closed"},
      {"Find what I decided before", "Search my Library for what I decided about ", "magnifyingglass"},
  };
  const std::vector<Prompt> general{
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
  EXPECT_EQ(SuggestedPrompts::attachmentPrompts(), attachment);
  EXPECT_EQ(SuggestedPrompts::libraryPrompts(), library);
  EXPECT_EQ(SuggestedPrompts::generalPrompts(), general);
}

TEST(SuggestedPrompts, ChoosesAttachmentThenLibraryThenRotatedGeneralPrompts) {
  constexpr auto mostNegative = std::numeric_limits<std::int64_t>::min();
  constexpr auto mostPositive = std::numeric_limits<std::int64_t>::max();
  // The rotation's size without its sign decides: odd takes L2 and even L1, and the remainder by 6
  // gives the first general prompt, wrapping after G5. So rotation 7 gives L2 and G1, and -7 gives
  // the same; a floored remainder would start at G5. A count of zero or less gives an empty list.
  const struct Case {
    bool attachment;
    bool library;
    int count;
    std::int64_t rotation;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, 4, 0, {"G0", "G1", "G2", "G3"}},
      {false, false, 4, 5, {"G5", "G0", "G1", "G2"}},
      {false, true, 4, 7, {"L2", "G1", "G2", "G3"}},
      {false, true, 4, 8, {"L1", "G2", "G3", "G4"}},
      {true, true, 4, 2, {"A1", "A2", "L1", "G2"}},
      {true, false, 4, 3, {"A1", "A2", "G3", "G4"}},
      {true, false, 1, 3, {"A1"}},
      {true, true, 2, 3, {"A1", "A2"}},
      {true, true, 3, 3, {"A1", "A2", "L2"}},
      {false, true, 1, 1, {"L2"}},
      {false, false, 10, 2, {"G2", "G3", "G4", "G5", "G0", "G1"}},
      {true, true, 20, 1, {"A1", "A2", "L2", "G1", "G2", "G3", "G4", "G5", "G0"}},
      {false, false, 0, 0, {}},
      {true, true, -3, 0, {}},
      {false, true, 4, -7, {"L2", "G1", "G2", "G3"}},
      {false, false, 2, -6, {"G0", "G1"}},
      {false, false, 2, 366, {"G0", "G1"}},
      // Both extremes: the most negative value has no absolute value in 64 bits, yet it is even and leaves 2.
      {false, true, 3, mostNegative, {"L1", "G2", "G3"}},
      {false, true, 3, mostPositive, {"L2", "G1", "G2"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(namesOf(SuggestedPrompts::choose(c.attachment, c.library, c.count, c.rotation)), c.expected)
        << "attachment " << c.attachment << ", library " << c.library << ", count " << c.count << ", rotation "
        << c.rotation;
}

TEST(SuggestedPrompts, NeverListsAPromptTwice) {
  // Rotations from -13 to 13 make more than two full turns of six in each direction.
  for (const bool attachment : {false, true})
    for (const bool library : {false, true})
      for (int count = 0; count <= 12; ++count)
        for (std::int64_t rotation = -13; rotation <= 13; ++rotation) {
          const auto names = namesOf(SuggestedPrompts::choose(attachment, library, count, rotation));
          // Two attachment prompts, one library prompt and six general ones make at most 9, so
          // counts 10 to 12 get a shorter list rather than repeats.
          const std::size_t available = (attachment ? 2u : 0u) + (library ? 1u : 0u) + 6u;
          EXPECT_EQ(names.size(), std::min<std::size_t>(static_cast<std::size_t>(count), available));
          for (std::size_t i = 0; i < names.size(); ++i)
            for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
        }
}

}  // namespace suggested_prompts_tests
