/*
 * Turns a model's raw answer into page changes that a person can review. The text is stripped of
 * reasoning spans, cut down to one JSON object and decoded into edits, and each edit then passes
 * an ordered row of tests that either build a full before-and-after page or add a refusal line. A
 * fault in the answer as a whole throws before the first edit is judged, while a refused edit
 * leaves the others standing. Searches for tags and braces look at whole characters, and length
 * limits count characters of the restored text rather than bytes.
 */
#include "Retrieval/KBUpdateEngine.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/LineDiff.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"
#include "Retrieval/ChangeEvidence.hpp"
#include "Retrieval/KBUpdateError.hpp"

namespace sundrelane {

namespace {

using Edit = KBUpdateEngine::RawResponse::Edit;

// Reads one of the six optional keys of an edit; false when its value has the wrong type.
bool readText(const nlohmann::json& object, const char* key, std::optional<std::string>& into) {
  const auto found = object.find(key);
  // Success with `into` left unset, so a false result tells decode only of a wrong type, such as
  // "path": 7.
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  into = found->get<std::string>();
  return true;
}

// Collects into a local list first, so a non-string element leaves `into` as it was. An empty
// array gives a present but empty list, which adds no tags later.
bool readTexts(const nlohmann::json& object, const char* key, std::optional<std::vector<std::string>>& into) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_array()) return false;
  std::vector<std::string> texts;
  for (const nlohmann::json& element : *found) {
    if (!element.is_string()) return false;
    texts.push_back(element.get<std::string>());
  }
  into = std::move(texts);
  return true;
}

bool isBlank(const std::optional<std::string>& text) {
  return !text || Text::trimWhitespaceAndNewlines(*text).empty();
}

// Restored model text; a text written on one line with literal "\n" sequences gets its line breaks.
std::string prepared(const std::string& text, const KBUpdateEngine::Restore& restore) {
  std::string out = restore(text);
  // One real line feed anywhere leaves the text alone, so a literal "\n" quoted inside a properly
  // broken text survives. The test runs after `restore`, so a line feed that came in with a
  // restored detail counts too.
  if (out.find('\n') != std::string::npos || out.find("\\n") == std::string::npos) return out;
  std::string split;
  split.reserve(out.size());
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (out[at] == '\\' && at + 1 < out.size() && out[at + 1] == 'n') {
      split += '\n';
      ++at;
    } else {
      split += out[at];
    }
  }
  return split;
}

std::string withoutTrailingLineFeeds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The plain byte search comes first and spares normalizing when it hits. NFC then lets "e" plus
// U+0301 match a precomposed "é". An empty `part` is found in every text, so an addition that
// trims to nothing after restoring is refused in validate as already there.
bool containsCanonically(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos || Text::nfc(text).find(Text::nfc(part)) != std::string::npos;
}

std::string shrinkWarning(double fraction) {
  // The cast drops decimals: 0.5 reads 50%, 0.125 reads 12%.
  return "Removes more than " + std::to_string(static_cast<long long>(fraction * 100)) + "% of the existing page";
}

std::string unrelatedPageWarning(const std::string& title) {
  return "This conversation names “" + title +
         "”, but the new text has nothing in common with that page. Check it belongs there; it starts unticked.";
}

std::string addedText(const std::vector<DiffLine>& diff) {
  std::string added;
  // A flag instead of testing `added` for emptiness, because the first added line may itself be
  // empty: "" and "a" give " a". The space keeps the last word of one line from running into the
  // first of the next.
  bool first = true;
  for (const DiffLine& line : diff) {
    if (line.kind != DiffLine::Kind::added) continue;
    if (!first) added += ' ';
    added += line.text;
    first = false;
  }
  return added;
}

// Trims blanks, tabs and the other white space, but not line breaks (lines are already split).
std::string trimmedLine(std::string_view line) { return Text::trimWhitespace(line); }

