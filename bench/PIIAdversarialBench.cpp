// Scans of texts made to trip a backtracking pattern: long runs of characters that a row's pattern reads and
// then gives back. Every row and finder must take time linear in the text, so each of these 1 MB texts is
// scanned (names and addresses on) in well under a second; the 64 KB variants show the growth: a linear scan
// takes about a sixteenth of the 1 MB time.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "Guard/PIIDetector.hpp"

namespace {

using sundrelane::HideList;
using sundrelane::PIIDetector;

std::string repeated(std::string_view piece, std::size_t size) {
  std::string text;
  text.reserve(size + piece.size());
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

struct Shape {
  const char* name;
  std::function<std::string(std::size_t)> make;
};

const Shape shapes[] = {
    {"dots", [](std::size_t n) { return repeated(".", n); }},
    {"local_part_run", [](std::size_t n) { return repeated("a.b_c%d+e-f", n); }},
    {"local_run_then_at", [](std::size_t n) { return repeated("a", n - 1) + "@"; }},
    {"at_runs", [](std::size_t n) { return repeated("a@", n); }},
    {"at_domain_runs", [](std::size_t n) { return repeated("a@b.c.d.e.f.g.h.i.j.k.l.m.n.", n); }},
    {"domain_labels", [](std::size_t n) { return "x@" + repeated("a1.", n); }},
    {"digits_spaced", [](std::size_t n) { return repeated("1 ", n); }},
    {"digits_dashed", [](std::size_t n) { return repeated("1-", n); }},
    {"digits_dotted", [](std::size_t n) { return repeated("1.", n); }},
    {"digits_plus", [](std::size_t n) { return repeated("+1 2", n); }},
    {"capitalised_words", [](std::size_t n) { return repeated("Anna Berg ", n); }},
    {"capitalised_hyphens", [](std::size_t n) { return repeated("Ab-", n); }},
    {"name_of_chain", [](std::size_t n) { return repeated("Anna of Berg of ", n); }},
    {"capitalised_numbers", [](std::size_t n) { return repeated("Main 12 ", n); }},
    {"street_words", [](std::size_t n) { return repeated("12 Oak Oak Oak ", n); }},
    {"key_headers", [](std::size_t n) { return repeated("-----BEGIN RSA PRIVATE KEY-----\n", n); }},
    {"keyword_spaces", [](std::size_t n) { return "password" + repeated(" ", n); }},
    {"letters", [](std::size_t n) { return repeated("abcdefgh", n); }},
};

void BM_AdversarialScan(benchmark::State& state) {
  const Shape& shape = shapes[state.range(0)];
  const std::string text = shape.make(static_cast<std::size_t>(state.range(1)));
  const PIIDetector detector(true, HideList{});
  detector.scan("Anna Berg, 12 Oak Street");  // builds the shared finders outside the timing
  std::size_t findings = 0;
  for (auto _ : state) findings = detector.scan(text).size();
  state.SetLabel(shape.name);
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void shapesAndSizes(benchmark::internal::Benchmark* bench) {
  for (int shape = 0; shape < static_cast<int>(std::size(shapes)); ++shape)
    for (int size : {1 << 16, 1 << 20}) bench->Args({shape, size});
}

}  // namespace

BENCHMARK(BM_AdversarialScan)->ArgNames({"shape", "bytes"})->Apply(shapesAndSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
