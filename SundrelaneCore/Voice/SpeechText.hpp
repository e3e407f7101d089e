#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A Markdown reply as a voice reads it: plain speakable text, its sentences, and the sentences of a
// still-growing reply that are finished. Counts are user-perceived characters (grapheme clusters). Pure:
// any thread.
namespace sundrelane::SpeechText {

// The sentence a code block is read as, and the words every web address is read as.
inline constexpr std::string_view codeBlockSentence = "There is a code block here.";
inline constexpr std::string_view linkWords = "a link";

// The speakable text of `markdown`, one part per line: markup dropped, every web address read as "a link",
// a code block as codeBlockSentence, every list item and table row ("header: cell, ...") a part of its own.
// Headings, list items and table rows end in a closing mark (". ! ? : ;"), a full stop added when they have
// none, so that the voice pauses after them; paragraphs and quotes keep their own last character.
std::string plain(std::string_view markdown);

// The same text as `plain`: the name callers use when they show or speak a reply.
inline std::string plainForDisplay(std::string_view markdown) { return plain(markdown); }

// The trimmed, non-empty sentences of plain `text`, in order. A sentence ends after ".", "!", "?" or a line
// break that white space or a closing double quotation mark follows (the mark begins the next sentence);
// not after the full stop of one of a few abbreviations ("e.g", "Dr", "etc", ...).
std::vector<std::string> sentences(std::string_view text);

struct NewSentences {
  std::string sentences;     // the newly finished sentences joined by one space; empty when none
  std::size_t newReadCount;  // the characters handed out so far, this call's included
};

// The sentences of the growing plain `text` that finished after its first `readCount` characters. The
// last sentence is never handed out here, as it may still grow: what is left when the reply is complete
// is the caller's to speak. A read count at or beyond the text's end (the text shrank) gives nothing and
// keeps the count.
NewSentences newCompleteSentences(std::string_view text, std::size_t readCount);

}  // namespace sundrelane::SpeechText
