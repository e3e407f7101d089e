#pragma once

#include <QQuickImageProvider>

#include <optional>
#include <string_view>

namespace orvik {

// The icon table: each symbol name the screens use ("gearshape", "chevron.down") has one SVG of
// Orvik/Icons, tinted with the colour the screen asks for.
namespace IconTable {

struct Icon {
  std::string_view symbol;
  std::string_view file;  // in Orvik/Icons/lucide, without ".svg"
  bool filled = false;    // its closed outlines are filled with the colour too
};

// The table's entry for `symbol`, or nullopt when it has none.
std::optional<Icon> find(std::string_view symbol) noexcept;

}  // namespace IconTable

// Serves "image://icon/<symbol>?color=<rrggbb or aarrggbb>" (hex digits without "#") at the size asked for (24 points when none):
// the symbol's SVG drawn in that colour. An unknown symbol gives a transparent image. Any thread (QML's
// image loading may ask from its own).
class IconProvider final : public QQuickImageProvider {
 public:
  IconProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace orvik
