#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "Guard/PIIDetector.hpp"
#include "support/GuardSample.hpp"

namespace pii_sample_tests {

using namespace sundrelane;
namespace GuardSample = orvik::test::GuardSample;

namespace {

GuardSample::Report scored(const char* fileName) {
  const PIIDetector detector(true, HideList{});
  GuardSample::Report report = GuardSample::score(detector, GuardSample::load(fileName));
  for (const std::string& note : report.notes) std::printf("  %s\n", note.c_str());
  std::printf("%s", GuardSample::summary(report).c_str());
  return report;
}

// The sample of `fileName`, of at least `records` records, scores at least `floors` (F1 per kind) with at most
// `falseFindings` findings on its records without personal data.
void expectScores(const char* fileName, std::size_t records, const std::map<PIIKind, double>& floors, int falseFindings) {
  ASSERT_GE(GuardSample::load(fileName).size(), records);
  GuardSample::Report report = scored(fileName);
  for (const auto& [kind, floor] : floors) EXPECT_GE(report.kinds[kind].f1(), floor) << rawValue(kind);
  EXPECT_LE(report.findingsOnClean, falseFindings) << "false findings on " << report.cleanRecords << " records";
}

}  // namespace

// The name and address finders are heuristics; this pins how well they do on a labelled sample of
// sentences with names, places, organisations and addresses and with look-alikes (sentence starts,
// products, months, numbers before capitalised words). A finding counts only with its exact kind and range.
TEST(PIISample, NameAndAddressFindersReachPrecisionAndRecallOnTheLabelledSample) {
  GuardSample::Report report = scored("pii-sample.txt");
  for (PIIKind kind : {PIIKind::personName, PIIKind::streetAddress}) {
    EXPECT_GE(report.kinds[kind].precision(), 0.8) << rawValue(kind);
    EXPECT_GE(report.kinds[kind].recall(), 0.8) << rawValue(kind);
  }
}

// The held-out chat sample: floors just under what the finders reach today, so a change that loses quality
// fails here. CoreBench --benchmark_filter=ChatSampleScore prints the same figures.
TEST(PIISample, FindersKeepTheirScoresOnTheHeldOutChatSample) {
  expectScores("chat-sample.txt", 600,
               {{PIIKind::personName, 0.95}, {PIIKind::placeName, 0.92}, {PIIKind::organization, 0.97},
                {PIIKind::streetAddress, 0.95}, {PIIKind::email, 1.0}, {PIIKind::phone, 1.0}, {PIIKind::ipAddress, 1.0}},
               2);
}

// The second held-out chat sample, written before the organisation and person finders were tuned and never
// fitted to: floors just under what the finders reach on it.
TEST(PIISample, FindersKeepTheirScoresOnTheSecondHeldOutChatSample) {
  expectScores("chat-sample-2.txt", 700,
               {{PIIKind::personName, 0.94}, {PIIKind::placeName, 0.88}, {PIIKind::organization, 0.93},
                {PIIKind::streetAddress, 0.91}, {PIIKind::email, 1.0}, {PIIKind::phone, 1.0}, {PIIKind::ipAddress, 1.0}},
               8);
}

}  // namespace pii_sample_tests
