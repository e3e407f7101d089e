// Recognising the text of a scanned PDF, page by page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Documents/PDFOCR.hpp"
#include "Documents/PdfFile.hpp"
#include "support/MinimalPdf.hpp"

namespace {

// Five letter pages of 30 lines of 12-point text, drawn at 150 dots per inch and kept only as pictures.
std::string fivePageScan() {
  return orvik::test::MinimalPdf::scanOf(orvik::test::MinimalPdf::numberedPages(5, 30), 12, 612, 792);
}

void BM_RecogniseFivePageScan(benchmark::State& state) {
  const sundrelane::PdfFile scan(fivePageScan());
  std::size_t characters = 0;
  for (auto _ : state) {
    const std::string text = sundrelane::PDFOCR::recognize(scan, 300'000, {});
    characters = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(std::to_string(characters) + " bytes recognised");
}
BENCHMARK(BM_RecogniseFivePageScan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
