/*
 * Builds the sentences the Library shows around its sections and saves, next to a fixed table of
 * screen words. Each function works from its arguments alone and returns a new string, so there is
 * no call order to keep and no state to guard. Section names pass through one quoting helper, and
 * counts choose between singular and plural wording. The sentence listing what was saved is built
 * once and reused by the notices for a save that failed partway and for one cut short when the app
 * closed, so a change to its wording shows in all three.
 */
#include "Library/LibraryTexts.hpp"

#include <optional>

#include "Library/KBTemplate.hpp"

namespace sundrelane::LibraryTexts {

namespace {

constexpr Word kWords[] = {
    {"addSectionTitle", "Add a section to your Library"},
    {"namePrompt", "Name your section"},
    {"ideas", "Ideas:"},
    {"typeYourOwn", "or type your own"},
    {"suggestionPersonal", "Personal"},
    {"suggestionTeam", "Team"},
    {"suggestionPrivate", "Private"},
    {"suggestionShared", "Shared"},
    {"startingStructure", "Starting structure"},
    {"descriptionPrompt", "What belongs here (optional)"},
    {"descriptionNote", "This is how the app decides which section a conversation belongs in. Leave it blank to use a sensible default for the structure you chose."},
    {"cancel", "Cancel"},
    {"chooseFolder", "Choose Folder…"},
};

// The view is copied into a std::string because a literal and a string_view have no common "+".
std::string curly(std::string_view text) { return "“" + std::string(text) + "”"; }

}  // namespace

// The span points at the static table and copies nothing, so it stays valid for the whole run.
std::span<const Word> words() { return kWords; }

std::string templateNote(std::string_view templateID) {
  const std::optional<KBTemplate> chosen = KBTemplate::named(templateID);
  if (!chosen) return {};
  std::string folders;
  for (const auto& folder : chosen->folders) folders += (folders.empty() ? "" : ", ") + folder.name;
  return chosen->summary + " Folders: " + folders + ". Used only if the folder you pick is empty.";
}

// The name goes between the quotes as given, so spaces the caller left around it would show.
std::string folderChooserMessage(std::string_view trimmedName) {
  return "Choose or create the folder for your " + curly(trimmedName) +
         " section. It can live in iCloud Drive, Dropbox, or any synced folder.";
}

std::string folderChooserButton(std::string_view trimmedName) { return "Use for " + curly(trimmedName); }

std::string missingSectionsNotice(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + curly(name);
  const bool one = names.size() == 1;
  return "The folder for " + joined + " isn’t where it was, so " + (one ? "that section is" : "those sections are") +
         " unavailable for now. Your files are untouched. When the folder is back, " + (one ? "it opens" : "they open") +
         " again.";
}

// Counts of 2 for Team and 1 for Personal give "Saved 3 pages: 2 to “Team”, 1 to “Personal”."
std::string savedNotice(const std::vector<std::pair<std::string, std::size_t>>& written) {
  std::size_t total = 0;
  std::string parts;
  for (const auto& [name, count] : written) {
    total += count;
    parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " to " + curly(name);
  }
  return "Saved " + std::to_string(total) + (total == 1 ? " page" : " pages") + ": " + parts + ".";
}

std::string partialSaveError(const std::string& reason, const std::vector<std::pair<std::string, std::size_t>>& written) {
  std::string out = "Couldn’t write to your Library: " + reason;
  // With nothing written this part is left out: the notice would read "Saved 0 pages: ." and there
  // would be nothing to undo.
  if (!written.empty()) out += " " + savedNotice(written) + " You can undo that.";
  return out;
}

std::string interruptedSaveNotice(const InterruptedSaveReport& report) {
  if (report.finished)
    return "Orvik closed at the end of your last save to the Library; all of it was written. " + savedNotice(report.saved);
  const auto pages = [](std::size_t count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); };
  std::string out = "Orvik closed before your last save to the Library was done";
  // The two counts together are the pages written before the app closed, so both at zero means the
  // save had not reached any page.
  if (report.putBack == 0 && report.left == 0) {
    out += "; nothing of it was written.";
  } else {
    out += ", so the " + pages(report.putBack + report.left) + " it had written " +
           (report.putBack + report.left == 1 ? "was" : "were") + " put back";
    // With 3 put back and 1 left, the text says 4 pages were put back, "but 1 could not be", then
    // the failure and "You can undo it." No full stop is added after the failure, so it must bring
    // its own.
    if (report.left == 0) out += " and nothing of it is in your Library.";
    else out += ", but " + std::to_string(report.left) + " could not be: " + report.failure + " You can undo " +
                (report.left == 1 ? "it." : "them.");
  }
  return out + " Save the chat again to add it.";
}

std::string saveDetail(std::string_view model, bool local, std::string_view recipients) {
  const std::string where = local ? "running on this computer" : "a cloud service (" + std::string(recipients) + ")";
  const std::string note = local ? "A local model can take a minute or two; the time depends on how long the "
                                   "conversation is."
                                 : "Details Orvik recognized as personal are hidden before sending.";
  return "Using " + std::string(model) + ", " + where + ". " + note + " Nothing is saved until you approve it.";
}

std::string saveStartProgress(std::size_t sections) {
  // Zero sections get the same line as one.
  if (sections >= 2) return "Working out which of your " + std::to_string(sections) + " sections this belongs in…";
  return "Reading the conversation and looking through your Library for related pages…";
}

std::string saveSectionProgress(std::size_t sections, std::string_view name) {
  if (sections >= 2) return "Comparing with the pages in " + curly(name) + " and writing proposed changes…";
  return "Comparing with your existing pages and writing proposed changes…";
}

}  // namespace sundrelane::LibraryTexts
