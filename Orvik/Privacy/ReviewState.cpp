#include "Privacy/ReviewState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

ReviewState::ReviewState(ReviewHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
