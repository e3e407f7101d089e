#include "Browser/WebEngine.hpp"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "Platform/Modules.hpp"

namespace orvik {

namespace {

bool engineReady = false;

WebEngine* loadEngine() {
  // A full path, so that dlopen searches nowhere else (not the folders the environment names, nor the
  // current one).
  const std::filesystem::path path =
      sundrelane::Modules::libraryPath(sundrelane::Modules::programFolder(), webEngineFileName);
  // No path when the program's folder is unknown: dlopen would take an empty name for the program itself.
  if (path.empty()) {
    std::fprintf(stderr, "Orvik cannot load its web engine: the program's folder is unknown\n");
    return nullptr;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "Orvik cannot load its web engine: %s\n", dlerror());
    return nullptr;
  }
  const auto entry = reinterpret_cast<WebEngineEntry>(dlsym(library, webEngineEntry));
  if (entry == nullptr) {
    std::fprintf(stderr, "Orvik cannot load its web engine: %s\n", dlerror());
    dlclose(library);
    return nullptr;
  }
  return entry();
}

}  // namespace

void initializeWebEngine() {
  // What the engine asks of an application made before it loads (its own initialize() would load it): the
  // global OpenGL context it draws pages with, which the application makes when contexts are shared, and a
  // scene graph on a graphics interface the engine can draw into. Loaded later, the engine finds both.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
  if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
      api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11)
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  engineReady = true;
}

bool webEngineReady() noexcept { return engineReady; }

WebEngine* webEngine() {
  if (!engineReady) return nullptr;
  static WebEngine* const loaded = loadEngine();
  return loaded;
}

}  // namespace orvik
