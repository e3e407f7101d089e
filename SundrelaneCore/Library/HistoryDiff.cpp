/*
 * Turns two texts into a compact script of line steps, replays such a script on a base text, and
 * converts it to and from JSON. Building folds the steps of LineDiff::diff into runs; replaying
 * moves one cursor through the base lines and trusts the result only when the cursor ends exactly
 * at the end and the digest agrees. The JSON functions at the bottom serve encoded() and
 * decoded(), which reach them through the library's conversions, so writer and reader must agree
 * on the keys.
 */
#include "Library/HistoryDiff.hpp"

#include <limits>
#include <utility>

#include "Library/LineDiff.hpp"
#include "Platform/Crypto.hpp"

namespace sundrelane {

namespace {

using Op = HistoryDiff::Op;

// The last op when it is of kind `Step`.
template <class Step>
Step* lastOp(std::vector<Op>& ops) {
  // The empty test comes first because back() on an empty vector is undefined.
  return ops.empty() ? nullptr : std::get_if<Step>(&ops.back().value);
}

// Appends one step, merging it into the last op when that is of the same kind.
void push(std::vector<Op>& ops, DiffLine&& line) {
  // Steps same, same, removed, added "x", added "y" become Keep 2, Delete 1 and one Insert of two
  // lines. Only the last op is looked at, so the order of the steps is kept.
  switch (line.kind) {
    case DiffLine::Kind::same:
      if (auto* keep = lastOp<Op::Keep>(ops)) ++keep->count; else ops.push_back({Op::Keep{1}});
      return;
    case DiffLine::Kind::removed:
      if (auto* remove = lastOp<Op::Delete>(ops)) ++remove->count; else ops.push_back({Op::Delete{1}});
      return;
    case DiffLine::Kind::added:
      if (auto* insert = lastOp<Op::Insert>(ops))
        insert->lines.push_back(std::move(line.text));
      else
        ops.push_back({Op::Insert{{std::move(line.text)}}});
      return;
  }
}

// A required integer that fits in 64 signed bits; a fraction, a Boolean or a larger number is refused.
std::int64_t requireCount(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    // Tested before the cast, which would turn 9223372036854775808 into a negative count. The
    // parser stores non-negative integers as unsigned, so negative ones reach the last return and
    // are left for fits() to refuse.
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw nlohmann::json::out_of_range::create(406, "count does not fit in 64 bits", &value);
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  if (!value.is_number_integer())
    throw nlohmann::json::type_error::create(302, "type must be an integer, but is " + std::string(value.type_name()),
                                             &value);
  return value.get<std::int64_t>();
}

// The value under `key`, or null when the key is missing.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  // Static because a reference to it is returned and must outlive the call. A missing key and an
  // explicit null thus look the same to the caller.
  static const nlohmann::json null;
  const auto found = object.find(key);
  return found == object.end() ? null : *found;
}

// Whether `count` more base lines exist after `position`.
bool fits(std::int64_t count, std::size_t position, std::size_t lineCount) noexcept {
  // Comparing with what is left avoids a sum that could overflow; at position 7 of 10 lines, 3
  // fits and 4 does not. The subtraction relies on position never exceeding lineCount, which
  // apply() keeps by calling this before each advance.
  return count >= 0 && static_cast<std::uint64_t>(count) <= lineCount - position;
}

}  // namespace

HistoryDiff HistoryDiff::make(std::string_view oldText, std::string_view newText, std::string base) {
  HistoryDiff diff;
  diff.base = std::move(base);
  for (DiffLine& line : LineDiff::diff(oldText, newText)) push(diff.ops, std::move(line));
  diff.sha256 = hash(newText);
  return diff;
}

