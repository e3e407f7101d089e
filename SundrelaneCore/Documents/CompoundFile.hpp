#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// A read-only view of a compound file, the container of Word 97–2003 documents: a small file system of
// sectors whose chains come from an allocation table. Every chain is bounded (a loop or a sector past
// the end of the file ends the read with an error) and so is every stream's size.
// Keeps a view of the bytes given: they must outlive the object. Any thread; no shared state.
class CompoundFile {
 public:
  // Throws DocumentError(unreadable) when the header, the allocation table or the directory is damaged.
  explicit CompoundFile(std::string_view bytes);

  // Whether the root storage holds a stream of this name (compared without regard to ASCII case).
  bool hasStream(std::string_view name) const;

  // The bytes of the stream `name` in the root storage. Throws DocumentError(unreadable) when there is
  // none, when it is larger than `maxBytes`, or when its chain is damaged.
  std::string stream(std::string_view name, std::size_t maxBytes) const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  std::string_view sector(std::uint32_t index) const;
  std::string chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size,
                    bool mini) const;
  const Entry* find(std::string_view name) const;

  std::string_view bytes_;
  std::size_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::string miniStream_;
};

}  // namespace sundrelane
