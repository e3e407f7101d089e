/*
 * Supplies the fixed words, button rules and composed sentences of two sheets, one that creates a
 * file and one that imports a document. Nothing is kept between calls. The button rules share one
 * scan over a text's scalars and differ in what they count as blank. On the import side, a
 * character count goes through pageEstimate and its result fits estimateLine, while a document's
 * name goes through suggestedTitle to give a title that canReview can test.
 */
#include "Documents/DocumentSheetTexts.hpp"

#include <algorithm>
#include <set>

#include "Library/KBTemplate.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::DocumentSheetTexts {

namespace {

// The keys are a contract with the QML that reads them, so renaming one here means renaming it
// there too. The array has static storage, which keeps the span returned by words() valid for the
// life of the program.
constexpr Word kWords[] = {
    // The create-file sheet.
    {"createFileTitle", "Create a file"},
    {"describeNote",
     "Describe the document. Orvik drafts it from this conversation, you edit it, and then you choose where to save "
     "it. The file is made on this computer and nothing is sent anywhere."},
    {"instructionPrompt", "For example: a one-page memo summarizing the vendor review, for my manager"},
    {"draftIt", "Draft it"},
    {"startBlank", "Start from a blank page"},
    {"titlePrompt", "Title"},
    {"edit", "Edit"},
    {"preview", "Preview"},
    {"editOrPreview", "Edit or preview"},
    {"markdownHelp",
     "Headings start with ##, bullets with -, numbered lists with 1., and tables use | bars |. The saved file uses a "
     "serif font, one-inch margins and curly quotes."},
    {"format", "Format"},
    {"draftAgain", "Draft again"},
    {"saveAs", "Save as…"},
    {"body", "Document text"},
    // The import-to-Library sheet.
    {"importTitle", "Import a document into your Library"},
    {"importNote",
     "The document becomes Library pages, exactly as its text reads (scanned PDFs are read on this computer). You see "
     "the pages and can untick any before anything is saved."},
    {"chooseFile", "Choose a file…"},
    {"chooseDifferentFile", "Choose a different file…"},
    {"reading", "Reading…"},
    {"orUseChatDocument", "Or use a document already in this chat:"},
    {"pageTitle", "Page title"},
    {"section", "Section"},
    {"folder", "Folder"},
    {"topLevel", "Top level"},
    {"truncatedNote", "Only the first part of this very long document was read."},
    {"reviewPages", "Review the pages…"},
    {"openPanelMessage", "Choose a PDF, Word, RTF or text file. It is read on this computer."},
    {"openPanelButton", "Import"},
};

// True for an empty text, since no scalar clears the flag. Once a scalar fails the test the flag
// stays false, though the walk still runs to the end of the text.
bool onlyOf(std::string_view text, bool (*blank)(char32_t) noexcept) {
  bool only = true;
  Text::forEachScalar(text, [&](char32_t scalar) { only = only && blank(scalar); });
  return only;
}

}  // namespace

std::span<const Word> words() { return kWords; }

// An empty instruction counts as blank in onlyOf, so the negation keeps the button off for it as
// well.
bool canDraft(std::string_view instruction) { return !onlyOf(instruction, &Text::isWhitespace); }

// Uses the wider blank test: a body of two line feeds is refused here, while the same string would
// pass canDraft.
bool canSave(std::string_view body) { return !onlyOf(body, &Text::hasWhiteSpaceProperty); }

// Erasing from a copy keeps the remaining formats in their order. CSV must go without a table
// because DocumentWriter::csv throws noTable for such a draft.
std::vector<DocumentFormat> formats(const DocumentDraft& draft) {
  std::vector<DocumentFormat> offered(allDocumentFormats.begin(), allDocumentFormats.end());
  if (!draft.hasTable()) std::erase(offered, DocumentFormat::csv);
  return offered;
}

// Partner of formats: it moves the choice off CSV when that function stops offering it. PDF is a
// sound fallback because it is offered with or without a table.
DocumentFormat keptFormat(DocumentFormat chosen, bool hasTable) {
  return chosen == DocumentFormat::csv && !hasTable ? DocumentFormat::pdf : chosen;
}

std::string writingWith(std::string_view model) { return "Writing with " + std::string(model) + "…"; }

std::string savePanelMessage(DocumentFormat format) {
  return "Choose where to save this " + std::string(displayName(format)) + ". Orvik only writes the file you name here.";
}

std::string saveNameFilter(DocumentFormat format) {
  return std::string(displayName(format)) + " (*." + std::string(fileExtension(format)) + ")";
}

std::string savedNotice(std::string_view fileName) { return "Saved “" + std::string(fileName) + "”."; }

std::string saveFailure(std::string_view description, bool hasOwnSentence) {
  if (hasOwnSentence) return std::string(description);
  return "Couldn’t save the file: " + std::string(description);
}

// Adding one less than the divisor rounds up: 30000 characters give 59999 / 30000 = 1, and 30001
// give 60000 / 30000 = 2. Zero characters give 0, which max raises to 1.
std::size_t pageEstimate(std::size_t characters) noexcept {
  return std::max<std::size_t>(1, (characters + importPageCharacters - 1) / importPageCharacters);
}

std::string estimateLine(std::size_t estimate) {
  if (estimate <= 1) return "This will become one page.";
  return "This is long, so it will become about " + std::to_string(estimate) + " numbered pages.";
}

// For example, "vendor-review_v2.docx" becomes "vendor review v2", "report.tar.gz" loses just
// ".gz", and ".notes" stays whole.
std::string suggestedTitle(std::string_view name) {
  std::string title(name);
  // A leading dot names a hidden file and is no extension.
  if (const auto dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.erase(dot);
  std::replace(title.begin(), title.end(), '-', ' ');
  std::replace(title.begin(), title.end(), '_', ' ');
  // The fallback applies to an empty name alone. A name of "---" becomes three spaces and is
  // returned so, and canReview then refuses it.
  return title.empty() ? "Imported document" : title;
}

bool canReview(std::string_view title) { return canDraft(title); }

std::string useDocumentLabel(std::string_view name) { return "Use “" + std::string(name) + "”"; }

std::string documentLine(std::string_view name, std::string_view groupedCount) {
  return std::string(name) + " · " + std::string(groupedCount) + " characters";
}

std::string reviewTitle(std::string_view sourceName) { return "Import of “" + std::string(sourceName) + "”"; }

// The set removes duplicates and sorts by bytes, so "Zoo" comes before "apple". Names are
// normalised to NFC before insertion; otherwise an accented name stored composed in one place and
// decomposed in another would be listed twice.
std::vector<std::string> importFolders(const std::vector<PageSummary>& pages, std::string_view templateID) {
  std::set<std::string> names;
  for (const PageSummary& page : pages)
    if (auto folder = page.folder()) names.insert(Text::nfc(*folder));
  if (const auto starter = KBTemplate::named(templateID))
    for (const auto& folder : starter->folders) names.insert(Text::nfc(folder.name));
  return {names.begin(), names.end()};
}

}  // namespace sundrelane::DocumentSheetTexts
