/*
 * Builds the texts of the review sheets by joining fixed English phrases with the names and counts
 * passed in. words hands out the constant table, and the other functions each return a finished
 * sentence, title or button text. They keep no state and check nothing, so the caller must pass
 * counts and flags that match what the sheet shows.
 */
#include "Library/ReviewTexts.hpp"

namespace sundrelane::ReviewTexts {

namespace {

// The QML finds a text by its key, so the keys must match there. Neighbouring string literals join
// into one text, which is why the first part of a split entry ends in a space.
constexpr Word kWords[] = {
    {"nothingSavedUntilApproved", "Nothing is saved until you approve it."},
    {"cancel", "Cancel"},
    {"reviewTitle", "Review changes to your Library"},
    {"discardAll", "Discard All"},
    {"newBadge", "NEW"},
    {"addToBadge", "ADD TO"},
    {"useMyWording", "Use my wording"},
    {"nothingSavedUntilSave", "Nothing is saved until you press Save."},
    {"instructionPrompt", "Tell Orvik how to change this page, for example “shorter, with the dates first”"},
    {"revise", "Revise"},
    {"editText", "Edit text…"},
    {"editAgain", "Edit again"},
    {"yourWording", "Your wording"},
    {"backToOriginal", "Back to the original"},
    {"revised", "Revised. Check the comparison above; you can ask again or go back to the original."},
    {"revisionOffered", "The revision arrived after you changed this page’s text, so your wording stays."},
    {"useRevision", "Use the Revision"},
    {"replacesText", "This wording replaces text that is on the page now. The earlier text is kept in the page "
                     "history, and you can undo it."},
    {"revisedTooLong", "The revised page came out too long to save. Ask for something shorter."},
    {"tick", "Save this change"},
    {"diffLabel", "Comparison"},
    {"editorLabel", "Page text"},
};

// Quote marks inside `text` are neither escaped nor changed.
std::string curly(std::string_view text) { return "“" + std::string(text) + "”"; }

}  // namespace

std::span<const Word> words() { return kWords; }

std::string header(std::string_view conversationTitle, std::size_t groups, bool isInstruction) {
  std::string out = "From " + curly(conversationTitle) + ". ";
  // This sentence appears from two groups on; 0 and 1 both leave it out.
  if (groups > 1) out += "The conversation was sorted into more than one section. ";
  out += "Untick anything you don’t want. ";
  // The flag decides which promise the user reads: an instruction may replace text, while the
  // other kind only adds to existing pages. Passing the wrong value would misstate what saving
  // does.
  out += isInstruction ? "This change may replace existing text. The previous version is kept in the page history, and "
                         "you can undo it."
                       : "Existing pages only ever get text added; nothing is deleted, and every change can be undone "
                         "from the page history.";
  return out;
}

std::string cloudNote(const std::vector<std::string>& recipients) {
  std::string joined;
  // The separator goes in only once there is text before it, so "A" and "B" read "A, then B".
  for (const auto& name : recipients) joined += (joined.empty() ? "" : ", then ") + name;
  return "This save used " + joined +
         ". Your conversation and the existing pages it read were sent there, with details Orvik recognized as "
         "personal replaced by tags first.";
}

std::string saveButton(std::size_t ticked) {
  // Only exactly 1 takes the singular, so 0 reads as a plural.
  return "Save " + std::to_string(ticked) + (ticked == 1 ? " Page" : " Pages");
}

std::string discardedTitle(std::size_t count) {
  // Noun and verb change together, so both sit in the same branch.
  return std::to_string(count) + (count == 1 ? " suggestion was" : " suggestions were") +
         " discarded as unsafe or invalid";
}

std::string savingTo(std::string_view sectionName) { return "Saving to your " + curly(sectionName) + " section"; }

std::string fromYourChat(std::string_view source) { return "From your chat: " + curly(source); }

std::string historyConverted(std::size_t pages) {
  // The full stop is part of each branch, not added afterwards.
  return "Page history converted for " + std::to_string(pages) + (pages == 1 ? " page." : " pages.");
}

}  // namespace sundrelane::ReviewTexts
