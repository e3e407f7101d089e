#include "Guard/RedactionResult.hpp"

#include <array>
#include <optional>

#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

// Any text shaped like a tag.
const Regex& placeholderShape() {
  static const Regex pattern(R"(\[([A-Z][A-Z_]*_\d+)\])");
  return pattern;
}

// The escape marker: "[literal" and one or more colons.
const Regex& existingMarker() {
  static const Regex pattern(R"(\[literal(:+))");
  return pattern;
}

// The three things restore undoes: an escaped tag, an escaped marker, a tag.
const Regex& restoreShape() {
  static const Regex pattern(R"(\[literal:([A-Z][A-Z_]*_\d+)\]|\[literal(:{2,})|\[[A-Z][A-Z_]*_\d+\])");
  return pattern;
}

// `text` with marker-shaped text given one more colon, then tag-shaped text wrapped in "[literal:" and "]".
// Only text that stays as written goes through here, never a hidden detail, so no finding can cut through
// an escape, and every escape sits between two tags or text ends: restore undoes exactly these.
std::string escaped(const icu::UnicodeString& text) {
  if (text.indexOf(u'[') < 0) return Text::fromUnicodeString(text);
  const std::string markers = existingMarker().replacingMatches(Regex::Subject(text), "[literal$1:");
  return placeholderShape().replacingMatches(markers, "[literal:$1]");
}

}  // namespace

std::string_view tagName(PIIKind kind) noexcept {
  switch (kind) {
    case PIIKind::secret: return "SECRET";
    case PIIKind::ssn: return "SSN";
    case PIIKind::creditCard: return "CARD";
    case PIIKind::iban: return "IBAN";
    case PIIKind::email: return "EMAIL";
    case PIIKind::phone: return "PHONE";
    case PIIKind::ipAddress: return "IP";
    case PIIKind::personName: return "PERSON";
    case PIIKind::listedTerm: return "TERM";
    case PIIKind::placeName: return "PLACE";
    case PIIKind::organization: return "ORG";
    case PIIKind::streetAddress: return "ADDRESS";
  }
  return "SECRET";
}

RedactionResult RedactionResult::mask(const std::vector<ChatMessage>& messages, const std::set<std::string>& keeping,
                                      const std::function<std::vector<PIIFinding>(std::string_view)>& findingsOf) {
  RedactionResult result;
  std::map<std::string, std::string> tagOfText;
  std::array<std::size_t, allPIIKinds.size()> counters{};

  for (const ChatMessage& message : messages) {
    const std::vector<PIIFinding> findings = findingsOf(message.content);
    const icu::UnicodeString text = Text::toUnicodeString(message.content);
    const auto length = static_cast<std::size_t>(text.length());
    std::string masked;
    masked.reserve(message.content.size());
    std::size_t cursor = 0;
    for (const PIIFinding& finding : findings) {
      const Text::Range range = finding.range;
      if (!range.found() || range.length == 0 || range.location < cursor || range.end() > length) continue;
      std::string hidden = Text::fromUnicodeString(
          text.tempSubString(static_cast<int32_t>(range.location), static_cast<int32_t>(range.length)));
      // A kept text stays where it is and goes out later with the text around it.
      if (keeping.contains(hidden)) continue;
      masked += escaped(text.tempSubString(static_cast<int32_t>(cursor), static_cast<int32_t>(range.location - cursor)));
      auto known = tagOfText.find(hidden);
      if (known == tagOfText.end()) {
        std::size_t& counter = counters[static_cast<std::size_t>(finding.kind)];
        ++counter;
        std::string tag = "[" + std::string(tagName(finding.kind)) + "_" + std::to_string(counter) + "]";
        result.mapping.emplace(tag, hidden);
        known = tagOfText.emplace(std::move(hidden), std::move(tag)).first;
      }
      masked += known->second;
      cursor = range.end();
    }
    masked += escaped(text.tempSubString(static_cast<int32_t>(cursor)));
    result.messages.push_back(ChatMessage{message.role, std::move(masked), std::nullopt, std::nullopt});
  }
  return result;
}

std::string RedactionResult::restore(std::string_view text) const {
  if (text.find('[') == std::string_view::npos) return std::string(text);
  return restoreShape().replacingMatches(text, [this](const Regex::Match& match) -> std::string {
    if (match.range(1).found()) return "[" + match.text(1) + "]";
    if (match.range(2).found()) {
      std::string colons = match.text(2);
      colons.pop_back();
      return "[literal" + colons;
    }
    std::string tag = match.text();
    const auto hidden = mapping.find(tag);
    return hidden != mapping.end() ? hidden->second : tag;
  });
}

}  // namespace sundrelane
