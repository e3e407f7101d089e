/*
 * Opens a compound file held in memory and returns named streams of its root level as byte
 * strings. The constructor does the parsing: header, allocation table, directory, then the area
 * for small streams, each step relying on what the earlier ones stored. Afterwards find looks
 * through the directory entries, and stream chooses a table and lets chain gather the sectors. The
 * members do not change after construction, so the reading methods need no order among themselves.
 */
#include "Documents/CompoundFile.hpp"

#include <algorithm>
#include <cstring>

#include "Documents/LittleEndian.hpp"
#include "Library/DocumentError.hpp"

namespace sundrelane {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kMiniSectorSize = 64;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint8_t kStreamType = 2;
constexpr std::uint8_t kRootType = 5;

using LittleEndian::u16;
using LittleEndian::u32;

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool sameName(const std::u16string& stored, std::string_view wanted) {
  if (stored.size() != wanted.size()) return false;
  // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would widen to
  // 0xFFE9 and never match.
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (asciiLower(stored[i]) != asciiLower(static_cast<char16_t>(static_cast<unsigned char>(wanted[i]))))
      return false;
  return true;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) {
  static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (bytes.size() < 512 || std::memcmp(bytes.data(), kSignature, 8) != 0) throw DocumentError::unreadable();
  const std::uint16_t sectorShift = u16(bytes, 0x1E);
  // Only 512-byte (shift 9) and 4096-byte (shift 12) sectors are accepted, with mini sectors of 64
  // bytes (shift 6), which kMiniSectorSize relies on.
  if ((sectorShift != 9 && sectorShift != 12) || u16(bytes, 0x20) != 6) throw DocumentError::unreadable();
  sectorSize_ = std::size_t{1} << sectorShift;
  if (bytes.size() <= sectorSize_) throw DocumentError::unreadable();
  // Rounds up after leaving out the header's sector: 1600 bytes with 512-byte sectors give 3, the
  // last holding only 64 bytes. sector() needs this count, so it must be set before the table is
  // read.
  sectorCount_ = static_cast<std::uint32_t>((bytes.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
  miniCutoff_ = u32(bytes, 0x38);

  // The allocation table's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
  const std::uint32_t fatSectors = u32(bytes, 0x2C);
  // Ties the claimed table size to the real file size before it drives loops and memory use.
  if (fatSectors > sectorCount_) throw DocumentError::unreadable();
  std::vector<std::uint32_t> fatIndices;
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(fatSectors, 109); ++i)
    fatIndices.push_back(u32(bytes, 0x4C + 4 * i));
  std::uint32_t difat = u32(bytes, 0x44);
  // The last four bytes of a DIFAT sector link to the next one, so a 512-byte sector carries 127
  // indices. With 130 table sectors, 109 come from the header and 21 from the first DIFAT sector.
  const std::size_t perDifat = sectorSize_ / 4 - 1;
  for (std::uint32_t steps = 0; fatIndices.size() < fatSectors; ++steps) {
    if (difat == kEndOfChain || difat == kFreeSector || steps >= sectorCount_) throw DocumentError::unreadable();
    const std::string_view block = sector(difat);
    for (std::size_t i = 0; i < perDifat && fatIndices.size() < fatSectors; ++i) fatIndices.push_back(u32(block, 4 * i));
    difat = u32(block, 4 * perDifat);
  }
  fat_.reserve(fatIndices.size() * (sectorSize_ / 4));
  for (const std::uint32_t index : fatIndices) {
    const std::string_view block = sector(index);
    for (std::size_t i = 0; i + 4 <= block.size(); i += 4) fat_.push_back(u32(block, i));
  }

  // The header's start sector is followed without a known length; UINT64_MAX tells chain to read
  // until the end marker.
  const std::string directory = chain(fat_, u32(bytes, 0x30), UINT64_MAX, false);
  for (std::size_t offset = 0; offset + kEntrySize <= directory.size(); offset += kEntrySize) {
    const std::string_view raw(directory.data() + offset, kEntrySize);
    Entry entry;
    // Capped at the 64 bytes of the name field, so a false length cannot pull the fields behind it
    // into the name.
    const std::size_t nameBytes = std::min<std::size_t>(u16(raw, 64), 64);
    for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
      const char16_t unit = u16(raw, i);
      if (unit == 0) break;
      entry.name += unit;
    }
    entry.type = static_cast<std::uint8_t>(raw[66]);
    entry.left = u32(raw, 68);
    entry.right = u32(raw, 72);
    entry.child = u32(raw, 76);
    entry.start = u32(raw, 116);
    // With 512-byte sectors the upper half of the size field may hold junk, so only the lower 32
    // bits count.
    entry.size = sectorShift == 9 ? u32(raw, 120) : (static_cast<std::uint64_t>(u32(raw, 124)) << 32) | u32(raw, 120);
    entries_.push_back(std::move(entry));
  }
  // find starts from entry 0's child and the small streams lie in entry 0's own stream, so it must
  // be the root.
  if (entries_.empty() || entries_[0].type != kRootType) throw DocumentError::unreadable();

  // Small streams live in 64-byte sectors inside the root's own stream, chained by the mini table.
  const std::uint32_t miniFatStart = u32(bytes, 0x3C);
  // Without a mini table both mini members stay empty, and reading a small stream that has any
  // bytes then throws.
  if (miniFatStart != kEndOfChain && miniFatStart != kFreeSector) {
    const std::string table = chain(fat_, miniFatStart, UINT64_MAX, false);
    for (std::size_t i = 0; i + 4 <= table.size(); i += 4) miniFat_.push_back(u32(table, i));
    miniStream_ = chain(fat_, entries_[0].start, entries_[0].size, false);
  }
}

std::string_view CompoundFile::sector(std::uint32_t index) const {
  if (index >= sectorCount_) throw DocumentError::unreadable();
  // The added one skips the header: with 512-byte sectors, sector 2 starts at byte 1536. A short
  // final sector comes back shorter, as substr clamps the length.
  const std::size_t offset = (static_cast<std::size_t>(index) + 1) * sectorSize_;
  return bytes_.substr(offset, sectorSize_);
}

std::string CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size,
                                bool mini) const {
  // Counts whole mini sectors only, so the append below cannot run past the end of miniStream_.
  const std::size_t limit = mini ? miniStream_.size() / kMiniSectorSize : sectorCount_;
  std::string out;
  std::uint32_t current = start;
  // A chain visits each sector at most once, so more steps than sectors means a loop.
  for (std::size_t steps = 0; current != kEndOfChain && out.size() < size; ++steps) {
    if (steps >= limit || current >= limit || current >= table.size()) throw DocumentError::unreadable();
    if (mini)
      out.append(miniStream_, static_cast<std::size_t>(current) * kMiniSectorSize, kMiniSectorSize);
    else
      out.append(sector(current));
    current = table[current];
  }
  if (size != UINT64_MAX) {
    // A chain that ends early is an error, while surplus from the last sector is cut: 600 bytes
    // take two 512-byte sectors, and 1024 shrinks to 600.
    if (out.size() < size) throw DocumentError::unreadable();
    out.resize(static_cast<std::size_t>(size));
  }
  return out;
}

