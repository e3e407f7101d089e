/*
 * Checks the text that dictation puts into a note and the sentences shown when notes or dictation
 * fail. Markers are computed from the body alone, while the insert keeps state between updates so
 * that new words join whatever the user has typed meanwhile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Notes/NotesTexts.hpp"
#include "Voice/DictationError.hpp"

namespace notes_texts_tests {

using namespace sundrelane;
using namespace sundrelane::NotesTexts;

TEST(NoteDictationMarkers, StartAndSessionEndAsWritten) {
  struct Case {
    std::string body;
    std::string started;
    std::string ended;
  };
  // An empty body gets a heading, any other a marker after two added line breaks, even where it
  // already ends in one. Ending a session adds a space only if the body is not empty and does not
  // end in whitespace.
  const std::vector<Case> cases = {
      {"", "Meeting notes, 14:05\n\n", ""},
      {"Plan", "Plan\n\n[Listening from 14:05]\n", "Plan "},
      // A body of only spaces is not empty.
      {"  ", "  \n\n[Listening from 14:05]\n", "  "},
      {"Line\n", "Line\n\n\n[Listening from 14:05]\n", "Line\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordingStarted(c.body, "14:05"), c.started) << c.body;
    EXPECT_EQ(sessionEnded(c.body), c.ended) << c.body;
  }
}

TEST(NoteDictationInsert, ReplacesItsOwnWordsAndKeepsWhatTheUserTyped) {
  struct Step {
    std::string current;  // the note's body before the update ("=" for what the last step gave)
    // The whole text recognised so far, not just the words added since the last step.
    std::string heard;
    std::string expected;
  };
  struct Case {
    const char* name;
    std::string base;
    std::vector<Step> steps;
  };
  // While the body is untouched, the new hearing replaces the old one outright. Once the user has
  // edited it, only the words beyond the last hearing are appended: after "one", hearing "one two"
  // turns "A one, typed" into "A one, typed two". A space is put in between unless the body
  // already ends in whitespace.
  const std::vector<Case> cases = {
      {"partial results replace each other",
       "Plan\n",
       {{"Plan\n", "buy", "Plan\nbuy"}, {"=", "buy milk", "Plan\nbuy milk"}, {"=", "by milk today", "Plan\nby milk today"}}},
      {"typing after the words is kept",
       "A ",
       {{"A ", "one", "A one"}, {"A one, typed", "one two", "A one, typed two"}, {"=", "one two three", "A one, typed two three"}}},
      {"typing before the words is kept",
       "A ",
       {{"A ", "one", "A one"}, {"Typed A one\n", "one two", "Typed A one\ntwo"}}},
      {"a deleted word stays deleted",
       "",
       {{"", "alpha beta", "alpha beta"}, {"alpha ", "alpha beta gamma", "alpha gamma"}}},
      {"nothing new heard after typing adds only the space",
       "",
       {{"", "hi", "hi"}, {"hi!", "hi", "hi! "}}},
  };
  for (const Case& c : cases) {
    // One insert must serve all steps in order, as each update depends on the one before.
    DictationInsert insert(c.base);
    std::string body = c.base;
    for (const Step& step : c.steps) {
      body = insert.update(step.current == "=" ? body : step.current, step.heard);
      EXPECT_EQ(body, step.expected) << c.name;
    }
  }
}

TEST(NotesSentences, NameTheFileTheNoteAndTheReason) {
  EXPECT_EQ(fileMissing(std::string("plan-3f2a9c.md")),
            "A plain-file note\u2019s file is missing from the notes folder: plan-3f2a9c.md.");
  // Without a name the sentence keeps its shape and leaves the place empty.
  EXPECT_EQ(fileMissing(std::nullopt), "A plain-file note\u2019s file is missing from the notes folder: .");
  EXPECT_EQ(writeFailed("Plan", "No space left."), "Couldn\u2019t write \u201CPlan\u201D to the notes folder: No space left.");
  EXPECT_EQ(saveFailed("Disk full."), "Couldn\u2019t save your notes: Disk full.");
}

TEST(DictationErrorSentences, EachCaseReadsForThisComputer) {
  using enum DictationError::Case;
  EXPECT_EQ(std::string(DictationError(failed, "the audio ended").what()), "Dictation stopped: the audio ended");
  EXPECT_EQ(std::string(DictationError(noMicrophone).what()), "Orvik couldn't find a microphone.");
  // Copied into a string at once, because what() points into a temporary that is gone after this
  // statement.
  const std::string language = DictationError(onDeviceUnavailable, "Deutsch").what();
  EXPECT_NE(language.find("\u201CDeutsch\u201D"), std::string::npos);
  // This system has no dictation settings to send the user to: what is missing is the language's model.
  EXPECT_NE(language.find("No speech recognition model for this language is installed."), std::string::npos);
  EXPECT_EQ(language.find("Keyboard"), std::string::npos);
  for (auto kind : {onDeviceUnavailable, failed, speechPermissionDenied, microphonePermissionDenied,
                    recognizerUnavailable, noMicrophone, dictationDisabled}) {
    const std::string sentence = DictationError(kind, "x").what();
    EXPECT_FALSE(sentence.empty());
    EXPECT_EQ(sentence.find("Mac"), std::string::npos) << sentence;
    EXPECT_EQ(sentence.find("System Settings"), std::string::npos) << sentence;
  }
}

}  // namespace notes_texts_tests
