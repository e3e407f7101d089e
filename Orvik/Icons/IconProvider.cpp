/*
 * Serves the app's icons to QML as images drawn from SVG resources in any requested colour and
 * size. requestImage() splits the id into symbol and colour, looks the symbol up in the table,
 * edits the SVG text for colour and fill, and only then renders it. Outlined and solid symbols can
 * share one drawing, with the entry's `filled` flag making the difference. An unknown symbol or a
 * file that cannot be opened gives a fully transparent image of the requested size.
 */
#include "Icons/IconProvider.hpp"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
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
    Icon{"folder.fill", "folder"},
    Icon{"quote.opening", "quote"},
    Icon{"key.fill", "key-round", true},
    Icon{"lock.fill", "lock"},
    Icon{"eye", "eye"},
    // The command palette's actions.
    Icon{"eye.slash", "eye-off"},
    Icon{"stethoscope", "stethoscope"},
    Icon{"arrow.up.forward.app", "square-arrow-out-up-right"},
    Icon{"rectangle.center.inset.filled", "focus"},
    Icon{"questionmark.circle", "circle-question-mark"},
    Icon{"list.bullet.clipboard", "clipboard-list"},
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
    // The chat page.
    Icon{"key", "key-round"},
    Icon{"lock.open", "lock-open"},
    Icon{"sidebar.right", "panel-right"},
    Icon{"chevron.up", "chevron-up"},
    Icon{"xmark", "x"},
    Icon{"checkmark", "check"},
    Icon{"xmark.circle.fill", "circle-x"},
    Icon{"desktopcomputer", "monitor"},
    Icon{"cloud", "cloud"},
    // The privacy review.
    Icon{"hand.raised.fill", "hand"},
    Icon{"arrow.turn.down.right", "corner-down-right"},
    Icon{"sparkles", "sparkles"},
    Icon{"leaf", "leaf"},
    Icon{"leaf.fill", "leaf", true},
    Icon{"info.circle.fill", "info"},
    Icon{"calendar", "calendar"},
    Icon{"calendar.badge.plus", "calendar-plus"},
    Icon{"tray.and.arrow.down", "download"},
    Icon{"square.and.arrow.down.on.square", "import"},
    Icon{"square.and.arrow.up", "share"},
    Icon{"doc.text", "file-text"},
    Icon{"doc.badge.plus", "file-plus"},
    Icon{"doc.on.doc", "copy"},
    Icon{"paperclip", "paperclip"},
    Icon{"bubble.left", "message-square"},
    Icon{"questionmark.bubble", "message-circle-question-mark"},
    Icon{"text.book.closed", "book-text"},
    Icon{"text.alignleft", "text-align-start"},
    Icon{"list.bullet", "list"},
    Icon{"list.number", "list-ordered"},
    Icon{"checklist", "list-checks"},
    Icon{"arrow.triangle.branch", "split"},
    Icon{"arrow.down.right.and.arrow.up.left", "minimize-2"},
    Icon{"graduationcap", "graduation-cap"},
    Icon{"lightbulb", "lightbulb"},
    Icon{"plus.circle", "circle-plus"},
    Icon{"figure.walk.motion", "bot"},
    Icon{"figure.walk", "footprints"},
    Icon{"pencil", "pencil"},
    Icon{"command", "command"},
    Icon{"mic", "mic"},
    Icon{"mic.fill", "mic", true},
    Icon{"mic.slash", "mic-off"},
    Icon{"ear", "ear"},
    Icon{"waveform", "audio-waveform"},
    Icon{"arrow.up", "arrow-up"},
    Icon{"stop.fill", "square", true},
    Icon{"stop.circle.fill", "circle-stop"},
    Icon{"speaker.wave.2.circle", "volume-2"},
    Icon{"hand.thumbsup", "thumbs-up"},
    Icon{"hand.thumbsup.fill", "thumbs-up", true},
    Icon{"hand.thumbsdown", "thumbs-down"},
    Icon{"hand.thumbsdown.fill", "thumbs-down", true},
    Icon{"scope", "crosshair"},
    Icon{"bolt.fill", "zap", true},
    Icon{"ellipsis", "ellipsis"},
    // The appearance and network settings.
    Icon{"line.3.horizontal", "grip-vertical"},
    Icon{"checkmark.shield", "shield-check"},
    Icon{"exclamationmark.shield", "shield-alert"},
    Icon{"lock", "lock"},
    Icon{"rectangle.3.group", "columns-3"},
    Icon{"keyboard", "keyboard"},
    Icon{"exclamationmark.circle.fill", "circle-alert"},
    Icon{"info.circle", "info"},
    // The Library home and the search index sheet.
    Icon{"plus.magnifyingglass", "zoom-in"},
    Icon{"minus.magnifyingglass", "zoom-out"},
    Icon{"arrow.up.left.and.down.right.magnifyingglass", "scan-search"},
    Icon{"checkmark.circle", "circle-check"},
    Icon{"bubble.left.and.bubble.right", "messages-square"},
    // The to-do panel and the date picker.
    Icon{"circle", "circle"},
    Icon{"ellipsis.circle", "circle-ellipsis"},
    Icon{"arrow.uturn.backward", "undo-2"},
    Icon{"chevron.left", "chevron-left"},
    // The notes page.
    Icon{"doc.plaintext", "file-text"},
    Icon{"pin.fill", "pin", true},
    Icon{"pin.slash", "pin-off"},
    Icon{"trash", "trash-2"},
    // The calendar panel and the full calendar.
    Icon{"arrow.up.left.and.arrow.down.right", "maximize-2"},
    Icon{"repeat", "repeat"},
    Icon{"mappin", "map-pin"},
    // The mail page.
    Icon{"tray", "inbox"},
    Icon{"paperplane", "send"},
    Icon{"archivebox", "archive"},
    Icon{"testtube.2", "test-tubes"},
    // The feed reader.
    Icon{"tray.full", "inbox"},
    Icon{"circle.fill", "circle", true},
    Icon{"bookmark", "bookmark"},
    Icon{"bookmark.fill", "bookmark", true},
    Icon{"arrow.up.arrow.down", "arrow-up-down"},
    Icon{"arrow.clockwise", "rotate-cw"},
    // The friends page.
    Icon{"number", "hash"},
    Icon{"at", "at-sign"},
    Icon{"arrow.up.circle.fill", "circle-arrow-up"},
    // The browser.
    Icon{"link", "link"},
    Icon{"arrow.up.right.square", "square-arrow-out-up-right"},
};

}  // namespace

