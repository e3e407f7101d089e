/*
 * Routes each stream event to the answer or the reasoning text and times the thinking.
 */
#include "Sending/StreamingReply.hpp"

#include <algorithm>
#include <chrono>

namespace sundrelane {

StreamingReply::StreamingReply(const Restore& restore, Date openedAt)
    : answer_(restore), reasoning_(restore), openedAt_(openedAt) {}

StreamingReply::Change StreamingReply::add(const StreamEvent& event, Date now) {
  if (event.kind == StreamEvent::Kind::thinking) {
    reasoning_.append(event.value);
    return {true, reasoning_.changedFrom(), false};
  }
  // An empty answer event does not stop the thinking clock; the first one with text does, once.
  const bool first = !answeredAt_ && !event.value.empty();
  if (first) answeredAt_ = now;
  answer_.append(event.value);
  return {false, answer_.changedFrom(), first};
}

void StreamingReply::catchUp(std::string& copy, const std::string& whole, std::size_t from) {
  // With copy "Hi [EM", whole "Hi Ann" and from 3, this leaves "Hi " and the append adds "Ann".
  copy.resize(std::min(from, copy.size()));
  copy.append(whole, copy.size());
}

std::optional<std::int64_t> StreamingReply::thinkingSeconds(Date end) const {
  if (reasoning_.text().empty()) return std::nullopt;
  const Date until = answeredAt_.value_or(end);
  return std::chrono::duration_cast<std::chrono::seconds>(until - openedAt_).count();
}

}  // namespace sundrelane
