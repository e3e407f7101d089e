/*
 * Checks the path from a Markdown reply to spoken sentences: plain text is made first, then split
 * into sentences, then handed out piece by piece while the reply is still growing. The caller
 * carries a read count between calls, measured in characters of the plain text rather than of the
 * Markdown. That works only while the part already read stays the same when more Markdown arrives,
 * which the streaming test exercises with fences, tables and lists that are cut in the middle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Text.hpp"
#include "Voice/SpeechText.hpp"

namespace speech_text_tests {

using namespace sundrelane;

// Headings, list items and table rows gain a full stop unless they already end in a mark such as
// "?", "!" or ":"; paragraphs and quotes are left as they are. A table row pairs each cell with
// its heading, so a short row simply stops early and an extra cell is dropped. A web address
// becomes "a link", with surrounding brackets removed and a balanced pair inside it counted as
// part of the address.
TEST(SpeechText, PlainReadsEveryBlockKindAsSpeakableParts) {
  struct Case {
    const char* markdown;
    const char* plain;
  };
  const Case cases[] = {
      {"", ""},
      {"---\n\n***", ""},
      {"# Title", "Title."},
      {"## Why not?", "Why not?"},
      {"### Steps:", "Steps:"},
      {"# ##\n\nAfter an empty heading", "After an empty heading"},
      {"A paragraph keeps its end", "A paragraph keeps its end"},
      {"**Bold**, *slanted* and `code` words.", "Bold, slanted and code words."},
      {"> A quote stays open", "A quote stays open"},
      {"- one\n- two!\n- \n- three", "one.\ntwo!\nthree."},
      {"1. first\n   2. nested *second*", "first.\nnested second."},
      {"```swift\nlet x = 1\n```\n```\nplain\n```", "There is a code block here.\nThere is a code block here."},
      {"Before:\n\n```\ncode\n```\n\nAfter.", "Before:\nThere is a code block here.\nAfter."},
      {"| Name | Age |\n|---|---|\n| Ann | 30 |\n| Bo |\n| Cy | 4 | extra |",
       "Name: Ann, Age: 30.\nName: Bo.\nName: Cy, Age: 4."},
      {"| Name | Age |\n|---|---|", ""},
      {"| Item | Note |\n|---|---|\n| **Tea** | hot! |", "Item: Tea, Note: hot!"},
      {"# Party 🎉", "Party 🎉."},
      {"- 👍🏽", "👍🏽."},
      {"Café au lait 👨‍👩‍👧", "Café au lait 👨‍👩‍👧"},
      {"Read [the docs](https://example.org/docs).", "Read the docs a link."},
      {"See https://example.org/a.", "See a link."},
      {"Sources (https://example.org/a) and https://example.org/b, https://example.org/c!",
       "Sources a link and a link, a link!"},
      {"The wiki (https://en.example.org/wiki/Tea_(drink)) says so",
       "The wiki a link says so"},
      {"<https://example.org>", "a link"},
      {"HTTPS://EXAMPLE.ORG stays as written", "HTTPS://EXAMPLE.ORG stays as written"},
      {"http:// alone is no address", "http:// alone is no address"},
      {"- https://example.org", "a link."},
      {"# Intro\n\nText with a [link](http://a.example).\n\n- item\n\n> quote\n\n---\n\n| h |\n|---|\n| c |",
       "Intro.\nText with a link a link.\nitem.\nquote\nh: c."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(SpeechText::plain(c.markdown), c.plain);
    // The display variant has to give the same text, because the streaming test below counts its
    // characters.
    EXPECT_EQ(SpeechText::plainForDisplay(c.markdown), c.plain);
  }
}

TEST(SpeechText, SentencesEndAtTerminatorsThatWhiteSpaceOrAClosingQuoteFollows) {
  using Sentences = std::vector<std::string>;
  struct Case {
    const char* text;
    Sentences sentences;
  };
  // A dot inside "3.14" or "example.com" has no white space after it and ends nothing. The mark
  // "…" is no terminator, unlike three dots. A closing quote lets the sentence end but goes to the
  // next one, so "Really?" leaves its quote in front of "and left". A single line break does not
  // split, while a blank line or a break followed by a space does.
  const Case cases[] = {
      {"", {}},
      {"  \n\t ", {}},
      {"No terminator at all", {"No terminator at all"}},
      {"One. Two! Three? Four", {"One.", "Two!", "Three?", "Four"}},
      {"  Padded.   Next.  ", {"Padded.", "Next."}},
      {"Pi is 3.14 today. Yes", {"Pi is 3.14 today.", "Yes"}},
      {"See example.com now.", {"See example.com now."}},
      {"Version 2.0.1 is out.", {"Version 2.0.1 is out."}},
      {"The U.S. Army", {"The U.S.", "Army"}},
      {"Ask DR. Who. Then go", {"Ask DR. Who.", "Then go"}},
      {"Ask dr. Who.", {"Ask dr. Who."}},
      {"No. 5 is here. Yes", {"No. 5 is here.", "Yes"}},
      {"Meet at 5 St. then.", {"Meet at 5 St. then."}},
      {"Wait... what? Fine", {"Wait...", "what?", "Fine"}},
      {"Wait… and see", {"Wait… and see"}},
      {"He asked \"Really?\" and left.", {"He asked \"Really?", "\" and left."}},
      {"“Really?” she asked.", {"“Really?", "” she asked."}},
      {"Stop!\"Go\"", {"Stop!", "\"Go\""}},
      {"line one\nline two", {"line one\nline two"}},
      {"line one\n\nline two", {"line one", "line two"}},
      {"line one\n line two", {"line one", "line two"}},
      {"Heading.\nItem one.\nItem two.", {"Heading.", "Item one.", "Item two."}},
      {"Emoji 👍🏽. Next 🎉! End", {"Emoji 👍🏽.", "Next 🎉!", "End"}},
      {"Déjà vu. Encore", {"Déjà vu.", "Encore"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SpeechText::sentences(c.text), c.sentences);
  }
}

TEST(SpeechText, TheElevenAbbreviationsHoldASentenceOpenInAnyLetterCase) {
  for (const char* abbreviation : {"e.g", "i.e", "Dr", "mr", "MRS", "Ms", "vs", "etc", "No", "st", "Prof"}) {
    SCOPED_TRACE(abbreviation);
    // The later full stop shows that only the abbreviation's own dot is skipped: "Take Dr. this
    // one. Next" gives two sentences, not one or three.
    const std::string held = std::string("Take ") + abbreviation + ". this one.";
    EXPECT_EQ(SpeechText::sentences(held + " Next"), (std::vector<std::string>{held, "Next"}));
  }
  // Only those: a longer or shorter word ends the sentence.
  for (const char* word : {"Drs", "etcetera", "e", "Mrx"}) {
    SCOPED_TRACE(word);
    const std::string first = std::string("Take ") + word + ".";
    EXPECT_EQ(SpeechText::sentences(first + " Next"), (std::vector<std::string>{first, "Next"}));
  }
}

TEST(SpeechText, NewCompleteSentencesHandsOutAllButTheLastAndCountsCharacters) {
  struct Case {
    const char* text;
    std::size_t readCount;
    const char* sentences;
    std::size_t newReadCount;
  };
  // The last sentence is held back even if it ends in a full stop, since more text may still
  // extend it. In "One. Two. Thr" the count stops at 9, right after "Two.", and the following
  // space stays unread. A count at or beyond the end of the text comes back unchanged, with
  // nothing to read.
  const Case cases[] = {
      {"One. Two. Thr", 0, "One. Two.", 9},
      {"One. Two. Thr", 9, "", 9},
      {"One. Two. Three. Fo", 9, "Three.", 16},
      {"One. Two.", 0, "One.", 4},
      {"One", 0, "", 0},
      {"Short.", 50, "", 50},
      {"Short.", 6, "", 6},
      // Characters, not bytes or code points: "e" with a combining accent and a toned thumb are one each.
      {"Cafe\u0301 👍🏽. Next. x", 0, "Cafe\u0301 👍🏽. Next.", 13},
      {"Cafe\u0301 👍🏽. Next. x", 7, "Next.", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.readCount));
    const auto result = SpeechText::newCompleteSentences(c.text, c.readCount);
    EXPECT_EQ(result.sentences, c.sentences);
    EXPECT_EQ(result.newReadCount, c.newReadCount);
  }
}

// A reply read aloud while it streams: after every piece the whole reply so far is made plain again and
// the newly finished sentences are taken; once the reply is complete, the caller speaks what is left.
TEST(SpeechText, AStreamingReplyIsHandedOutSentenceBySentenceWithoutRepeats) {
  struct Case {
    const char* name;
    std::vector<const char*> pieces;
    std::vector<std::string> handedOut;  // each non-empty handing, then the rest after the last piece
  };
  // Text held back may still change. The cut row "| Ann | 3" would read "Age: 3." and the cut item
  // "tw" would read "tw.", both with a full stop, yet neither is handed out before it has grown to
  // "30" and "two". A code block reads the same before and after its fence closes, so the count
  // stays valid. A colon ends no sentence, which keeps "The table:" joined to its first row.
  const Case cases[] = {
      {"plain prose",
       {"Hello th", "ere. How are", " you? I am", " fine. Bye"},
       {"Hello there.", "How are you?", "I am fine.", "Bye"}},
      {"an unclosed code fence that closes later",
       {"Here is code.\n\n```py\nprint(1)", "\nprint(2)\n", "```\n\nThat was it. Done"},
       {"Here is code.", "There is a code block here. That was it.", "Done"}},
      {"a table that completes late",
       {"Intro. The table:\n\n| Name | Age |", "\n|---|---|\n| Ann | 3", "0 |\n| Bo | 4 |\n\nAfter. End"},
       {"Intro.", "The table:\nName: Ann, Age: 30. Name: Bo, Age: 4. After.", "End"}},
      {"a list growing item by item",
       {"- one\n- tw", "o\n- three", "\n\nLast words"},
       {"one.", "two.", "three.", "Last words"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> handedOut;
    std::string reply;
    std::size_t readCount = 0;
    for (const char* piece : c.pieces) {
      reply += piece;
      // The whole reply is converted again, because a later piece can change how earlier Markdown
      // reads. In the first case the count goes 0, 12, 25, 36.
      const auto next = SpeechText::newCompleteSentences(SpeechText::plainForDisplay(reply), readCount);
      if (!next.sentences.empty()) handedOut.push_back(next.sentences);
      readCount = next.newReadCount;
    }
    const std::string plain = SpeechText::plainForDisplay(reply);
    const std::vector<std::string_view> characters = Text::characters(plain);
    // The count is in characters but substr needs bytes, so the offset is taken from where that
    // character's view points into plain, which must therefore outlive the views. If everything
    // has been read there is no such element, and plain.size() gives an empty rest.
    handedOut.push_back(Text::trimWhitespaceAndNewlines(
        plain.substr(readCount < characters.size() ? characters[readCount].data() - plain.data() : plain.size())));
    EXPECT_EQ(handedOut, c.handedOut);
  }
}

}  // namespace speech_text_tests
