/*
 * Supplies the interface's fonts, icons, images and style sheet colours from resources compiled
 * into the program. Fonts and the icon table are loaded once, on first need, into function
 * statics. An icon goes from name to code point to glyph, which is drawn as text in the icon font
 * and coloured by the pen.
 */
#include "shared/components/style/theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "shared/components/style/colors.h"

// Lets a static library's resources register from code.
static void registerUiResources() { Q_INIT_RESOURCE(ui); }

namespace ovk {

QString colors::css(QRgb argb) { return css(QColor::fromRgba(argb)); }

QString colors::css(const QColor& c) {
  // Alpha is written from 0 to 255, so opaque navy becomes rgba(34, 52, 98, 255).
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

namespace theme {
namespace {

// Returned by reference so loadAppFonts() can replace the name; until then, or if the font fails
// to load, this fallback is used.
QString& textFamily() {
  static QString family = QStringLiteral("DejaVu Sans");
  return family;
}

// The icon font is registered by its first use: the first pages show no icon.
const QString& iconFamily() {
  static const QString family = [] {
    registerUiResources();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/ovk/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
  }();
  return family;
}

// The bold face is registered by the first bold text: the welcome page has none.
void registerBoldFace() {
  static const int id = [] {
    registerUiResources();
    return QFontDatabase::addApplicationFont(QStringLiteral(":/ovk/fonts/DejaVuSans-Bold.ttf"));
  }();
  Q_UNUSED(id);
}

// Icon name -> code point, read from the icon font's code point list.
const QHash<QString, char32_t>& codepoints() {
  // This relies on the resources being registered already, by loadAppFonts(), iconFont() or
  // imagePath(). A failed open leaves the map empty for the rest of the run, and every glyph with
  // it.
  static const QHash<QString, char32_t> map = [] {
    QHash<QString, char32_t> out;
    QFile file(QStringLiteral(":/ovk/fonts/material-icons-codepoints.scss"));
    if (!file.open(QIODevice::ReadOnly)) return out;
    static const QRegularExpression line(QStringLiteral("\"([a-z0-9_]+)\":\\s*([0-9a-fA-F]+)"));
    auto it = line.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
      const auto m = it.next();
      out.insert(m.captured(1), static_cast<char32_t>(m.captured(2).toUInt(nullptr, 16)));
    }
    return out;
  }();
  return map;
}

}  // namespace

void loadAppFonts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  registerUiResources();
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/ovk/fonts/DejaVuSans.ttf"));
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (!families.isEmpty()) textFamily() = families.first();
  // This must follow the family change, or the application font would keep the fallback name.
  QFont base = textFont(14);
  QApplication::setFont(base);
}

QFont textFont(int pixelSize, QFont::Weight weight) {
  if (weight > QFont::Medium) registerBoldFace();
  QFont font(textFamily());
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont iconFont(int pixelSize) {
  QFont font(iconFamily());
  font.setPixelSize(pixelSize);
  // Without merging, a glyph missing here is not borrowed from another font.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

QString iconGlyph(const QString& name) {
  const auto& map = codepoints();
  auto it = map.find(name);
  // The suffix has nine characters: report_outlined is tried first, then report.
  if (it == map.end() && name.endsWith(QLatin1String("_outlined"))) it = map.find(name.chopped(9));
  if (it == map.end()) return {};
  const char32_t cp = *it;
  return QString::fromUcs4(&cp, 1);
}

QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  // With the ratio set, painting stays in logical units: size 24 at ratio 2 has 48 by 48 pixels,
  // while the code below still draws in 24 by 24.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color);
  painter.setFont(iconFont(size));
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, iconGlyph(name));
  return pixmap;
}

QIcon icon(const QString& name, const QColor& color, int size) {
  QIcon out;
  out.addPixmap(iconPixmap(name, color, size, 1.0));
  // The second copy keeps the icon sharp on displays with a ratio of 2.
  out.addPixmap(iconPixmap(name, color, size, 2.0));
  return out;
}

QString imagePath(const QString& fileName) {
  registerUiResources();
  return QStringLiteral(":/ovk/images/") + fileName;
}

QPixmap image(const QString& fileName, const QSize& size) {
  QSvgRenderer renderer(imagePath(fileName));
  QPixmap pixmap(size);
  // A new pixmap's content is undefined, so it is cleared before the validity check; a missing or
  // broken file gives a transparent image of the requested size.
  pixmap.fill(Qt::transparent);
  if (!renderer.isValid()) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace theme
}  // namespace ovk
