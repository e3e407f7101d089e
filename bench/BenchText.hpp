#pragma once

// Made-up chat text for the benchmarks: words of several scripts, full stops now and then.

#include <iterator>
#include <random>
#include <string>

namespace bench_text {

inline const char* const kWords[] = {"garden", "invoice", "meeting", "Berlin",    "tomatoes", "draft",
                                     "budget", "the",     "spring",  "report",    "Überblick", "café",
                                     "train",  "notes",   "plan",    "review",    "and",      "of",
                                     "next",   "week",    "ideas",   "questions", "summary",  "chapter"};

// Words picked by `random` until the text is at least `length` bytes long.
inline std::string sentence(std::mt19937& random, std::size_t length) {
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  while (text.size() < length) {
    text += kWords[pick(random)];
    text += text.size() % 7 == 0 ? ". " : " ";
  }
  return text;
}

}  // namespace bench_text
