#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <memory>

// Header only: the start-up benchmark's minimal window marks its first frame with this same code, and links
// nothing of the application.
namespace orvik {

// The line a program writes when its window's first frame with content is on the screen, if
// ORVIK_FIRST_FRAME_MARK is set: the start-up benchmark times the application and a minimal window to it.
// The render loop's own first timing message comes earlier, from a pass that draws nothing while the
// window's surface is not ready yet.
inline constexpr char kFirstFrameMark[] = "orvik: first frame shown";

// Writes kFirstFrameMark and a line's end to `to` as `window` swaps its next frame, once, when
// ORVIK_FIRST_FRAME_MARK is set. Written from the render thread as the frame is swapped, since the main
// thread may be held then. Called once the window's content is made, so that the frame marked shows it.
inline void markFirstFrame(QQuickWindow& window, std::FILE* to = stderr) {
  if (qEnvironmentVariableIsEmpty("ORVIK_FIRST_FRAME_MARK")) return;
  auto marked = std::make_shared<std::atomic<bool>>(false);
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [to, marked] {
        if (marked->exchange(true)) return;
        std::fprintf(to, "%s\n", kFirstFrameMark);
        std::fflush(to);
      },
      Qt::DirectConnection);
}

}  // namespace orvik
