/*
 * Gives callers a ChatLocks that holds no locks: its queries answer from empty collections and its
 * commands do nothing, so code can call through the reference without testing for null.
 */
#include "Base/ChatLocks.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

class NoLocks final : public ChatLocks {
 public:
  const LockedHeaderMap& lockedHeaders() const override { return headers_; }
  const LockRecordMap& lockRecords() const override { return records_; }
  const UuidSet& hiddenIDs() const override { return ids_; }
  // Shares one set with hiddenIDs; nothing fills it, so both stay empty.
  const UuidSet& hiddenRevealed() const override { return ids_; }
  bool worksOn(const Uuid&) const override { return false; }
  Writing writingOf(const Uuid&) const override { return {}; }
  void addSealed(const std::vector<LockedChatHeader>&) override {}
  void forget(const Uuid&) override {}
  void lockWhenLeft(const Uuid&) override {}
  // The co_return makes this a coroutine, so callers can still await it.
  QCoro::Task<> lockNowAndMoveOn(Uuid) override { co_return; }
  void hideRevealedAgain() override {}

 private:
  LockedHeaderMap headers_;
  LockRecordMap records_;
  UuidSet ids_;
};

}  // namespace

ChatLocks& ChatLocks::none() {
  // Built on the first call, then shared by all callers.
  static NoLocks locks;
  return locks;
}

}  // namespace orvik
