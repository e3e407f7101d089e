#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "Guard/PIIDetector.hpp"
#include "Platform/Text.hpp"

namespace pii_sample_tests {

using namespace sundrelane;

namespace {

struct Labelled {
  std::string text;
  std::set<std::tuple<PIIKind, std::size_t, std::size_t>> expected;  // kind, UTF-16 location, length
};

const std::map<char, PIIKind> markupKinds{
    {'P', PIIKind::personName}, {'L', PIIKind::placeName}, {'O', PIIKind::organization},
    {'A', PIIKind::streetAddress}, {'E', PIIKind::email}, {'T', PIIKind::phone}, {'I', PIIKind::ipAddress},
};

// "[P:Anna] called" gives the text "Anna called" and a personName at 0, length 4.
Labelled parse(const std::string& line) {
  Labelled labelled;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '[' && i + 2 < line.size() && line[i + 2] == ':') {
      const std::size_t close = line.find(']', i);
      const std::string inner = line.substr(i + 3, close - i - 3);
      const std::size_t location = Text::utf16Length(labelled.text);
      labelled.expected.emplace(markupKinds.at(line[i + 1]), location, Text::utf16Length(inner));
      labelled.text += inner;
      i = close + 1;
    } else {
      labelled.text += line[i++];
    }
  }
  return labelled;
}

std::vector<Labelled> sample() {
  std::ifstream file(std::string(ORVIK_FIXTURES_DIR) + "/guard/pii-sample.txt");
  std::vector<Labelled> out;
  std::string line;
  while (std::getline(file, line))
    if (!line.empty() && line[0] != '#') out.push_back(parse(line));
  return out;
}

struct Score {
  int truePositives = 0, found = 0, expected = 0;
  double precision() const { return found == 0 ? 1.0 : double(truePositives) / found; }
  double recall() const { return expected == 0 ? 1.0 : double(truePositives) / expected; }
};

}  // namespace

// The name and address finders are heuristics; this pins how well they do on a labelled sample of
// sentences with names, places, organisations and addresses and with look-alikes (sentence starts,
// products, months, numbers before capitalised words). A finding counts only with its exact kind and range.
TEST(PIISample, NameAndAddressFindersReachPrecisionAndRecallOnTheLabelledSample) {
  const std::vector<Labelled> sentences = sample();
  ASSERT_GE(sentences.size(), 200u);
  const PIIDetector detector(true, HideList{});
  std::map<PIIKind, Score> scores;
  for (const Labelled& sentence : sentences) {
    std::set<std::tuple<PIIKind, std::size_t, std::size_t>> found;
    for (const PIIFinding& finding : detector.scan(sentence.text))
      found.emplace(finding.kind, finding.range.location, finding.range.length);
    for (const auto& item : found) {
      ++scores[std::get<0>(item)].found;
      if (sentence.expected.contains(item)) ++scores[std::get<0>(item)].truePositives;
      else std::printf("  unexpected %s in: %s\n", std::string(rawValue(std::get<0>(item))).c_str(), sentence.text.c_str());
    }
    for (const auto& item : sentence.expected) {
      ++scores[std::get<0>(item)].expected;
      if (!found.contains(item))
        std::printf("  missed %s in: %s\n", std::string(rawValue(std::get<0>(item))).c_str(), sentence.text.c_str());
    }
  }
  std::map<PIICheck, Score> stages;
  for (const auto& [kind, score] : scores) {
    Score& stage = stages[check(kind)];
    stage.truePositives += score.truePositives;
    stage.found += score.found;
    stage.expected += score.expected;
    std::printf("%-14s precision %.3f recall %.3f (%d found, %d expected)\n", std::string(rawValue(kind)).c_str(),
                score.precision(), score.recall(), score.found, score.expected);
  }
  for (const auto& [stage, score] : stages)
    std::printf("stage %-14s precision %.3f recall %.3f\n", std::string(rawValue(stage)).c_str(), score.precision(),
                score.recall());
  for (PIIKind kind : {PIIKind::personName, PIIKind::streetAddress}) {
    EXPECT_GE(scores[kind].precision(), 0.8) << rawValue(kind);
    EXPECT_GE(scores[kind].recall(), 0.8) << rawValue(kind);
  }
}

}  // namespace pii_sample_tests