// Compares whole names, case included, so "pin" does not find "pin.fill". The search runs in table
// order, and the earlier entry would win if a symbol were listed twice.
std::optional<Icon> find(std::string_view symbol) noexcept {
  const auto* found =
      std::find_if(kIcons.begin(), kIcons.end(), [symbol](const Icon& icon) { return icon.symbol == symbol; });
  if (found == kIcons.end()) return std::nullopt;
  return *found;
}

}  // namespace IconTable

namespace {

// Whether the outline `d` of an SVG path comes back to where it starts: closed with "z", or an absolute
// last command whose end point is the start point.
bool closedOutline(const QString& d) {
  const QString path = d.trimmed();
  if (path.endsWith(u'z') || path.endsWith(u'Z')) return true;
  // The start point, taken only from an absolute "M" with two separated numbers; a path that
  // begins otherwise counts as open.
  static const QRegularExpression start(QStringLiteral(R"re(^M\s*(-?[\d.]+)[\s,]+(-?[\d.]+))re"));
  // The last command letter and the final two numbers after it. For a curve or an arc these are
  // its end point: "A9 9 0 0 1 3 12" gives A, 3 and 12. A last "H" or "V" with a single number
  // does not match, so such a path counts as open.
  static const QRegularExpression end(QStringLiteral(R"re(([A-Za-z])[^A-Za-z]*?(-?[\d.]+)[\s,]+(-?[\d.]+)$)re"));
  const auto first = start.match(path);
  const auto last = end.match(path);
  // A relative command ends in an offset, which cannot be compared with the start point. "M12 2
  // L20 9 L12 2" goes on to the comparison and is closed, while "M12 2 L20 9 l-8 -7" is treated as
  // open although it returns to the same place. The match tests come first because front() needs a
  // non-empty capture.
  if (!first.hasMatch() || !last.hasMatch() || last.captured(1).front().isLower()) return false;
  // Compared as numbers, not as text, so "2" and "2.0" are the same coordinate.
  return first.captured(1).toDouble() == last.captured(2).toDouble() &&
         first.captured(2).toDouble() == last.captured(3).toDouble();
}

// Fills the drawing's closed shapes with `colour`; an open path stays a line, so that a filled microphone
// keeps its stand and a filled leaf its stem.
void fillClosedShapes(QByteArray& svg, const QByteArray& colour) {
  // Shapes without a fill of their own inherit the one set on an enclosing element, so this
  // colours open paths as well; the steps below exclude those again.
  svg.replace("fill=\"none\"", "fill=\"" + colour + "\"");
  // The match ends just behind the closing quote of `d`, where another attribute can be inserted.
  // It sees only paths whose first attribute is `d`; circles, rectangles and other elements keep
  // the inherited fill.
  static const QRegularExpression path(QStringLiteral(R"re(<path d="([^"]*)")re"));
  QString text = QString::fromUtf8(svg);
  // Positions are collected first, so that the text does not change while the matches are still
  // being walked.
  QList<qsizetype> openEnds;
  for (auto it = path.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    if (!closedOutline(match.captured(1))) openEnds.append(match.capturedEnd());
  }
  // Back to front, so that an insertion does not shift the positions still to come. With open ends
  // at 40 and 90, inserting these 12 characters at 40 first would move the second place to 102.
  for (auto end = openEnds.crbegin(); end != openEnds.crend(); ++end) text.insert(*end, QStringLiteral(" fill=\"none\""));
  svg = text.toUtf8();
}

}  // namespace

// The Image type makes Qt call requestImage(), and for images loaded asynchronously it does so
// outside the main thread. That method must therefore not touch state the main thread changes.
IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  // For "lock?color=80ff0000" the mark is at 4, the symbol is "lock" and the colour text
  // "80ff0000". An id without a mark is all symbol and leaves the colour text empty.
  const qsizetype query = id.indexOf(u'?');
  const QString symbol = query < 0 ? id : id.left(query);
  const QString hex =
      QUrlQuery(query < 0 ? QString() : id.mid(query + 1)).queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
  // Eight digits are read as alpha, red, green and blue, six as opaque. Empty or malformed text
  // gives an invalid colour, which is drawn as opaque black below.
  const QColor colour(QStringLiteral("#") + hex);
  // Each side falls back to 24 on its own: a request of 48 by 0 gives 48 by 24.
  const QSize out(requestedSize.width() > 0 ? requestedSize.width() : 24,
                  requestedSize.height() > 0 ? requestedSize.height() : 24);
  // Reported before the early returns, so that the caller gets the size for an empty image too.
  if (size != nullptr) *size = out;
  QImage image(out, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; without this, the early returns and the gaps in a drawing
  // would show garbage.
  image.fill(Qt::transparent);

  const auto icon = IconTable::find(symbol.toStdString());
  if (!icon) return image;
  // The file name comes from the table entry, so text from the id never becomes part of the
  // resource path.
  QFile file(QStringLiteral(":/qt/qml/Orvik/Icons/lucide/%1.svg")
                 .arg(QString::fromUtf8(icon->file.data(), static_cast<qsizetype>(icon->file.size()))));
  if (!file.open(QIODevice::ReadOnly)) return image;
  QByteArray svg = file.readAll();
  // The name of the colour is the same in every part of the drawing; the alpha goes on the painter.
  const QByteArray name = (colour.isValid() ? colour : QColor(Qt::black)).name(QColor::HexRgb).toLatin1();
  // Done on the text, because the renderer parses the SVG when it is constructed and later edits
  // to `svg` would not reach it.
  svg.replace("currentColor", name);
  if (icon->filled) fillClosedShapes(svg, name);
  QSvgRenderer renderer(svg);
  QPainter painter(&image);
  // Restores the alpha that HexRgb leaves out: "80ff0000" is drawn as #ff0000 at 128/255, about
  // half opacity.
  painter.setOpacity(colour.isValid() ? colour.alphaF() : 1.0);
  // Without a target rectangle the drawing is scaled to the whole image, so unequal sides stretch
  // it.
  renderer.render(&painter);
  return image;
}

}  // namespace orvik
