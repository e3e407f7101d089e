#include "Browser/WebEngine.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <dlfcn.h>

#include <cstdio>

namespace orvik {

namespace {

bool engineReady = false;

WebEngine* loadEngine() {
  // A full path, so that dlopen searches nowhere else (not the folders the environment names, nor the
  // current one).
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const QByteArray path = QFile::encodeName(webEngineLibraryPath(QFileInfo(program).path()));
  void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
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

QString webEngineLibraryPath(const QString& programFolder) {
  const QString folder = QDir::cleanPath(programFolder);
  QString built = QDir::cleanPath(QString::fromUtf8(ORVIK_BUILD_FOLDER));
  if (const QString real = QFileInfo(built).canonicalFilePath(); !real.isEmpty()) built = real;
  const bool inBuildTree = folder == built || folder.startsWith(built + QLatin1Char('/'));
  const QString libraries = inBuildTree ? QString::fromUtf8(ORVIK_WEB_ENGINE_BUILT_IN)
                                        : folder + QLatin1Char('/') + QString::fromUtf8(ORVIK_WEB_ENGINE_FROM_PROGRAM);
  return QDir::cleanPath(libraries + QStringLiteral("/libOrvikWebEngine.so"));
}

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
