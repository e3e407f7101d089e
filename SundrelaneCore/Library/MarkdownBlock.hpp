#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sundrelane {

// One block of a Markdown text as MarkdownBlocks::parse cuts it. Every text is the block's raw Markdown:
// inline syntax (emphasis, links, inline code, page links) is left for the renderer.
struct MarkdownBlock {
  struct ListItem {
    int level = 0;               // indentation depth 0 to 4: leading white space characters / 2, capped
    std::optional<int> number;   // for an ordered item ("1." or "1)"); absent for a bullet
    std::string text;            // after the marker, with any continuation lines joined by one space
    bool operator==(const ListItem&) const = default;
  };

  struct Heading {
    int level;  // 1 to 6, the number of leading "#" (no member initialiser: it would trip GCC on the variant)
    std::string text;
    bool operator==(const Heading&) const = default;
  };
  struct Paragraph {
    std::string text;  // trimmed lines joined with "\n"
    bool operator==(const Paragraph&) const = default;
  };
  struct List {
    std::vector<ListItem> items;  // nesting only through each item's level
    bool operator==(const List&) const = default;
  };
  struct Code {
    std::optional<std::string> language;  // absent when the opening fence names none
    std::string text;                     // the untouched lines between the fences joined with "\n"
    bool operator==(const Code&) const = default;
  };
  struct Quote {
    std::string text;  // the lines without their marker, joined with "\n"
    bool operator==(const Quote&) const = default;
  };
  // How a table column lines up, from the colons of its separator cell: ":--" left, ":--:" centre, "--:"
  // right, "--" none said.
  enum class Alignment { none, left, centre, right };
  struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // may be empty; rows may differ in length
    std::vector<Alignment> alignments;           // one per separator cell, which need not match the header
    bool operator==(const Table&) const = default;
  };
  struct Rule {
    bool operator==(const Rule&) const = default;
  };

  std::variant<Heading, Paragraph, List, Code, Quote, Table, Rule> value;

  bool operator==(const MarkdownBlock&) const = default;
};

}  // namespace sundrelane
