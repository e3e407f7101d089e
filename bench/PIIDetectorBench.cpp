// One scan of a 100,000-character request for personal data, with 0, 50 and 500 hide-list terms and the
// name and address finders on and off. The detector is built once per variant, as the chat pipeline builds
// it once per send: building it compiles the hide-list term patterns, which the scans then share. Target:
// under 20 ms for 100,000 characters with 50 terms. BM_WordBreakPass is the yardstick: a scan with the name
// finder on and 500 terms should take at most ten times one ICU word-break pass over the same text, both on
// the prose below ("prose") and on ordinary chat text ("chat": the messages of the held-out chat samples, one a
// line, which hold more names, numbers and short lines than prose).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <unicode/brkiter.h>

#include "Guard/PIIDetector.hpp"
#include "Platform/Text.hpp"
#include "support/GuardSample.hpp"

namespace {

using sundrelane::HideList;
using sundrelane::PIIDetector;

// Ordinary prose with a sprinkling of personal details, repeated to 100,000 characters.
std::string request() {
  const char* const sentences[] = {
      "Anna Schmidt asked whether the quarterly budget review could move to Thursday afternoon. ",
      "The draft is attached; please send comments to anna.schmidt@example.com before the meeting. ",
      "We met the team from Globex Inc in Berlin last spring and agreed on the next steps. ",
      "Our office moved to 42 Oak Street, Springfield, IL 62704, so update the address on the invoices. ",
      "The server at 192.168.1.20 restarts every night, and the logs go to the shared folder. ",
      "Call Dr. Okafor on (555) 123-4567 if the results change before the weekend. ",
      "Most of this text is plain and only talks about plans, gardens, recipes and travel ideas for the summer. ",
      "The new release notes mention three fixes and a faster start, which the users asked for in March. ",
  };
  std::string text;
  std::size_t i = 0;
  while (text.size() < 100000) text += sentences[i++ % std::size(sentences)];
  text.resize(100000);
  return text;
}

// The messages of both held-out chat samples without their markup, one a line, repeated to 100,000 bytes.
std::string chatText() {
  std::vector<std::string> messages;
  for (const char* sample : {"chat-sample.txt", "chat-sample-2.txt"})
    for (auto& record : orvik::test::GuardSample::load(sample)) messages.push_back(std::move(record.text));
  std::string text;
  for (std::size_t i = 0; text.size() < 100000; ++i) text += messages[i % messages.size()] + "\n";
  std::size_t end = 100000;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole characters only
  text.resize(end);
  return text;
}

HideList hideList(int terms) {
  HideList list;
  for (int i = 0; i < terms; ++i) list.terms.push_back("Codename " + std::to_string(1000 + i * 7));
  return list;
}

// The two texts, each made once.
const std::string& prose() {
  static const std::string text = request();
  return text;
}
const std::string& chat() {
  static const std::string text = chatText();
  return text;
}

void BM_Scan(benchmark::State& state, const std::string& (*text)()) {
  const PIIDetector detector(state.range(1) != 0, hideList(static_cast<int>(state.range(0))));
  std::size_t findings = 0;
  for (auto _ : state) findings = detector.scan(text()).size();
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text().size()));
}

void BM_WordBreakPass(benchmark::State& state, const std::string& (*text)()) {
  std::size_t words = 0;
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createWordInstance(icu::Locale::getEnglish(), status));
    const icu::UnicodeString utf16 = sundrelane::Text::toUnicodeString(text());
    breaks->setText(utf16);
    words = 0;
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next())
      if (breaks->getRuleStatus() != UBRK_WORD_NONE) ++words;
  }
  state.counters["words"] = static_cast<double>(words);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text().size()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Scan, prose, prose)
    ->ArgNames({"terms", "names"})
    ->ArgsProduct({{0, 50, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, chat, chat)->ArgNames({"terms", "names"})->Args({0, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WordBreakPass, prose, prose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WordBreakPass, chat, chat)->Unit(benchmark::kMillisecond);
