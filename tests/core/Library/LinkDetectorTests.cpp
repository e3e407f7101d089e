/*
 * Holds the link detector to a table of sample texts, each with the exact links it must yield in
 * order and whether each was written with a scheme. The helper cuts the reported offset and length
 * back out of the text, so the table can be written as plain strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/LinkDetector.hpp"

namespace link_detector_tests {

using namespace sundrelane;

namespace {

struct Found {
  std::string text;
  bool hasScheme;
  // Lets EXPECT_EQ compare whole vectors, so a missing, extra or misplaced link fails too.
  bool operator==(const Found&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Found;
// "bare " marks a link without a scheme in failure output.
void PrintTo(const Found& found, std::ostream* out) { *out << (found.hasScheme ? "" : "bare ") << found.text; }

std::vector<Found> found(const std::string& text) {
  std::vector<Found> out;
  // Offsets and lengths count bytes, as substr does: in "end of sentence example.com." the link is
  // offset 16, length 11, without the full stop. A character count would cut "Ünïcödé.com/ß"
  // short.
  for (const auto& link : LinkDetector::find(text))
    out.push_back({text.substr(link.offset, link.length), link.hasScheme});
  return out;
}

}  // namespace

// A labelled sample of prose: every link the detector must find, and nothing else.
TEST(LinkDetector, FindsTheLinksOfALabelledSample) {
  const struct {
    std::string text;
    std::vector<Found> links;
  } sample[] = {
      {"Visit https://example.com/path?q=1.", {{"https://example.com/path?q=1", true}}},
      {"see www.example.org and example.com/docs, or mail bob@example.com",
       {{"www.example.org", false}, {"example.com/docs", false}}},
      {"files: notes.txt, e.g. this, Node.js, 3.14, v1.2.3", {}},
      {"(https://x.org/a_(b)).", {{"https://x.org/a_(b)", true}}},
      {"https://a.com/)))", {{"https://a.com/", true}}},
      {"[x](https://x.org/a)", {{"https://x.org/a", true}}},
      {"<http://x.org/>", {{"http://x.org/", true}}},
      {"ftp://files.example.com/a", {{"ftp://files.example.com/a", true}}},
      {"https:// and http://", {}},
      {"a https://x.org/?a=1&b=2#frag!", {{"https://x.org/?a=1&b=2#frag", true}}},
      {"“https://x.org/”", {{"https://x.org/", true}}},
      {"'https://x.org/'", {{"https://x.org/", true}}},
      {"example.com:8080/x", {{"example.com:8080/x", false}}},
      {"sub.domain.co.uk/page?x=1", {{"sub.domain.co.uk/page?x=1", false}}},
      {"http://[::1]:8080/x", {{"http://[::1]:8080/x", true}}},
      {"path/example.com", {}},
      {"foo.example.com's page", {{"foo.example.com", false}}},
      {"**https://x.org/a**", {{"https://x.org/a", true}}},
      {"https://x.org/a\u200Bb", {{"https://x.org/a", true}}},
      {"two: https://a.com https://b.com", {{"https://a.com", true}, {"https://b.com", true}}},
      {"example.com/r?u=https://t.com/", {{"example.com/r?u=https://t.com/", false}}},
      {"mailto:me@a.com?subject=x", {}},
      {"Ünïcödé.com/ß", {{"Ünïcödé.com/ß", false}}},
      {"end of sentence example.com.", {{"example.com", false}}},
      {"https://x.org/wiki/Straße_(Berlin)", {{"https://x.org/wiki/Straße_(Berlin)", true}}},
      {"line\nhttps://x.org\nnext", {{"https://x.org", true}}},
  };
  for (const auto& c : sample) {
    EXPECT_EQ(found(c.text), c.links) << c.text;
  }
}

}  // namespace link_detector_tests
