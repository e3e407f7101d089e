/*
 * Holds a fixed list of common English words behind a single accessor, so that code comparing
 * texts by shared words can look a word up and leave it out.
 */
#include "Retrieval/StopWords.hpp"

namespace sundrelane::StopWords {

// Lookup is by exact bytes, so a caller must lower-case a word first: "About" is not found,
// "about" is. Entries such as "dont" match only the spelling without an apostrophe.
const std::unordered_set<std::string_view>& english() {
  // The views point at string literals, which live as long as the program, so the set can hold
  // them without owning copies. A word added here must come from a literal too.
  static const std::unordered_set<std::string_view> words{
      "about",    "above",     "after",   "again",   "against",    "also",    "always",  "among",   "another",
      "answer",   "anyone",    "anything", "around", "because",    "been",    "before",  "being",   "below",
      "between",  "both",      "brief",   "cannot",  "could",      "describe", "didnt",  "does",    "doing",
      "done",     "dont",      "down",    "during",  "each",       "either",  "else",    "enough",  "even",
      "ever",     "every",     "explain", "from",    "further",    "gave",    "give",    "given",   "going",
      "have",     "having",    "help",    "here",    "hers",       "herself", "himself", "into",    "itself",
      "just",     "know",      "like",    "made",    "make",       "many",    "maybe",   "might",   "more",
      "most",     "much",      "must",    "myself",  "need",       "never",   "next",    "none",    "nothing",
      "once",     "only",      "other",   "others",  "ought",      "ours",    "ourselves", "over",  "please",
      "quite",    "really",    "same",    "should",  "show",       "since",   "some",    "something", "still",
      "such",     "tell",      "than",    "that",    "thats",      "their",   "theirs",  "them",    "themselves",
      "then",     "there",     "theres",  "these",   "they",       "thing",   "things",  "think",   "this",
      "those",    "though",    "through", "thus",    "today",      "together", "under",  "until",   "upon",
      "very",     "want",      "wanted",  "were",    "what",       "whats",   "when",    "where",   "whether",
      "which",    "while",     "whom",    "whose",   "will",       "with",    "within",  "without", "would",
      "your",     "yours",     "yourself", "write",  "said",       "says",    "using",   "used"};
  return words;
}

}  // namespace sundrelane::StopWords
