/*
 * Builds messages, conversations and section pages from the few values a retrieval test cares
 * about, and turns page ids back into paths that are easy to compare. Fields a test does not name
 * get neutral or default values.
 */
#pragma once

// Small builders shared by the retrieval tests.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Library/PageID.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/PageSelector.hpp"

namespace orvik::test::retrieval {

using sundrelane::ChatMessage;
using sundrelane::Role;

inline ChatMessage message(Role role, std::string content) {
  return ChatMessage{role, std::move(content), std::nullopt, std::nullopt};
}

inline ChatMessage user(std::string content) { return message(Role::user, std::move(content)); }

// The id is random, so two conversations built from the same messages still have different ids.
inline sundrelane::Conversation conversationOf(std::vector<ChatMessage> messages, std::string title = {}) {
  return sundrelane::Conversation::make(sundrelane::Uuid::random(), std::move(title), sundrelane::Date{},
                                        sundrelane::Sensitivity::normal, std::move(messages), std::nullopt,
                                        std::nullopt);
}

// The path supplies the id; page fields other than title and body keep their defaults.
inline sundrelane::SectionPage sectionPage(const std::string& path, std::string title, std::string body) {
  sundrelane::SectionPage entry{sundrelane::PageID::fromPath(path), {}};
  entry.page.title = std::move(title);
  entry.page.body = std::move(body);
  return entry;
}

// Keeps order and duplicates, so a comparison also checks ranking.
inline std::vector<std::string> pathsOf(const std::vector<sundrelane::PageID>& ids) {
  std::vector<std::string> paths;
  for (const auto& id : ids) paths.push_back(id.path());
  return paths;
}

}  // namespace orvik::test::retrieval
