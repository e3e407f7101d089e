/*
 * Holds the fixed words of the Library pane as a table of keys and texts, and builds the sentences
 * that depend on a folder, a section, a provider or a matcher. `words` hands out the table without
 * copying it. The other public functions each return a new string made from their arguments alone;
 * `folderCaption` also looks up a template.
 */
#include "Settings/LibraryPaneTexts.hpp"

#include "Library/KBTemplate.hpp"

namespace sundrelane::LibraryPaneTexts {

namespace {

// Each entry is the key the QML reads, then its text. Rewording a text is free, but a changed key
// must change in the QML too. Long texts are split into adjacent literals that the compiler joins,
// so the space between two pieces has to stand inside one of them.
constexpr Word kWords[] = {
    {"sectionsHeader", "Sections of your Library"},
    {"emptyLibrary", "Your Library is empty. Add a section, such as Personal, Team, Private or Shared (name it as you "
                     "like), to start saving what’s worth keeping from your chats."},
    {"name", "Name"},
    {"remove", "Remove"},
    {"deleteSection", "Delete…"},
    {"deleteHelp", "Move this section’s folder to the Trash after you confirm."},
    {"descriptionPrompt", "What belongs here"},
    {"renameCaption", "Click a section’s name to rename it."},
    {"addSection", "Add a section…"},
    {"sectionsExplanation",
     "Your Library is made of sections, such as Personal, Team, Private or Shared; name them however you like. Each "
     "section is a plain folder of Markdown files. When you save a conversation, the model reads the descriptions "
     "above and sorts what’s worth keeping into the right section, for you to review. Asking your Library searches "
     "all sections. Put a folder in iCloud Drive, Dropbox, or Google Drive to sync it. Removing a section here never "
     "deletes its files."},
    {"historyHeader", "Page history"},
    {"versionsKept", "Earlier versions kept per page"},
    {"all", "All"},
    {"historyExplanation",
     "Every change to a page keeps the version before it, so you can restore it. Orvik keeps one full copy and then "
     "only what changed each time, to save space; an old version is rebuilt by replaying the changes. Choosing a "
     "number removes the oldest versions beyond it."},
    {"convertHistory", "Convert older history to differences now"},
    {"convertHelp", "History saved before this change holds full copies. They are converted page by page anyway the "
                    "next time a page changes."},
    {"matchingHeader", "Page matching"},
    {"findsWith", "Finds related pages with"},
    {"modelHeader", "Which model updates the Library?"},
    {"provider", "Provider"},
    {"model", "Model"},
    {"modelName", "Model name"},
    {"alertTitle", "Orvik couldn’t do that"},
    {"ok", "OK"},
    {"cancel", "Cancel"},
    {"moveToTrash", "Move to Trash"},
};

std::string curly(std::string_view text) { return "“" + std::string(text) + "”"; }

}  // namespace

std::span<const Word> words() { return kWords; }

std::string folderCaption(std::string_view folderName, std::string_view templateID) {
  // An ID that names no template, as well as one for a section begun without a structure, ends up
  // as "None".
  const auto starter = KBTemplate::named(templateID);
  return "Folder: " + std::string(folderName) + " · Starting structure: " + (starter ? starter->displayName : "None");
}

std::string deletionTitle(std::string_view sectionName) { return "Delete the " + curly(sectionName) + " section?"; }

std::string deletionMessage(std::string_view folderPath, std::size_t pageCount, bool holdsObsidian) {
  return "This moves the folder " + std::string(folderPath) + " and its " + std::to_string(pageCount) +
         (pageCount == 1 ? " page" : " pages") + " to the Trash. You can put it back from there. Your chats are not deleted." +
         (holdsObsidian ? " Obsidian’s settings for this folder (.obsidian) go with it." : "");
}

std::string providerNote(ProviderKind kind) {
  // Ollama is the one kind described as local. Any other kind, including one added later, falls
  // through to the sentence that says pages are sent out, with its display name filled in.
  if (kind == ProviderKind::ollama)
    return "This model runs on this computer, so your Library and conversations never leave it.";
  return "Relevant Library pages and the conversation are sent to " + std::string(displayName(kind)) +
         ". Personal data is replaced with placeholders first. Private conversations always need a local model.";
}

std::string pageMatchingNote(std::string_view matcherName) {
  // Only the start of the name is compared, and case counts: "nomic-embed-text" and
  // "nomic-embed-text:latest" both match, while any other name, an empty one too, gets the
  // keywords sentence.
  if (matcherName.starts_with("nomic"))
    return "Runs on this computer through Ollama. Used when saving to the Library and for \"Use my Library\".";
  // This system has no built-in sentence matcher, so keywords are all there is without the Ollama model.
  return "Using keywords only. For better matching, install the small Ollama model: ollama pull nomic-embed-text";
}

}  // namespace sundrelane::LibraryPaneTexts
