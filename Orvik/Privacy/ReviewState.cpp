#include "Privacy/ReviewState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

ReviewState::ReviewState(ReviewHost& host, QObject* parent) : QObject(parent), host_(host) {}

ReviewState* ReviewState::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<ReviewState>(engine, "orvikReviewState");
}

void ReviewState::expose(QQmlEngine& engine, ReviewState& state) { exposeState(engine, "orvikReviewState", state); }

}  // namespace orvik
