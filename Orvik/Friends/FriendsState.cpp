#include "Friends/FriendsState.hpp"

#include "Platform/Dates.hpp"

namespace orvik {

using namespace sundrelane;

FriendsState::FriendsState(QObject* parent) : QObject(parent) {}

void FriendsState::friendsRead(std::optional<FriendsBox> saved) {
  setFriendsBox(saved ? std::move(*saved) : FriendsBox::starter(currentDate()));
}

void FriendsState::friendsUnreadable() {
  setFriendsBox(FriendsBox::starter(currentDate()));
  setFriendsMessage("Couldn’t read the saved test friends, so they start fresh. The file was left as it is.");
  setFriendsStore(nullptr);
}

}  // namespace orvik
