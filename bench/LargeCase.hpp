#pragma once

// The large case the performance benchmarks are measured on, at a scale: scale 1 is 1,000 Library pages in
// three sections, 1,000 chats and 500 notes; scale 10 is 10,000 pages, 10,000 chats and 5,000 notes, a
// Library kept for years. Everything is made from fixed seeds, so two runs measure the same data.
//
// Pages (about 2 KB) sit in folders up to two levels deep and link to 3 to 6 others by slug or by title,
// mostly within their section and topic; chats hold 2 to 40 messages of made-up prose (about 9 KB of JSON),
// one in twenty locked; notes are a title line and 200 to 2,000 bytes of prose, one in fifty pinned.

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchText.hpp"
#include "Library/Page.hpp"
#include "Notes/Note.hpp"
#include "Platform/Dates.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockRecord.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptStore.hpp"

namespace large_case {

namespace fs = std::filesystem;

struct Sizes {
  int pages;
  int chats;
  int notes;
};

inline Sizes sizes(int scale) { return {1000 * scale, 1000 * scale, 500 * scale}; }

inline const char* const kSectionNames[] = {"Work", "Home", "Reading"};

// A fresh folder in the temporary folder, removed with everything in it when the value goes.
class TempFolder {
 public:
  explicit TempFolder(const char* name = "orvik-bench") {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Page i's location: its section is i % 3, its topic folder i % 20 (a tenth of the pages at the top, a
// fifth one level deeper).
inline std::string pagePath(int i) {
  const std::string name = "page-" + std::to_string(i);
  if (i % 10 == 0) return name;
  std::string folder = "topic-" + std::to_string(i % 20);
  if (i % 5 == 1) folder += "/part-" + std::to_string(i % 3);
  return folder + "/" + name;
}

// Writes `count` pages into three section folders below `root` (named as kSectionNames) and returns the
// section folders.
inline std::vector<fs::path> writeSections(const fs::path& root, int count) {
  std::vector<fs::path> sections;
  for (const char* name : kSectionNames) sections.push_back(root / name);
  std::mt19937 random(2071);
  std::uniform_int_distribution<int> links(3, 6), nearby(1, 60), anywhere(0, count - 1), percent(0, 99);
  for (int i = 0; i < count; ++i) {
    sundrelane::Page page;
    page.title = "Page " + std::to_string(i) + " " + bench_text::sentence(random, 12);
    page.tags = {bench_text::kWords[i % 24], bench_text::kWords[(i * 7) % 24]};
    page.created = page.updated = sundrelane::Date{std::chrono::seconds{1'700'000'000 + i * 600}};
    const int linkCount = links(random);
    for (int l = 0; l < linkCount; ++l) {
      page.body += bench_text::sentence(random, 300);
      // Mostly pages of the same section and topic (i ± multiples of 60), now and then anywhere.
      const int target = percent(random) < 85 ? (i + 60 * nearby(random)) % count : anywhere(random);
      page.body += l % 2 == 0 ? " See [[page-" + std::to_string(target) + "]].\n"
                              : " See [[Page " + std::to_string(target) + "]].\n";
    }
    while (page.body.size() < 1800) page.body += bench_text::sentence(random, 200) + "\n";
    const fs::path file = sections[static_cast<std::size_t>(i % 3)] / (pagePath(i) + ".md");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << page.serialized();
  }
  return sections;
}

// Writes `count` chats into the transcript folder `folder`, sealed with `box`; returns their identifiers.
// Written without the store's flush to disk, to keep the set-up short: the same bytes a save writes.
inline std::vector<sundrelane::Uuid> writeChats(const fs::path& folder, const sundrelane::SecretBox& box, int count) {
  using namespace sundrelane;
  TranscriptStore store(folder, box);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> messageCount(2, 40);
  const LockRecord record{1, 600000, Bytes(16, 1), Bytes(60, 2), 200000, Bytes(16, 3), Bytes(60, 4)};
  const Crypto::SecureBytes chatKey = SecretBox::generateKey();
  std::vector<Uuid> ids;
  for (int n = 0; n < count; ++n) {
    const Date start = Date{std::chrono::seconds{1772357400 - n * 600}};
    Conversation chat = Conversation::make(Uuid::random(), "Chat about " + bench_text::sentence(random, 20), start,
                                           Sensitivity::normal, {}, std::nullopt, std::nullopt);
    const int messages = messageCount(random);
    for (int i = 0; i < messages; ++i)
      chat.messages.push_back(ChatMessage{i % 2 == 0 ? Role::user : Role::assistant,
                                          bench_text::sentence(random, i % 2 == 0 ? 80 : 360), std::nullopt,
                                          std::nullopt});
    chat.updatedAt = start + std::chrono::seconds{n % 97};
    chat.formatVersion = 1;
    ids.push_back(chat.id);
    if (n % 20 == 0) {
      store.saveLocked(chat, record, chatKey, false);
      continue;
    }
    const std::string context = chat.id.string();
    const Bytes sealed = SealedRecordFile::seal(box, context, chat);
    std::ofstream(folder / (context + ".sundrelane"), std::ios::binary)
        .write(reinterpret_cast<const char*>(sealed.data()), static_cast<std::streamsize>(sealed.size()));
  }
  return ids;
}

inline std::vector<sundrelane::Note> notes(int count) {
  std::mt19937 random(5);
  std::uniform_int_distribution<std::size_t> length(200, 2000);
  std::vector<sundrelane::Note> made;
  made.reserve(static_cast<std::size_t>(count));
  const sundrelane::Date now{std::chrono::seconds{1772357400}};
  for (int i = 0; i < count; ++i) {
    sundrelane::Note note = sundrelane::Note::make(
        "Note " + std::to_string(i) + " " + bench_text::sentence(random, 20) + "\n" +
            bench_text::sentence(random, length(random)),
        now - std::chrono::minutes(i));
    note.pinned = i % 50 == 0;
    made.push_back(std::move(note));
  }
  return made;
}

}  // namespace large_case
