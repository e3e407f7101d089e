#include "Library/LineDiff.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace sundrelane::LineDiff {

namespace {

// A table cell holds the length of a common subsequence, which never exceeds the shorter side. Below the
// cut-off the shorter side has at most sqrt(maxComparedLinePairs) = 2,000 lines, so two bytes suffice and
// the largest table stays near 8 MB.
using Cell = std::uint16_t;
static_assert(2'000ULL * 2'000ULL == maxComparedLinePairs);
static_assert(2'000 <= std::numeric_limits<Cell>::max());

void appendAll(std::vector<DiffLine>& out, const std::vector<std::string_view>& lines, std::size_t from,
               DiffLine::Kind kind) {
  for (std::size_t i = from; i < lines.size(); ++i) out.push_back({kind, std::string(lines[i])});
}

// Each distinct line gets a small number, so the table is filled by comparing integers, not strings.
void numberLines(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b, std::size_t from,
                 std::vector<std::uint32_t>& aIds, std::vector<std::uint32_t>& bIds) {
  std::unordered_map<std::string_view, std::uint32_t> ids;
  ids.reserve(a.size() + b.size() - 2 * from);
  const auto idOf = [&](std::string_view line) {
    return ids.try_emplace(line, static_cast<std::uint32_t>(ids.size())).first->second;
  };
  for (std::size_t i = from; i < a.size(); ++i) aIds.push_back(idOf(a[i]));
  for (std::size_t j = from; j < b.size(); ++j) bIds.push_back(idOf(b[j]));
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string joinLines(const std::vector<std::string_view>& lines) {
  std::size_t size = lines.empty() ? 0 : lines.size() - 1;
  for (std::string_view line : lines) size += line.size();
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::vector<DiffLine> diff(std::string_view oldText, std::string_view newText) {
  const std::vector<std::string_view> a = splitLines(oldText);
  const std::vector<std::string_view> b = splitLines(newText);
  const std::size_t n = a.size();
  const std::size_t m = b.size();

  std::vector<DiffLine> out;
  out.reserve(n + m);
  // The cut-off is judged on the whole texts; dividing instead of multiplying cannot overflow.
  if (n != 0 && m > maxComparedLinePairs / n) {
    appendAll(out, a, 0, DiffLine::Kind::removed);
    appendAll(out, b, 0, DiffLine::Kind::added);
    return out;
  }

  // A common first stretch is reported `same` by the walk whatever follows it, so it needs no table.
  std::size_t prefix = 0;
  while (prefix < n && prefix < m && a[prefix] == b[prefix]) {
    out.push_back({DiffLine::Kind::same, std::string(a[prefix])});
    ++prefix;
  }
  if (prefix == n || prefix == m) {
    appendAll(out, a, prefix, DiffLine::Kind::removed);
    appendAll(out, b, prefix, DiffLine::Kind::added);
    return out;
  }

  std::vector<std::uint32_t> x;
  std::vector<std::uint32_t> y;
  x.reserve(n - prefix);
  y.reserve(m - prefix);
  numberLines(a, b, prefix, x, y);
  const std::size_t rows = x.size();
  const std::size_t columns = y.size();

  // table[i * columns + j] is the longest common subsequence of x[i..] and y[j..]. Row `rows` is all
  // zeros; column `columns` is left out and reads as zero.
  const std::unique_ptr<Cell[]> table(new Cell[(rows + 1) * columns]);
  std::fill_n(table.get() + rows * columns, columns, Cell{0});
  for (std::size_t i = rows; i-- > 0;) {
    Cell* const row = table.get() + i * columns;
    const Cell* const below = row + columns;
    const std::uint32_t line = x[i];
    Cell right = 0;        // row[j + 1]
    Cell belowRight = 0;   // below[j + 1]
    for (std::size_t j = columns; j-- > 0;) {
      const Cell down = below[j];
      const Cell value = line == y[j] ? static_cast<Cell>(belowRight + 1) : std::max(down, right);
      row[j] = value;
      right = value;
      belowRight = down;
    }
  }
  const auto at = [&](std::size_t i, std::size_t j) -> Cell {
    return j == columns ? Cell{0} : table[i * columns + j];
  };

  std::size_t i = 0;
  std::size_t j = 0;
  while (i < rows && j < columns) {
    if (x[i] == y[j]) {
      out.push_back({DiffLine::Kind::same, std::string(a[prefix + i])});
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      out.push_back({DiffLine::Kind::removed, std::string(a[prefix + i])});
      ++i;
    } else {
      out.push_back({DiffLine::Kind::added, std::string(b[prefix + j])});
      ++j;
    }
  }
  appendAll(out, a, prefix + i, DiffLine::Kind::removed);
  appendAll(out, b, prefix + j, DiffLine::Kind::added);
  return out;
}

}  // namespace sundrelane::LineDiff
