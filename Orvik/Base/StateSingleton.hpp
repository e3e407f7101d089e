#pragma once

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariant>

namespace orvik {

// A feature state as its QML engine's singleton: the App hands the engine the state under `property`
// (exposeState) before the engine loads anything, and the singleton's create() gives it back (stateOf),
// owned by C++ so that the engine never deletes it.
template <class State>
void exposeState(QQmlEngine& engine, const char* property, State& state) {
  engine.setProperty(property, QVariant::fromValue(&state));
}

template <class State>
State* stateOf(QQmlEngine* engine, const char* property) {
  auto* state = engine->property(property).template value<State*>();
  if (state) QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
  return state;
}

}  // namespace orvik

// Declares, inside a feature state's class, the pair above as its QML singleton's: create() gives QML the
// state the App exposed on that engine under `property`; expose() hands the state over.
#define ORVIK_STATE_SINGLETON(State, property)                                                          \
 public:                                                                                               \
  static State* create(QQmlEngine* engine, QJSEngine*) { return ::orvik::stateOf<State>(engine, property); } \
  static void expose(QQmlEngine& engine, State& state) { ::orvik::exposeState(engine, property, state); }
