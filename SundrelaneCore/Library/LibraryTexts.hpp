#pragma once

// The words and worked-out sentences of the Library's screens and operations: the add-section sheet, the
// notices of restoring, saving, undoing and removing sections, and the lines of the Library job.
// Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Words.hpp"

namespace sundrelane::LibraryTexts {

// The Library screens' fixed words, by the keys their QML reads.
std::span<const Word> words();

// The add-section sheet's line under the starting structure: the template's summary, " Folders: ", its
// folders joined by ", ", and ". Used only if the folder you pick is empty."; empty for an id that names
// no template.
std::string templateNote(std::string_view templateID);

// The folder chooser's title for the section named `trimmedName` (a Linux folder chooser has no message
// area): "Choose or create the folder for your “<name>” section. It can live in iCloud Drive, Dropbox, or any synced folder." and
// its button "Use for “<name>”".
std::string folderChooserMessage(std::string_view trimmedName);
std::string folderChooserButton(std::string_view trimmedName);

// The notice at start for sections whose folders are missing (`names` in list order, at least one): the
// sections stay listed, unavailable until their folders are back.
std::string missingSectionsNotice(const std::vector<std::string>& names);

// "Saved <total> page(s): <n> to “<section>”, …." for the sections written, each (section name, count),
// in the order written.
std::string savedNotice(const std::vector<std::pair<std::string, std::size_t>>& written);

// The error line of a save that stopped partway: "Couldn’t write to your Library: <reason>", followed,
// when some sections were written before the failure, by " <saved notice> You can undo that." so the
// user knows what stayed written.
std::string partialSaveError(const std::string& reason, const std::vector<std::pair<std::string, std::size_t>>& written);

// What became of a save that Orvik closed in the middle of, once its sections opened again
// (KBUpdateEngine::settleInterruptedSaves).
struct InterruptedSaveReport {
  bool finished = false;  // every page was written before Orvik closed: the save is kept
  // Finished: per section (name, pages), in list order.
  std::vector<std::pair<std::string, std::size_t>> saved;
  // Put back: how many pages were put back, and how many could not be, with the failure's sentence.
  std::size_t putBack = 0;
  std::size_t left = 0;
  std::string failure;
};
// Finished: "Orvik closed at the end of your last save to the Library; all of it was written. " and the
// saved notice. Put back: what was put back, that nothing of it is in the Library (or what could not be
// put back and can be undone), and "Save the chat again to add it."
std::string interruptedSaveNotice(const InterruptedSaveReport& report);

// The Library job's detail line: which model works where. `recipients` names the cloud service's
// receivers (empty for a local provider).
std::string saveDetail(std::string_view model, bool local, std::string_view recipients);

// The first progress line of a save over `sections` open sections.
std::string saveStartProgress(std::size_t sections);
// The progress line while section `name` is compared (one section: no name).
std::string saveSectionProgress(std::size_t sections, std::string_view name);

}  // namespace sundrelane::LibraryTexts
