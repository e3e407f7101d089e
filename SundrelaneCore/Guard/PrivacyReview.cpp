/*
 * Turns findings into the groups and sentences of a review sheet, keeping no state between calls.
 * Findings are first grouped by kind, then a group's kind and item count give its heading, and
 * each item's text with that kind gives its listed form. The confirmation sentences take the
 * recipients already joined into one line, so that line has to be built before them.
 */
#include "Guard/PrivacyReview.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "Platform/Text.hpp"

namespace sundrelane::PrivacyReview {

namespace {

constexpr ::sundrelane::Word kWords[] = {
    {"title", "Check before sending"},
    {"recipientsCaption", "This message is about to go to:"},
    {"nothingLeft", "Nothing else is left to hide. Everything you marked “never hide” will be sent as written."},
    {"foundCaption", "Orvik found:"},
    {"neverFlag", "Never flag this"},
    {"previewCaption", "As it will be sent:"},
    {"footnote", "Earlier messages in this chat are hidden the same way, and your real details are put back into the reply on this computer. Detection can miss things such as health details, so keep anything truly sensitive on a local model with Private on."},
    {"cancel", "Cancel"},
    {"editHidden", "Edit what is hidden"},
    {"sendAsWritten", "Send as written…"},
    {"sendHidden", "Send with these hidden"},
    {"goBack", "Go back"},
    {"preparing", "Preparing the preview…"},
};

constexpr std::string_view kBullets = "••••••••";

}  // namespace

std::span<const ::sundrelane::Word> words() { return kWords; }

std::vector<Group> grouped(const std::vector<PIIFinding>& findings) {
  std::vector<Group> groups;
  // Severity is the outer loop, so listedTerm (high) comes before iban (medium) although it is
  // declared later.
  for (const PIISeverity level : {PIISeverity::high, PIISeverity::medium, PIISeverity::low}) {
    for (const PIIKind kind : allPIIKinds) {
      if (severity(kind) != level) continue;
      // Distinct exact texts, in the order of their canonical forms (ties, texts equal once normalised,
      // by their own bytes).
      std::vector<std::pair<std::string, std::string>> items;  // (NFC form, text)
      // The NFC form serves only as the sort key; the original bytes travel with it and are what
      // the group keeps. An "é" stored as one code point and one stored as "e" plus an accent
      // therefore stay two items, side by side.
      for (const PIIFinding& finding : findings)
        if (finding.kind == kind) items.emplace_back(Text::nfc(finding.text), finding.text);
      if (items.empty()) continue;
      std::sort(items.begin(), items.end());
      // std::unique drops only neighbouring equals, so the sort must come first. One address found
      // three times becomes one item, and the heading counts 1.
      items.erase(std::unique(items.begin(), items.end()), items.end());
      Group group{kind, {}};
      for (auto& item : items) group.items.push_back(std::move(item.second));
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

std::string header(const Group& group) {
  return std::to_string(group.items.size()) + " × " + std::string(displayName(group.kind));
}

std::string shownForm(std::string_view text, PIIKind kind) {
  if (kind != PIIKind::secret) return std::string(text);
  // The bullets are always eight, so they do not tell the secret's length. Nine characters is the
  // shortest text shown in part: "abcdefghi" gives "abcd", the bullets, then "hi", leaving three
  // characters hidden.
  if (Text::characterCount(text) <= 8) return std::string(kBullets);
  return Text::prefixCharacters(text, 4) + std::string(kBullets) + Text::suffixCharacters(text, 2);
}

bool offersNeverFlag(PIIKind kind) { return canBeSuppressedByNeverHide(kind); }

std::string neverFlagTip(std::string_view text) {
  return "Add “" + std::string(text) + "” to your never-hide list. You can edit that list in Settings → Privacy.";
}

std::string namesLine(const std::vector<std::string>& names) {
  std::string line;
  for (const std::string& name : names) {
    // Tests the line built so far, not the position, so no separator is written until some name
    // has added text. "A" and "B" give "A, then B"; an empty list gives an empty line.
    if (!line.empty()) line += ", then ";
    line += name;
  }
  return line;
}

std::string confirmTitle(std::string_view namesLine) { return "Send to " + std::string(namesLine) + " as written?"; }

std::string confirmMessage(std::size_t findingCount, std::string_view namesLine) {
  // Zero is answered first because the sentence below would otherwise announce "0 items". One
  // finding reads "1 item", two read "2 items".
  if (findingCount == 0) return "Nothing was found to hide.";
  return std::to_string(findingCount) + " item" + (findingCount == 1 ? "" : "s") +
         " that Orvik would have hidden will be readable by " + std::string(namesLine) + ".";
}

std::string confirmButton(std::string_view namesLine) { return "Send to " + std::string(namesLine) + " as written"; }

}  // namespace sundrelane::PrivacyReview
