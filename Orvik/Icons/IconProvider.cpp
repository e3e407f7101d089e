#include "Icons/IconProvider.hpp"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace orvik {

namespace IconTable {
namespace {

// Lucide (ISC licence, Orvik/Icons/lucide/LICENSE), one image per meaning.
constexpr std::array kIcons{
    Icon{"magnifyingglass", "search"},
    Icon{"safari", "compass"},
    Icon{"person.2", "users"},
    Icon{"square.and.pencil", "square-pen"},
    Icon{"books.vertical", "library"},
    Icon{"dot.radiowaves.up.forward", "rss"},
    Icon{"envelope", "mail"},
    Icon{"note.text", "notebook-text"},
    Icon{"chevron.down", "chevron-down"},
    Icon{"chevron.right", "chevron-right"},
    Icon{"plus", "plus"},
    Icon{"exclamationmark.triangle.fill", "triangle-alert"},
    Icon{"key.fill", "key-round"},
    Icon{"lock.fill", "lock"},
    Icon{"eye", "eye"},
    Icon{"sidebar.left", "panel-left"},
    Icon{"pin", "pin"},
    Icon{"gearshape", "settings"},
    Icon{"lock.shield.fill", "shield-check"},
    Icon{"shield.slash", "shield-off"},
    Icon{"sun.max", "sun"},
    Icon{"moon", "moon"},
    Icon{"moon.fill", "moon", true},
    Icon{"checkmark.circle.fill", "circle-check"},
    Icon{"sunglasses", "glasses"},
};

}  // namespace

std::optional<Icon> find(std::string_view symbol) noexcept {
  const auto* found =
      std::find_if(kIcons.begin(), kIcons.end(), [symbol](const Icon& icon) { return icon.symbol == symbol; });
  if (found == kIcons.end()) return std::nullopt;
  return *found;
}

}  // namespace IconTable

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const qsizetype query = id.indexOf(u'?');
  const QString symbol = query < 0 ? id : id.left(query);
  const QString hex =
      QUrlQuery(query < 0 ? QString() : id.mid(query + 1)).queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
  const QColor colour(QStringLiteral("#") + hex);
  const QSize out(requestedSize.width() > 0 ? requestedSize.width() : 24,
                  requestedSize.height() > 0 ? requestedSize.height() : 24);
  if (size != nullptr) *size = out;
  QImage image(out, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);

  const auto icon = IconTable::find(symbol.toStdString());
  if (!icon) return image;
  QFile file(QStringLiteral(":/qt/qml/Orvik/Icons/lucide/%1.svg")
                 .arg(QString::fromUtf8(icon->file.data(), static_cast<qsizetype>(icon->file.size()))));
  if (!file.open(QIODevice::ReadOnly)) return image;
  QByteArray svg = file.readAll();
  // The name of the colour is the same in every part of the drawing; the alpha goes on the painter.
  const QByteArray name = (colour.isValid() ? colour : QColor(Qt::black)).name(QColor::HexRgb).toLatin1();
  svg.replace("currentColor", name);
  if (icon->filled) svg.replace("fill=\"none\"", "fill=\"" + name + "\"");
  QSvgRenderer renderer(svg);
  QPainter painter(&image);
  painter.setOpacity(colour.isValid() ? colour.alphaF() : 1.0);
  renderer.render(&painter);
  return image;
}

}  // namespace orvik
