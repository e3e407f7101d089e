#pragma once

#include <QProcessEnvironment>

#include "support/TempDir.hpp"

namespace orvik::test {

// This process's environment for a started application program, with `home` as its home folder and its
// data and settings below it, on the offscreen platform.
inline QProcessEnvironment appEnvironment(const TempDir& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", QString::fromStdString(home.path().string()));
  environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

}  // namespace orvik::test
