#pragma once

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariant>

namespace orvik {

// A feature state is made by the App before the QML engine loads, and handed to that engine as a singleton:
// the App stores it on the engine under `key` (exposeState), and the type's create() reads it back
// (exposedState). The engine never owns it.
inline void exposeState(QQmlEngine& engine, const char* key, QObject& state) {
  engine.setProperty(key, QVariant::fromValue(&state));
}

template <class State>
State* exposedState(QQmlEngine* engine, const char* key) {
  auto* state = engine ? qobject_cast<State*>(engine->property(key).value<QObject*>()) : nullptr;
  if (state) QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
  return state;
}

}  // namespace orvik
