/*
 * Checks the rules for which folders may become a section and which may be moved to the Trash,
 * along with the sentences shown to the user. The folder tests build real trees in a TempDir,
 * because links and file counts matter to the answer. DeletionCheck holds one home with one
 * section of twelve pages, and its tests add files to it and compare either the refusal text or
 * the Deletable result. The wording is compared in full, so changing a sentence in the library
 * means changing it here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Library/LibraryTexts.hpp"
#include "Library/SectionFolders.hpp"
#include "support/TempDir.hpp"

namespace section_folders_tests {

using namespace sundrelane;
using orvik::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Makes the missing parent folders first, since opening an output stream creates the file but no
// folder.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

TEST(SectionFolders, AFolderThatIsNestedWithASectionIsRefusedEvenThroughALink) {
  TempDir dir;
  const fs::path work = dir / "Notes" / "Work";
  fs::create_directories(work / "inner");
  fs::create_directories(dir / "Notes" / "Workshop");
  fs::create_directory_symlink(work, dir / "link-to-work");
  fs::create_directory_symlink(dir / "Notes", dir / "link-to-notes");
  const std::string same = "That folder is already one of your sections.";
  const std::string nested =
      "That folder is inside, or contains, another section. Choose a folder that is separate from your other sections.";
  struct Case {
    const char* name;
    fs::path chosen;
    std::optional<std::string> refusal;
  };
  // Paths are compared after links are resolved and by whole components: "link-to-work/inner"
  // leads to "Notes/Work/inner" and is refused, while "Notes/Workshop" is accepted although its
  // text starts with "Notes/Work".
  const Case cases[] = {
      {"the same folder", work, same},
      {"the same folder with a slash", fs::path(work.string() + "/"), same},
      {"a folder inside", work / "inner", nested},
      {"a folder containing it", dir / "Notes", nested},
      {"the same folder through a link", dir / "link-to-work", same},
      {"a containing folder through a link", dir / "link-to-notes", nested},
      {"a folder inside through a link", dir / "link-to-work" / "inner", nested},
      {"a sibling whose name begins alike", dir / "Notes" / "Workshop", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SectionFolders::addRefusal(c.chosen, {work}), c.refusal) << c.name;
}

TEST(SectionFolders, BroadFoldersAreTheHomeAndTheDesktopUserFolders) {
  const fs::path home = "/home/ada";
  // With no settings text the usual English folder names under the home are used.
  const auto fallback = SectionFolders::broadFolders(home, "");
  EXPECT_EQ(fallback.front(), home);
  EXPECT_NE(std::find(fallback.begin(), fallback.end(), home / "Documents"), fallback.end());
  EXPECT_NE(std::find(fallback.begin(), fallback.end(), home / "Downloads"), fallback.end());

  // $HOME stands for the home passed in, here giving "/home/ada/Dokumente", and an absolute path
  // is taken as it is. The comment line is passed over.
  const auto named = SectionFolders::broadFolders(
      home, "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"/srv/music\"\n");
  EXPECT_NE(std::find(named.begin(), named.end(), home / "Dokumente"), named.end());
  EXPECT_NE(std::find(named.begin(), named.end(), fs::path("/srv/music")), named.end());
  // A folder named in the settings replaces its default instead of being added to it.
  EXPECT_EQ(std::find(named.begin(), named.end(), home / "Documents"), named.end());
}

// The deletion check of one section folder, in a temporary home three levels deep, so that a folder below
// it is deep enough to be moved.
class DeletionCheck : public ::testing::Test {
 protected:
  // The order of these members matters: they are initialised as declared, and each path is built
  // from the one before it.
  TempDir dir;
  fs::path home = dir / "home" / "ada";
  fs::path section = home / "Library" / "Work";
  std::vector<fs::path> broad = SectionFolders::broadFolders(home, "");

  // Returns the refusal sentence as a string, or a Deletable when the folder may go.
  std::variant<std::string, SectionFolders::Deletable> check(const fs::path& folder) {
    return SectionFolders::checkDeletion("Work", folder, broad);
  }
  // Also called by hand in the refusal test, to rebuild the section for each case.
  void SetUp() override {
    for (int i = 0; i < 12; ++i) touch(section / ("page-" + std::to_string(i) + ".md"));
  }
};

TEST_F(DeletionCheck, RefusesWhatWouldTakeMoreThanPagesToTheTrash) {
  const std::string tail = ", so I won’t move it to the Trash. Use Remove in Settings, then delete it yourself in the file manager.";
  struct Case {
    const char* name;
    // A function and not a path, so that a case's files are made when its turn comes. Made while
    // the table is built, they would be gone after the first reset.
    std::function<fs::path()> arrange;
    std::string refusal;
  };
  const Case cases[] = {
      {"the home folder",
       [&] { return home; },
       "“Work” uses a broad folder (" + home.string() +
           "), so I won’t move it to the Trash. Use Remove in Settings, then delete the pages yourself in the file manager."},
      {"the documents folder",
       [&] { return home / "Documents"; },
       "“Work” uses a broad folder (" + (home / "Documents").string() +
           "), so I won’t move it to the Trash. Use Remove in Settings, then delete the pages yourself in the file manager."},
      {"a shallow path",
       [&] { return fs::path("/tmp"); },
       "“Work” uses a broad folder (/tmp), so I won’t move it to the Trash. Use Remove in Settings, then delete the pages "
       "yourself in the file manager."},
      {"one foreign file",
       [&] {
         touch(section / "notes.txt");
         return section;
       },
       "The folder for “Work” holds 1 file that aren’t Library pages" + tail},
      {"two images in a subfolder",
       [&] {
         // The two files count one by one, and the folder holding them does not count.
         touch(section / "img" / "a.png");
         touch(section / "img" / "b.png");
         return section;
       },
       "The folder for “Work” holds 2 files that aren’t Library pages" + tail},
      {"a hidden .git folder",
       [&] {
         // A .git folder gets no exemption, unlike the .sundrelane and .obsidian folders in the
         // next test.
         touch(section / ".git" / "HEAD");
         return section;
       },
       "The folder for “Work” holds 1 file that aren’t Library pages" + tail},
      {"a link",
       [&] {
         // The link counts as a foreign file although its name ends in .md, and the home it points
         // to adds nothing to the count.
         fs::create_symlink(home, section / "away.md");
         return section;
       },
       "The folder for “Work” holds 1 file that aren’t Library pages" + tail},
      {"more files than are checked",
       [&] {
         // These pages come on top of the twelve from SetUp, so the total is twelve over the
         // limit. All end in .md, which leaves their number as the only ground for refusal.
         for (int i = 0; i < SectionFolders::maxCheckedFiles; ++i) touch(section / "many" / ("p" + std::to_string(i) + ".md"));
         return section;
       },
       "The folder for “Work” holds too many files to check" + tail},
  };
  for (const Case& c : cases) {
    // Each case starts from the twelve pages alone. Without this, notes.txt from one case would
    // raise the count in the following ones.
    fs::remove_all(section);
    SetUp();
    fs::create_directories(home / "Documents");
    const auto result = check(c.arrange());
    // Must stop the test on failure, because std::get below throws when the other alternative is
    // held.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
    EXPECT_EQ(std::get<std::string>(result), c.refusal) << c.name;
  }
}

TEST_F(DeletionCheck, AcceptsPagesWithTheSectionsOwnHistoryAndObsidianSettings) {
  // The extension is matched without regard to case, so this is the thirteenth page: 12 from SetUp
  // plus 1.
  touch(section / "Sub" / "Upper.MD");
  // The section's own history neither blocks the deletion nor adds to the page count.
  touch(section / ".sundrelane" / "history" / "page-1" / "v1");
  const auto plain = check(section);
  ASSERT_TRUE(std::holds_alternative<SectionFolders::Deletable>(plain));
  EXPECT_EQ(std::get<SectionFolders::Deletable>(plain), (SectionFolders::Deletable{13, false}));

  // Obsidian's settings only set the flag; the count stays at 13.
  touch(section / ".obsidian" / "app.json");
  const auto withObsidian = check(section);
  ASSERT_TRUE(std::holds_alternative<SectionFolders::Deletable>(withObsidian));
  EXPECT_EQ(std::get<SectionFolders::Deletable>(withObsidian), (SectionFolders::Deletable{13, true}));
}

TEST(LibraryTexts, SentencesCountAndNameWhatTheySayAbout) {
  // The total is the sum over the sections, 2 + 1 = 3, and they are listed in the order given.
  EXPECT_EQ(LibraryTexts::savedNotice({{"Work", 2}, {"Home", 1}}), "Saved 3 pages: 2 to “Work”, 1 to “Home”.");
  EXPECT_EQ(LibraryTexts::savedNotice({{"Work", 1}}), "Saved 1 page: 1 to “Work”.");
  EXPECT_EQ(LibraryTexts::partialSaveError("Disk full.", {{"Work", 2}}),
            "Couldn’t write to your Library: Disk full. Saved 2 pages: 2 to “Work”. You can undo that.");
  // When nothing was saved, the count and the offer to undo are both left out.
  EXPECT_EQ(LibraryTexts::partialSaveError("Disk full.", {}), "Couldn’t write to your Library: Disk full.");
  EXPECT_EQ(LibraryTexts::missingSectionsNotice({"Travel"}),
            "The folder for “Travel” isn’t where it was, so that section is unavailable for now. Your files are "
            "untouched. When the folder is back, it opens again.");
  // With more than one name the verb and pronouns turn plural: "those sections are" and "they
  // open".
  EXPECT_EQ(LibraryTexts::missingSectionsNotice({"Work", "Notes"}),
            "The folder for “Work”, “Notes” isn’t where it was, so those sections are unavailable for now. Your files "
            "are untouched. When the folder is back, they open again.");
  EXPECT_EQ(LibraryTexts::templateNote("personal"),
            "Notes on your life, learning and interests. Folders: topics, people, projects, journal. Used only if the "
            "folder you pick is empty.");
  // An unknown template yields an empty note and no error.
  EXPECT_EQ(LibraryTexts::templateNote("other"), "");
  EXPECT_EQ(LibraryTexts::saveStartProgress(3), "Working out which of your 3 sections this belongs in…");
  EXPECT_EQ(LibraryTexts::saveSectionProgress(1, "Work"), "Comparing with your existing pages and writing proposed changes…");
}

}  // namespace

}  // namespace section_folders_tests