// Whether the ASCII text found at [at, at + length) of `text` is a run of whole characters: no prepended
// mark before it joins its first character to the one before, and no combining mark, variation selector
// or joiner after it makes its last character another one ("{" followed by U+0301 is no brace).
bool standsAlone(std::string_view text, std::size_t at, std::size_t length) {
  if (at > 0) {
    // Walks back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so that the whole
    // previous character is decoded: for "é" (C3 A9) it moves from A9 to C3.
    std::size_t before = at - 1;
    while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
    const auto previous = static_cast<UChar32>(Text::nextScalar(text, before));
    if (u_getIntPropertyValue(previous, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND) return false;
  }
  if (at + length < text.size()) {
    std::size_t after = at + length;
    const auto next = static_cast<UChar32>(Text::nextScalar(text, after));
    const int kind = u_getIntPropertyValue(next, UCHAR_GRAPHEME_CLUSTER_BREAK);
    if (kind == U_GCB_EXTEND || kind == U_GCB_SPACING_MARK || kind == U_GCB_ZWJ) return false;
  }
  return true;
}

// The first `needle` at or after `from` that stands as whole characters; npos when there is none.
std::size_t findWhole(std::string_view text, std::string_view needle, std::size_t from = 0) {
  for (std::size_t at = text.find(needle, from); at != std::string_view::npos; at = text.find(needle, at + 1))
    if (standsAlone(text, at, needle.size())) return at;
  return std::string_view::npos;
}

// The last `c` that stands as a whole character; npos when there is none.
std::size_t findLastWhole(std::string_view text, char c) {
  // `end` is exclusive and shrinks to each rejected hit. A hit rejected at 0 ends the loop;
  // without the `end > 0` test, `end - 1` would wrap to the largest value and search the whole
  // text again.
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t at = text.rfind(c, end - 1);
    if (at == std::string_view::npos) break;
    if (standsAlone(text, at, 1)) return at;
    end = at;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<KBUpdateEngine::RawResponse> KBUpdateEngine::RawResponse::decode(std::string_view json) {
  const std::optional<nlohmann::json> root = Json::parse(json);
  if (!root || !root->is_object()) return std::nullopt;
  const auto list = root->find("edits");
  // An empty "edits" array passes, so an answer that proposes nothing gives an empty proposal and
  // not an error.
  if (list == root->end() || !list->is_array()) return std::nullopt;
  RawResponse response;
  for (const nlohmann::json& element : *list) {
    if (!element.is_object()) return std::nullopt;
    Edit edit;
    if (!readText(element, "path", edit.path) || !readText(element, "title", edit.title) ||
        !readTexts(element, "tags", edit.tags) || !readText(element, "body", edit.body) ||
        !readText(element, "append", edit.append) || !readText(element, "reason", edit.reason))
      return std::nullopt;
    response.edits.push_back(std::move(edit));
  }
  return response;
}

std::string KBUpdateEngine::withoutReasoning(std::string_view text, std::size_t* bytesMoved) {
  // One pass over the text as given: what lies between spans is copied once, so an answer of many spans
  // costs no more than one of few, and spans are looked for in the original text, so removing one never
  // glues its neighbours into a new tag.
  static constexpr std::string_view open = "<think>";
  static constexpr std::string_view close = "</think>";
  std::string answer;
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = findWhole(text, open, from);
    if (start == std::string_view::npos) break;
    // The first closing tag after the opening one ends the span, so spans do not nest. An opening
    // tag that is never closed ends the loop and stays in the answer with all that follows it.
    const std::size_t end = findWhole(text, close, start + open.size());
    if (end == std::string_view::npos) break;
    answer.append(text.substr(from, start - from));
    // In "a<think>b</think>c" the span opens at 1 and its closing tag at 9, so `from` becomes 17,
    // the index of "c".
    from = end + close.size();
  }
  answer.append(text.substr(from));
  if (bytesMoved) *bytesMoved = answer.size();
  return answer;
}

std::optional<std::string> KBUpdateEngine::extractJSON(std::string_view text) {
  // A reasoning model's thoughts may hold braces of their own; only its answer counts.
  const std::string answer = withoutReasoning(text);
  const std::size_t first = findWhole(answer, "{");
  const std::size_t last = findLastWhole(answer, '}');
  // For "} {" `last` is 0 and `first` is 2; without the order test the unsigned length would wrap
  // and substr would return the rest of the text.
  if (first == std::string::npos || last == std::string::npos || last < first) return std::nullopt;
  return answer.substr(first, last - first + 1);
}

std::string KBUpdateEngine::droppingTitleLine(std::string_view text, std::string_view title) {
  std::vector<std::string_view> lines = LineDiff::splitLines(text);
  if (lines.empty()) return std::string(text);
  const std::string first = trimmedLine(lines.front());
  if (!Text::lowercased(first).starts_with("title:")) return std::string(text);
  // 6 is the length of "title:". With the title "Tea", a first line " TITLE: tea " matches and
  // goes, while "Title: Tea notes" stays.
  if (Text::lowercased(trimmedLine(std::string_view(first).substr(6))) != Text::lowercased(trimmedLine(title)))
    return std::string(text);
  std::size_t drop = 1;
  while (drop < lines.size() && trimmedLine(lines[drop]).empty()) ++drop;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
  return LineDiff::joinLines(lines);
}

KBUpdateProposal KBUpdateEngine::validate(std::string_view raw, const KnowledgeBase& kb,
                                          const std::set<PageID>& appendable, const std::set<PageID>& rewritable,
                                          const std::set<PageID>& existingAll, const Restore& restore,
                                          std::string_view conversationText) const {
  const std::optional<std::string> json = extractJSON(raw);
  if (!json) throw KBUpdateError::noUsableResponse();
  const std::optional<RawResponse> response = RawResponse::decode(*json);
  if (!response) throw KBUpdateError::noUsableResponse();

  KBUpdateProposal proposal;
  std::set<PageID> seen;
  // Taken once, so all changes of one proposal carry the same time.
  const Date now = currentDate();
  for (std::size_t index = 0; index < response->edits.size(); ++index) {
    const Edit& edit = response->edits[index];
    const std::string label = edit.path ? *edit.path : "edit #" + std::to_string(index + 1);
    const auto refuse = [&](std::string_view reason) { proposal.rejected.push_back(label + std::string(reason)); };

    // The index counts refused edits as well: with a limit of 3 the fourth edit is refused even
    // when the first three were.
    if (index >= limits.maxEdits) {
      refuse(": too many edits in one update");
      continue;
    }
    const std::optional<PageID> id = edit.path ? PageID::validated(*edit.path) : std::nullopt;
    if (!id) {
      refuse(": invalid page path");
      continue;
    }
    if (isBlank(edit.body) && isBlank(edit.append)) {
      refuse(": empty edit");
      continue;
    }
    // Comes after the blank test, so an empty edit does not claim its page. An edit refused
    // further down has claimed it, and a later edit of the same page is then a duplicate.
    if (!seen.insert(*id).second) {
      refuse(": duplicate edit for the same page");
      continue;
    }

    std::optional<Page> current;
    if (existingAll.contains(*id)) {
      if (!appendable.contains(*id)) {
        refuse(": page exists but wasn't provided for editing");
        continue;
      }
      try {
        // Read afresh here; this copy becomes the change's `before`, which apply compares with the
        // store before writing. Errors other than KBError leave validate.
        current = kb.read(*id);
      } catch (const KBError&) {
        // Offered as a new page; saving it is refused while something is at its file.
      }
    } else if (!allowedFolders.empty() &&
               (id->components.size() != 2 || !allowedFolders.contains(id->components.front()))) {
      // Reached only by pages not in `existingAll`. If "Notes" is the one allowed folder,
      // "Notes/Tea" passes, but "Tea" and "Notes/a/b" do not.
      refuse(": not in an allowed folder");
      continue;
    }

    std::string newBody;
    std::vector<std::string> warnings;
    if (!current) {
      newBody = prepared(edit.body ? *edit.body : *edit.append, restore);
      if (Text::characterCount(newBody) > limits.maxBodyCharacters) {
        refuse(": page too large");
        continue;
      }
    } else if (!isBlank(edit.append)) {
      // On an existing page a filled `append` wins and the edit's `body` is ignored. The limit
      // applies to the trimmed addition alone.
      const std::string addition = Text::trimWhitespaceAndNewlines(prepared(*edit.append, restore));
      if (Text::characterCount(addition) > limits.maxAppendCharacters) {
        refuse(": addition too large");
        continue;
      }
      if (containsCanonically(current->body, addition)) {
        refuse(": that text is already on the page");
        continue;
      }
      // Stripping first leaves exactly one blank line at the join: "a\n\n\n" and "b" give
      // "a\n\nb". A page without text gets the addition alone.
      const std::string kept = withoutTrailingLineFeeds(current->body);
      newBody = kept.empty() ? addition : kept + "\n\n" + addition;
    } else {
      if (!limits.allowRewrite || !rewritable.contains(*id)) {
        refuse(": existing pages can only be added to (use \"append\"), not rewritten");
        continue;
      }
      // The page keeps its title apart from its body, so a title line repeated by the model would
      // otherwise end up in the text. It goes before the length is measured.
      newBody = droppingTitleLine(prepared(*edit.body, restore), current->title);
      const std::size_t length = Text::characterCount(newBody);
      if (length > limits.maxBodyCharacters) {
        refuse(": page too large");
        continue;
      }
      const double f = limits.shrinkWarningFraction;
      // With a fraction of 0.5 and an old body of 1000 characters, 499 characters warn and 500 do
      // not. The edit is still offered.
      if ((1.0 - f) * static_cast<double>(Text::characterCount(current->body)) > static_cast<double>(length))
        warnings.push_back(shrinkWarning(f));
    }

    Page after;
    std::vector<std::string> restoredTags;
    if (edit.tags)
      for (const std::string& tag : *edit.tags) restoredTags.push_back(restore(tag));
    if (current) {
      // An edit cannot rename an existing page or take tags from it: tags "a, b" with an edit's
      // "b, c" become "a, b, c".
      after.title = current->title;
      after.tags = current->tags;
      for (std::string& tag : restoredTags)
        if (std::find(current->tags.begin(), current->tags.end(), tag) == current->tags.end())
          after.tags.push_back(std::move(tag));
      after.created = current->created;
    } else {
      // Without a title from the model, the last part of the path names the new page.
      after.title = edit.title ? restore(*edit.title) : id->components.back();
      after.tags = std::move(restoredTags);
      after.created = now;
    }
    after.updated = now;
    after.body = std::move(newBody);

    // A new page is compared with empty text, so its lines count as added and can be matched to
    // the conversation below.
    std::vector<DiffLine> diff = LineDiff::diff(current ? std::string_view(current->body) : std::string_view(),
                                                after.body);
    const std::string added = addedText(diff);
    bool needsAttention = false;
    if (current && ChangeEvidence::looksSteered(added, *current, *id, conversationText)) {
      needsAttention = true;
      warnings.push_back(unrelatedPageWarning(current->title));
    }
    std::optional<std::string> source = ChangeEvidence::sourceSentence(added, conversationText);
    // `current` and `diff` are moved away here, so whatever reads them has to run before this
    // line.
    proposal.changes.push_back(PageChange{*id, std::move(current), std::move(after), restore(edit.reason.value_or("")),
                                          std::move(diff), std::move(warnings), std::move(source), needsAttention});
  }
  return proposal;
}

}  // namespace sundrelane
