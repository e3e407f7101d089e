// Inputs made of one long word, at 10 KB, 100 KB and 1 MB: the time of each should grow in step with the size.
// A word that long comes from pasted text: an address, a hash, a line of base64.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Calendar/CalendarActions.hpp"
#include "Documents/DocumentWriter.hpp"
#include "Palette/PaletteRanking.hpp"

namespace {

using namespace sundrelane;

// `bytes` letters without a break, cycling through the alphabet so that no two neighbours are equal.
std::string longWord(std::size_t bytes) {
  std::string word(bytes, 'a');
  for (std::size_t i = 0; i < bytes; ++i) word[i] = static_cast<char>('a' + i % 26);
  return word;
}

// A message and a to-do that share one long word, the to-do's a letter longer: the message's word starts
// the to-do's, so every prefix of the to-do's word is a candidate.
void BM_TodoToMoveSharingALongWord(benchmark::State& state) {
  const std::string word = longWord(static_cast<std::size_t>(state.range(0)));
  const std::vector<TodoItem> todos{TodoItem::make(word + "z report", std::nullopt, std::nullopt, std::nullopt, Date{})};
  const std::string message = "put " + word + " on the calendar";
  for (auto _ : state) benchmark::DoNotOptimize(CalendarActions::todoToMove(message, todos));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TodoToMoveSharingALongWord)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A title of one long word of a single letter against a query word a tenth as long of that letter and one
// other, which the title almost holds at every place.
void BM_RankALongTitleAgainstALongWord(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const SearchText title(std::string(bytes, 'a'));
  const SearchText details("notes");
  const std::vector<std::string> query{std::string(bytes / 10, 'a') + "b"};
  for (auto _ : state) benchmark::DoNotOptimize(PaletteRanking::rank(query, title, details));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RankALongTitleAgainstALongWord)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A PDF of one unbroken token, wrapped at the characters that fill each line.
void BM_PdfOfOneUnbrokenToken(benchmark::State& state) {
  const DocumentDraft draft{"Token", longWord(static_cast<std::size_t>(state.range(0)))};
  for (auto _ : state) benchmark::DoNotOptimize(DocumentWriter::data(draft, DocumentFormat::pdf));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PdfOfOneUnbrokenToken)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
