// Writing a long chat as a file, the way exporting a conversation as PDF, Word or RTF does.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "BenchText.hpp"
#include "Documents/ConversationMarkdown.hpp"
#include "Documents/DocumentWriter.hpp"

namespace {

// A chat whose transcript fills about 100 letter pages as a PDF: 300 exchanges with a list and a table now
// and then, as replies have them.
sundrelane::DocumentDraft longChat() {
  std::mt19937 random(46);
  sundrelane::Conversation chat = sundrelane::Conversation::started(false, false);
  chat.title = "Garden plans for the spring";
  for (int i = 0; i < 300; ++i) {
    chat.messages.push_back({sundrelane::Role::user, bench_text::sentence(random, 160), {}, {}});
    std::string reply = bench_text::sentence(random, 700);
    if (i % 5 == 0) reply += "\n\n- " + bench_text::sentence(random, 60) + "\n- **" + bench_text::sentence(random, 40) + "**";
    if (i % 7 == 0) reply += "\n\n| Item | Amount |\n|---|---|\n| seeds | 12 |\n| soil | 40 |";
    chat.messages.push_back({sundrelane::Role::assistant, reply, {}, {}});
  }
  return {chat.title, sundrelane::ConversationMarkdown::transcript(chat)};
}

// The page objects of a PDF written by cairo, which keeps its object dictionaries uncompressed.
int pageCount(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

void BM_WriteLongChat(benchmark::State& state) {
  const sundrelane::DocumentDraft draft = longChat();
  const auto format = static_cast<sundrelane::DocumentFormat>(state.range(0));
  std::string file;
  for (auto _ : state) {
    file = sundrelane::DocumentWriter::data(draft, format);
    benchmark::DoNotOptimize(file.data());
  }
  std::string label = std::string(sundrelane::rawValue(format)) + ", " + std::to_string(file.size() / 1024) + " KiB";
  if (format == sundrelane::DocumentFormat::pdf) label += ", " + std::to_string(pageCount(file)) + " pages";
  state.SetLabel(label);
}
BENCHMARK(BM_WriteLongChat)
    ->Arg(static_cast<int>(sundrelane::DocumentFormat::pdf))
    ->Arg(static_cast<int>(sundrelane::DocumentFormat::docx))
    ->Arg(static_cast<int>(sundrelane::DocumentFormat::rtf))
    ->Unit(benchmark::kMillisecond);

}  // namespace