const CompoundFile::Entry* CompoundFile::find(std::string_view name) const {
  // The root's children form a tree through their left, right and child links; only the root's own
  // level is searched, so a document embedded in another storage is never taken for the main one.
  std::vector<std::uint32_t> pending{entries_[0].child};
  std::size_t visited = 0;
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNoStream) continue;
    // A tree visits each entry once; more visits than entries means its links form a loop.
    if (index >= entries_.size() || ++visited > entries_.size()) throw DocumentError::unreadable();
    const Entry& entry = entries_[index];
    // A storage with the wanted name is passed over. The pointer refers into entries_ and lives as
    // long as this object.
    if (entry.type == kStreamType && sameName(entry.name, name)) return &entry;
    pending.push_back(entry.left);
    pending.push_back(entry.right);
  }
  return nullptr;
}

bool CompoundFile::hasStream(std::string_view name) const { return find(name) != nullptr; }

std::string CompoundFile::stream(std::string_view name, std::size_t maxBytes) const {
  const Entry* entry = find(name);
  // The size is checked before the chain is read, so an oversized stream is refused without
  // gathering its bytes.
  if (!entry || entry->size > maxBytes) throw DocumentError::unreadable();
  // The cutoff itself belongs to the normal sectors: at 4096, a stream of 4095 bytes uses the mini
  // table and one of 4096 the main table.
  if (entry->size < miniCutoff_) return chain(miniFat_, entry->start, entry->size, true);
  return chain(fat_, entry->start, entry->size, false);
}

}  // namespace sundrelane
