#pragma once

// The words and rules of the create-file sheet and the import-to-Library sheet: their fixed words, when
// their buttons may be pressed, the formats offered for a draft, the lines worked out from a document, and
// the sentences of drafting, saving and importing. Pure functions; any thread. Never throw but
// std::bad_alloc.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Documents/DocumentDraft.hpp"
#include "Documents/DocumentFormat.hpp"
#include "Library/PageSummary.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::DocumentSheetTexts {

// Both sheets' fixed words, by the keys their QML reads.
std::span<const Word> words();

// ---- Create-file sheet ----

// "Draft it" may be pressed: the instruction holds more than spaces and tabs (line breaks count as text).
bool canDraft(std::string_view instruction);
// "Save as…" may be pressed: the body holds more than white space and line breaks.
bool canSave(std::string_view body);
// The formats offered for a draft, in their order: all six, CSV only while the draft holds a table.
std::vector<DocumentFormat> formats(const DocumentDraft& draft);
// The format that stays chosen once the draft's table state is known again: CSV falls back to PDF when the
// draft no longer has a table; every other choice stays.
DocumentFormat keptFormat(DocumentFormat chosen, bool hasTable);
// The caption while a draft is written: "Writing with " + the model's name + "…".
std::string writingWith(std::string_view model);

// The problem line of a Private chat whose draft would go to a cloud model.
inline constexpr std::string_view privateDraftSentence =
    "This chat is Private, so the draft needs a local model. Switch the model in the header.";
// The problem line of a model answer that holds no usable draft.
inline constexpr std::string_view unusableDraftSentence =
    "The model’s answer couldn’t be understood. Try again, or choose a more capable model.";
// The problem line of a draft asked for without a chat to draft from.
inline constexpr std::string_view noChatSentence =
    "Open a chat first: Orvik drafts the document from its conversation.";

// What the save panel says: "Choose where to save this " + the format's display name + ". Orvik only
// writes the file you name here."
std::string savePanelMessage(DocumentFormat format);
// The save panel's name filter: the display name and the extension's pattern, "PDF (*.pdf)".
std::string saveNameFilter(DocumentFormat format);
// The notice of a written file: "Saved “" + its name + "”."
std::string savedNotice(std::string_view fileName);
// A failed save: `sentence` alone when the failure has one of its own, else "Couldn’t save the file: " and
// the failure's description.
std::string saveFailure(std::string_view description, bool hasOwnSentence);

// ---- Import-to-Library sheet ----

// The most characters of one imported page.
inline constexpr std::size_t importPageCharacters = 30000;
// The most characters read from a file picked for import.
inline constexpr std::size_t importReadLimit = 300000;

// The sentence of an import asked for while no Library section is open.
inline constexpr std::string_view noSectionSentence =
    "Add a section first (the + next to Library), then import a document into it.";
// The sentence of an import refused because a Library update is working or waits for its review.
inline constexpr std::string_view libraryBusySentence =
    "Another Library update is still running or waiting for your review. Finish it first, then import again.";

// The pages a text of `characters` characters is expected to become: the characters divided by
// importPageCharacters rounded up, at least 1.
std::size_t pageEstimate(std::size_t characters) noexcept;
// The estimate line: "This will become one page." for an estimate of 1 or less, else "This is long, so it
// will become about N numbered pages."
std::string estimateLine(std::size_t estimate);
// The title suggested for a document `name`: the name without its extension (a last "." that is not the
// first character), then each "-" and "_" a space, untrimmed; "Imported document" when nothing is left.
std::string suggestedTitle(std::string_view name);
// "Review the pages…" may be pressed: the title holds more than spaces and tabs.
bool canReview(std::string_view title);
// The label of a chat document offered for import: "Use “" + name + "”".
std::string useDocumentLabel(std::string_view name);
// The line of the chosen document: its name, " · ", its character count as given (grouped for the
// locale by the caller) and " characters".
std::string documentLine(std::string_view name, std::string_view groupedCount);
// The review title of an import: "Import of “" + source name + "”".
std::string reviewTitle(std::string_view sourceName);

// The folders offered for a section: the first folder of each of its pages that lies in one, and the
// starter folders of the template `templateID` (none for an unknown one), each once, in ascending order.
std::vector<std::string> importFolders(const std::vector<PageSummary>& pages, std::string_view templateID);

}  // namespace sundrelane::DocumentSheetTexts
