/*
 * Turns marked-up sample lines into plain text with expected findings, and measures a detector
 * against them. load() reads a fixture and has parse() strip the markup of each record; score()
 * scans the resulting text and compares found and expected items as sets; summary() prints the
 * counts. Items match only when equal, so both sides must count positions in UTF-16 units of the
 * unescaped text.
 */
#include "support/GuardSample.hpp"

#include <cstdio>
#include <stdexcept>

#include "Platform/Text.hpp"
#include "support/FileText.hpp"

namespace orvik::test::GuardSample {

using namespace sundrelane;

namespace {

const std::map<char, PIIKind> markupKinds{
    {'P', PIIKind::personName},    {'L', PIIKind::placeName}, {'O', PIIKind::organization},
    {'A', PIIKind::streetAddress}, {'E', PIIKind::email},     {'T', PIIKind::phone},
    {'I', PIIKind::ipAddress},
};

// Works on pieces of a line after the markup is located, so positions are counted on the final
// text. A backslash before anything but "n", or at the end, stays as it is.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// For "Hi [P:Anna]!" the bracket is at 3 and the closing one at 10, so the inner text is the 4
// characters from 6, the item is (personName, 3, 4) and the text becomes "Hi Anna!".
Labelled parse(std::string_view line) {
  Labelled labelled;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t open = line.find('[', i);
    // A bracket that opens no known markup is ordinary text: "see [1]" copies "see [" first and
    // "1]" on the next round. Stepping past the bracket keeps the loop moving.
    if (open == std::string_view::npos || open + 2 >= line.size() || line[open + 2] != ':' ||
        !markupKinds.contains(line[open + 1])) {
      const std::size_t upTo = open == std::string_view::npos ? line.size() : open + 1;
      labelled.text += unescaped(line.substr(i, upTo - i));
      i = upTo;
      continue;
    }
    labelled.text += unescaped(line.substr(i, open - i));
    const std::size_t close = line.find(']', open);
    if (close == std::string_view::npos) throw std::runtime_error("unclosed markup in: " + std::string(line));
    const std::string inner = unescaped(line.substr(open + 3, close - open - 3));
    // The location is the length of the text so far, so this must run before the inner text is
    // appended.
    labelled.expected.emplace(markupKinds.at(line[open + 1]), Text::utf16Length(labelled.text),
                              Text::utf16Length(inner));
    labelled.text += inner;
    i = close + 1;
  }
  return labelled;
}

// Items count UTF-16 units while the text is UTF-8, so the cut is made on a converted copy.
std::string quoted(const std::string& text, const Item& item) {
  const icu::UnicodeString utf16 = Text::toUnicodeString(text);
  return Text::fromUnicodeString(icu::UnicodeString(utf16, static_cast<int32_t>(std::get<1>(item)),
                                                    static_cast<int32_t>(std::get<2>(item))));
}

}  // namespace

std::vector<Labelled> load(std::string_view fileName) {
  const std::string path = std::string(ORVIK_FIXTURES_DIR) + "/guard/" + std::string(fileName);
  const std::string text = readText(path);
  // readText() gives an empty string for an unreadable file, so an empty fixture is reported the
  // same way.
  if (text.empty()) throw std::runtime_error("cannot read " + path);
  std::vector<Labelled> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line[0] != '#') records.push_back(parse(line));
    start = end + 1;
  }
  return records;
}

Report score(const PIIDetector& detector, const std::vector<Labelled>& records) {
  Report report;
  for (const Labelled& record : records) {
    std::set<Item> found;
    for (const PIIFinding& finding : detector.scan(record.text))
      found.emplace(finding.kind, finding.range.location, finding.range.length);
    if (record.expected.empty()) {
      ++report.cleanRecords;
      report.findingsOnClean += static_cast<int>(found.size());
    }
    for (const Item& item : found) {
      // Creates a zeroed entry on first use, so a kind is reported only once it was found or
      // expected.
      Score& score = report.kinds[std::get<0>(item)];
      ++score.found;
      if (record.expected.contains(item)) ++score.truePositives;
      else
        report.notes.push_back("unexpected " + std::string(rawValue(std::get<0>(item))) + " '" +
                               quoted(record.text, item) + "' in: " + record.text);
    }
    for (const Item& item : record.expected) {
      ++report.kinds[std::get<0>(item)].expected;
      if (!found.contains(item))
        report.notes.push_back("missed " + std::string(rawValue(std::get<0>(item))) + " '" +
                               quoted(record.text, item) + "' in: " + record.text);
    }
  }
  return report;
}

std::string summary(const Report& report) {
  std::string out;
  char line[200];
  for (const auto& [kind, score] : report.kinds) {
    // With 3 found, 4 expected and 2 of them matching, precision is 0.667, recall 0.500 and F1
    // 0.571.
    std::snprintf(line, sizeof line, "%-14s precision %.3f recall %.3f F1 %.3f (%d found, %d expected)\n",
                  std::string(rawValue(kind)).c_str(), score.precision(), score.recall(), score.f1(), score.found,
                  score.expected);
    out += line;
  }
  std::snprintf(line, sizeof line, "false findings on %d records without personal data: %d\n", report.cleanRecords,
                report.findingsOnClean);
  return out + line;
}

}  // namespace orvik::test::GuardSample
