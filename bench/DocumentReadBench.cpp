// Reading the text layer of a long PDF, the way attaching a report to a chat does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Documents/DocumentReader.hpp"
#include "support/FileText.hpp"
#include "support/MinimalPdf.hpp"
#include "support/TempDir.hpp"

namespace {

// 200 letter pages of 45 lines each, about 2,800 characters a page.
std::string longReport() {
  return orvik::test::MinimalPdf::textPages(orvik::test::MinimalPdf::numberedPages(200, 45), 10);
}

void BM_ReadTwoHundredPagePdf(benchmark::State& state) {
  const orvik::test::TempDir folder;
  const std::filesystem::path file = folder / "report.pdf";
  orvik::test::writeText(file, longReport());
  const auto limit = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const sundrelane::Attachment attachment = sundrelane::DocumentReader::read(file, limit);
    benchmark::DoNotOptimize(attachment.text.data());
  }
  state.SetLabel(std::to_string(std::filesystem::file_size(file) / 1024) + " KiB file");
}
// The chat's limit and the Library import's.
BENCHMARK(BM_ReadTwoHundredPagePdf)->Arg(60'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

}  // namespace
