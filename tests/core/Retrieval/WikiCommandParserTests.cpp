/*
 * Checks how WikiCommandParser::parse turns a chat message into a deletion or an update of a named
 * library, or into nothing. The caller passes the known names with each call, and a command is
 * recognised only for one of them. The tables fix the accepted wording, the way names are compared
 * and which spelling of a name is returned.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Retrieval/WikiCommandParser.hpp"

namespace wiki_command_parser_tests {

using namespace sundrelane;

TEST(WikiCommandParser, RecognisesWholeMessageCommands) {
  struct Case {
    const char* message;
    std::optional<WikiCommand> expected;
  };
  const std::vector<std::string> names = {"Work", "Home"};
  // A deletion must fill the whole message, so a leading "so" or a trailing "now" yields nothing.
  // An update needs text after its separator; that text is trimmed at both ends but keeps inner
  // line breaks and indents. The name comes back as spelled in the list: "work" gives "Work".
  const Case cases[] = {
      {"Delete my Work library.", WikiCommand::deletion("Work")},
      {"please wipe everything in the whole work KB", WikiCommand::deletion("Work")},
      {"remove all of the entire HOME knowledge base!", WikiCommand::deletion("Home")},
      {"trash home knowledgebase", WikiCommand::deletion("Home")},
      {"delete my Work library now", std::nullopt},
      {"so delete my Work library", std::nullopt},
      {"Update my Work library to say that the launch moved to May",
       WikiCommand::update("Work", "the launch moved to May")},
      {"fix the work wiki: the office moved to Berlin", WikiCommand::update("Work", "the office moved to Berlin")},
      {"change Home kb, new address", WikiCommand::update("Home", "new address")},
      {"edit my Home wiki so that it says the cat is grey", WikiCommand::update("Home", "the cat is grey")},
      {"revise the Home wiki to read\n  line one\n  line two  ", WikiCommand::update("Home", "line one\n  line two")},
      {"correct my Work library to the new plan", WikiCommand::update("Work", "the new plan")},
      {"update Work library", std::nullopt},
      {"update Work library to", std::nullopt},
      // A bare "to" must end a word.
      {"update my Work library tomorrow", std::nullopt},
      {"update my Work library today: fix it", std::nullopt},
      {"update my Play library to say hi", std::nullopt},
      {"update my  Work library: two spaces before the name are fine", WikiCommand::update("Work", "two spaces before the name are fine")},
      {"", std::nullopt},
      {"   \n ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WikiCommandParser::parse(c.message, names), c.expected) << c.message;
}

TEST(WikiCommandParser, NamesMatchLiterallyAndExactly) {
  const std::vector<std::string> names = {"C++ (notes)", "My  Notes", "a.b"};
  EXPECT_EQ(WikiCommandParser::parse("delete c++ (NOTES) wiki", names), WikiCommand::deletion("C++ (notes)"));
  // Punctuation in a name stands for itself: "C++" does not match "cc", and the dot in "a.b" does
  // not match "x".
  EXPECT_EQ(WikiCommandParser::parse("delete cc (notes) wiki", names), std::nullopt);
  EXPECT_EQ(WikiCommandParser::parse("delete axb wiki", names), std::nullopt);
  // Spaces inside a name count too, so "My  Notes" needs both of its spaces.
  EXPECT_EQ(WikiCommandParser::parse("delete My Notes wiki", names), std::nullopt);
  EXPECT_EQ(WikiCommandParser::parse("delete my  notes wiki", names), WikiCommand::deletion("My  Notes"));
}

TEST(WikiCommandParser, LongerNamesFirstBlankNamesSkippedNamesReturnedUnchanged) {
  // Two entries equal "work notes" once case is ignored; the earlier one in the list is returned.
  EXPECT_EQ(WikiCommandParser::parse("delete work notes library", {"Notes", "Work Notes", "work notes"}),
            WikiCommand::deletion("Work Notes"));
  // Outer spaces are ignored for matching, yet the name is returned with them, so the caller can
  // find its own entry again.
  EXPECT_EQ(WikiCommandParser::parse("delete work library", {" \t ", "  Work "}), WikiCommand::deletion("  Work "));
  EXPECT_EQ(WikiCommandParser::parse("delete work library", {}), std::nullopt);
  // A blank name must not match the gap between the two spaces.
  EXPECT_EQ(WikiCommandParser::parse("delete  library", {" "}), std::nullopt);
  // Ignoring case has to work beyond ASCII as well.
  EXPECT_EQ(WikiCommandParser::parse("delete café wiki", {"CAFÉ"}), WikiCommand::deletion("CAFÉ"));
}

}  // namespace wiki_command_parser_tests