std::optional<std::string> HistoryDiff::apply(std::string_view baseText) const {
  if (format > currentFormat) return std::nullopt;
  const std::vector<std::string_view> lines = LineDiff::splitLines(baseText);
  // Holds views into baseText and into this delta's inserted lines, so no line is copied until the
  // join below.
  std::vector<std::string_view> result;
  result.reserve(lines.size());
  std::size_t position = 0;
  for (const Op& op : ops) {
    if (const auto* keep = std::get_if<Op::Keep>(&op.value)) {
      if (!fits(keep->count, position, lines.size())) return std::nullopt;
      const auto end = position + static_cast<std::size_t>(keep->count);
      result.insert(result.end(), lines.begin() + static_cast<std::ptrdiff_t>(position),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
      position = end;
    } else if (const auto* remove = std::get_if<Op::Delete>(&op.value)) {
      if (!fits(remove->count, position, lines.size())) return std::nullopt;
      position += static_cast<std::size_t>(remove->count);
    } else {
      const auto& inserted = std::get<Op::Insert>(op.value).lines;
      // Inserted lines use up no base lines, so the position stays.
      result.insert(result.end(), inserted.begin(), inserted.end());
    }
  }
  // On a base of 5 lines, Keep 2 and Delete 1 end at 3, so the script was made for another text
  // and gives nothing.
  if (position != lines.size()) return std::nullopt;

  std::string text = LineDiff::joinLines(result);
  try {
    if (hash(text) != sha256) return std::nullopt;
  } catch (const Crypto::CryptoError&) {
    return std::nullopt;  // a digest that cannot be checked proves nothing
  }
  return text;
}

std::string HistoryDiff::hash(std::string_view text) { return Crypto::sha256Hex(text); }

// ordered_json writes keys in the order they were set; the plain json type would sort them.
std::string HistoryDiff::encoded() const { return nlohmann::ordered_json(*this).dump(); }

HistoryDiff HistoryDiff::decoded(std::string_view json) { return nlohmann::json::parse(json).get<HistoryDiff>(); }

void to_json(nlohmann::ordered_json& j, const HistoryDiff::Op& op) {
  if (const auto* keep = std::get_if<Op::Keep>(&op.value))
    j = {{"k", keep->count}};
  else if (const auto* remove = std::get_if<Op::Delete>(&op.value))
    j = {{"d", remove->count}};
  else
    j = {{"i", std::get<Op::Insert>(op.value).lines}};
}

void to_json(nlohmann::ordered_json& j, const HistoryDiff& diff) {
  j = nlohmann::ordered_json::object();
  j["format"] = diff.format;
  j["base"] = diff.base;
  j["ops"] = diff.ops;
  j["sha256"] = diff.sha256;
}

void from_json(const nlohmann::json& j, HistoryDiff::Op& op) {
  if (!j.is_object())
    throw nlohmann::json::type_error::create(302, "type must be object, but is " + std::string(j.type_name()), &j);
  // Tested for null, not for truth, so a count of 0 is still taken as a keep.
  if (const auto& keep = member(j, "k"); !keep.is_null()) {
    op.value = Op::Keep{requireCount(keep)};
  } else if (const auto& remove = member(j, "d"); !remove.is_null()) {
    op.value = Op::Delete{requireCount(remove)};
  } else {
    // at() throws the reader's own error when "i" is missing; get<> refuses null and non-strings.
    op.value = Op::Insert{j.at("i").get<std::vector<std::string>>()};
  }
}

void from_json(const nlohmann::json& j, HistoryDiff& diff) {
  if (!j.is_object())
    throw nlohmann::json::type_error::create(302, "type must be object, but is " + std::string(j.type_name()), &j);
  // Filled apart and moved over at the end, so a throw halfway leaves the caller's delta as it
  // was.
  HistoryDiff read;
  // A plain get<std::int64_t>() would accept 1.5 as 1 and true as 1; requireCount refuses both.
  read.format = requireCount(j.at("format"));
  read.base = j.at("base").get<std::string>();
  const nlohmann::json& ops = j.at("ops");
  if (!ops.is_array())
    throw nlohmann::json::type_error::create(302, "type must be array, but is " + std::string(ops.type_name()), &ops);
  read.ops.resize(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) from_json(ops[i], read.ops[i]);
  read.sha256 = j.at("sha256").get<std::string>();
  diff = std::move(read);
}

}  // namespace sundrelane
