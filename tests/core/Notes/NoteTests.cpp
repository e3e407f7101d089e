/*
 * Checks a note as a value: how its title and preview are derived from the body, how notes are
 * ordered, and how they are written to and read from JSON. Notes are built at one fixed time, so a
 * test changes just the fields it is about and compares whole notes. The preview is tested twice,
 * against written-out cases and against a slow but plain reference over random bodies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Notes/Note.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"
#include "support/TestDates.hpp"

namespace note_tests {

using namespace sundrelane;
using nlohmann::json;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

// The fixed time leaves the id as the part that differs between two notes with the same body.
Note withBody(std::string body) { return Note::make(std::move(body), at(k2026_03_01_093000)); }

// A valid note without the optional storage and fileName keys; the strict-reading test breaks one
// thing in it at a time.
json storedNote() {
  return json::parse(R"({"id":"3F2A9C00-C36C-495A-93FC-0C247A3E6E5F","body":"# Plan","created":"2026-03-01T09:30:00Z",
    "updated":"2026-03-01T09:31:00Z","pinned":true})");
}

}  // namespace

TEST(NoteStorage, RawValuesTitlesAndOrder) {
  ASSERT_EQ(allNoteStorages.size(), 2u);
  // These strings are what the JSON holds for a note's storage, so changing one would make saved
  // notes unreadable. Matching is case-sensitive.
  EXPECT_EQ(rawValue(allNoteStorages[0]), "encrypted");
  EXPECT_EQ(rawValue(allNoteStorages[1]), "plainFile");
  EXPECT_EQ(title(NoteStorage::encrypted), "Encrypted in Orvik");
  EXPECT_EQ(title(NoteStorage::plainFile), "Plain Markdown file");
  EXPECT_EQ(noteStorageFromRawValue("plainFile"), NoteStorage::plainFile);
  EXPECT_EQ(noteStorageFromRawValue("PlainFile"), std::nullopt);
}

TEST(Note, MakeGivesAFreshUnpinnedEncryptedNote) {
  const Note note = withBody("x");
  EXPECT_EQ(note.created, note.updated);
  EXPECT_FALSE(note.pinned);
  EXPECT_EQ(note.storage, std::nullopt);
  EXPECT_EQ(note.fileName, std::nullopt);
  EXPECT_EQ(note.effectiveStorage(), NoteStorage::encrypted);
  EXPECT_NE(withBody("x").id, note.id);
  // Absent and encrypted act alike through effectiveStorage() but stay different values, so
  // equality must not merge them.
  Note encrypted = note;
  encrypted.storage = NoteStorage::encrypted;
  EXPECT_NE(encrypted, note) << "an absent storage is not equal to encrypted";
}

TEST(Note, TitleAndPreviewFromTheLines) {
  struct Case {
    std::string body;
    std::string title;
    std::string preview;
  };
  const std::string hundred(100, 'a');
  std::string thirtyLines = "Title";
  for (int i = 0; i < 30; ++i) thirtyLines += "\n0123456789";
  // The title is the first line that still has text once its leading # marks and spaces are gone.
  // The preview drops only the first non-blank line, which need not be the title's: in "# ", "##
  // Plan", "Step one" the title comes from the second line, yet the preview still starts with "##
  // Plan". Limits count characters, not bytes: "Café", a space and a flag make 6, leaving 74 of
  // the title's 80.
  std::vector<Case> cases{
      {"", "New note", ""},
      {"\n\n  \r\n\t", "New note", ""},
      {"#hashtag idea", "hashtag idea", ""},
      {"   \n# \n## Plan  \nStep one", "Plan", "## Plan Step one"},
      {"##\n###\n", "New note", "###"},
      {"\u00A0 Trip \u00A0\r\nday  one\u2028day two\rend", "Trip", "day  one day two end"},
      {"First\n\n\nSecond\n   \nThird", "First", "Second Third"},
      {"\u2003#\u2003Spaced", "Spaced", ""},
      {hundred, std::string(80, 'a'), ""},
      {"Caf\u00e9 \U0001F1EB\U0001F1F7" + std::string(90, 'e'), "Caf\u00e9 \U0001F1EB\U0001F1F7" + std::string(74, 'e'), ""},
      {thirtyLines, "Title", ([] {
         // Joined, the thirty lines make 30 * 10 + 29 = 329 characters, well past the cut at 140.
         std::string p;
         for (int i = 0; i < 30; ++i) p += (i ? " " : "") + std::string("0123456789");
         return p.substr(0, 140);
       })()},
  };
  // Thirty lines of ten accented letters written with a combining accent: three bytes a character.
  std::string accented = "Title";
  for (int i = 0; i < 30; ++i) {
    accented += "\n";
    for (int k = 0; k < 10; ++k) accented += "e\u0301";
  }
  const std::string accentedPreview = [] {
    std::string p;
    // Ten letters and then the joining space repeat every 11 characters, so the 140 hold 12 spaces
    // and 128 letters: 396 bytes, which a cut by bytes would get wrong.
    for (int character = 0; character < 140; ++character) p += character % 11 == 10 ? " " : "e\u0301";
    return p;
  }();
  cases.push_back({accented, "Title", accentedPreview});
  // Every kind of line break, and a combining mark just after one
  cases.push_back({"One\u0085Two\u000BThree\u000CFour\u2029Five\r\r\n\n\u0301Six", "One",
                   "Two Three Four Five \u0301Six"});
  for (const Case& c : cases) {
    const Note note = withBody(c.body);
    EXPECT_EQ(note.title(), c.title) << c.body;
    EXPECT_EQ(note.preview(), c.preview) << c.body;
  }
}

// The preview stops counting characters once it has enough; it must give what joining every line and
// then cutting gives, over bodies of long and short lines of ASCII, Latin letters, combining accents,
// flags and CJK, with the cut falling on every kind of character.
TEST(Note, PreviewIsTheCutOfEveryLineJoined) {
  // The reference builds the whole joined text before cutting it, so it has no early stop that
  // could go wrong.
  const auto slowPreview = [](const std::string& body) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string_view character : Text::characters(body)) {
      std::size_t offset = 0;
      // Looking at the first scalar is enough, because "\r\n" is a single character here and must
      // end one line, not two.
      if (Text::isNewline(Text::nextScalar(character, offset))) {
        lines.push_back(std::move(line));
        line.clear();
      } else {
        line += character;
      }
    }
    // The last line has no break after it to push it.
    lines.push_back(line);
    std::string joined;
    bool first = true;
    for (const std::string& piece : lines) {
      const std::string text = Text::trimWhitespace(piece);
      if (text.empty()) continue;
      // Drops the first line with text, as the preview does; blank lines before it do not count.
      if (first) {
        first = false;
        continue;
      }
      if (!joined.empty()) joined += ' ';
      joined += text;
    }
    return Text::prefixCharacters(joined, 140);
  };
  const char* const pieces[] = {"word ", "caf\u00E9 ", "e\u0301", "\U0001F1EB\U0001F1F7", "\u65E5\u672C ", "x", "\n", "\r\n", "  \n"};
  // A fixed seed gives the same bodies on each run, so a failure can be repeated.
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  // Up to 600 pieces gives bodies that end before the 140-character cut as well as bodies far
  // beyond it.
  std::uniform_int_distribution<int> length(0, 600);
  for (int round = 0; round < 300; ++round) {
    std::string body = "Title\n";
    for (int count = length(random); count > 0; --count) body += pieces[pick(random)];
    EXPECT_EQ(withBody(body).preview(), slowPreview(body)) << body;
  }
}

TEST(Note, ForEncryptedFileEmptiesOnlyAPlainFileNotesBody) {
  Note plain = withBody("secret text");
  plain.storage = NoteStorage::plainFile;
  plain.fileName = "plan-3f2a9c.md";
  plain.pinned = true;
  // Everything but the body must survive, since the file name is what leads back to the text.
  Note expected = plain;
  expected.body.clear();
  EXPECT_EQ(plain.forEncryptedFile(), expected);

  const Note sealed = withBody("kept");
  EXPECT_EQ(sealed.forEncryptedFile(), sealed);
  Note explicitlyEncrypted = sealed;
  explicitlyEncrypted.storage = NoteStorage::encrypted;
  EXPECT_EQ(explicitlyEncrypted.forEncryptedFile(), explicitlyEncrypted);
}

TEST(Note, OrderedPutsPinnedFirstThenNewestAndKeepsTies) {
  const auto make = [](std::string body, bool pinned, std::int64_t minute) {
    Note note = Note::make(std::move(body), at(k2026_03_01_093000));
    note.pinned = pinned;
    // Minutes become seconds, the unit at() takes first; its optional second argument is
    // milliseconds.
    note.updated = at(k2026_03_01_093000 + minute * 60);
    return note;
  };
  const Note a = make("a", false, 10), b = make("b", true, 9), c = make("c", false, 11), d = make("d", true, 12);
  const auto bodies = [](const std::vector<Note>& notes) {
    std::string out;
    for (const Note& n : notes) out += n.body;
    return out;
  };
  // Pinned d (12) and b (9) come before c (11) and a (10), although b is the oldest of all.
  EXPECT_EQ(bodies(Note::ordered({a, b, c, d})), "dbca");

  const Note e = make("e", false, 5), f = make("f", false, 5);
  // Equal times keep the order they came in, whichever way round, so the sort has to be stable.
  EXPECT_EQ(bodies(Note::ordered({e, f})), "ef");
  EXPECT_EQ(bodies(Note::ordered({f, e})), "fe");
}

TEST(Note, JsonRoundTripAndStrictReading) {
  Note note = withBody("Line one\nline two");
  // JSON dates hold whole seconds and the fraction is cut, not rounded: 5 s and 999 ms reads back
  // as 5 s. The expected note therefore differs from the one written.
  note.created = at(k2026_03_01_093000, 250);
  note.updated = at(k2026_03_01_093000 + 5, 999);
  note.storage = NoteStorage::plainFile;
  note.fileName = "line-one-abcdef.md";
  const json written = note;
  EXPECT_EQ(written.at("storage"), "plainFile");
  Note expected = note;
  expected.created = at(k2026_03_01_093000);
  expected.updated = at(k2026_03_01_093000 + 5);
  EXPECT_EQ(Json::decode<Note>(written), expected);

  // Unset optional fields leave no key at all, not a null.
  const json plain = withBody("b");
  EXPECT_FALSE(plain.contains("storage"));
  EXPECT_FALSE(plain.contains("fileName"));

  const Note read = Json::decode<Note>(storedNote());
  EXPECT_EQ(read.storage, std::nullopt);
  EXPECT_EQ(read.effectiveStorage(), NoteStorage::encrypted);
  EXPECT_TRUE(read.pinned);

  const std::vector<std::pair<std::string, std::function<void(json&)>>> spoilers{
      {"no pinned", [](json& j) { j.erase("pinned"); }},
      {"no body", [](json& j) { j.erase("body"); }},
      {"other storage", [](json& j) { j["storage"] = "cloud"; }},
      {"storage as number", [](json& j) { j["storage"] = 1; }},
      {"bad updated", [](json& j) { j["updated"] = "yesterday"; }},
  };
  for (const auto& [name, spoil] : spoilers) {
    // Each spoiler gets a fresh copy, so one fault cannot hide behind another.
    json spoilt = storedNote();
    spoil(spoilt);
    EXPECT_THROW(Json::decode<Note>(spoilt), JsonError) << name;
  }
}

}  // namespace note_tests
