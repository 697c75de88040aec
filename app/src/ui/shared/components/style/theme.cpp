/*
 * Turns the palette, sizes and text styles into the fonts, style sheet strings and pixmaps that
 * widgets use. Fonts and the icon name map are loaded from embedded resources once, behind
 * function-local statics, and then shared. loadAppFonts() comes first, because textFont() reads
 * the family name it may replace. The sheet functions keep no state and only build strings, with
 * colours passing through css(). An icon goes from name to code point to glyph and is painted with
 * the icon font, while images are rendered from SVG.
 */
#include "ui/shared/components/style/theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

// Lets a static library's resources register from code.
static void registerUiResources() { Q_INIT_RESOURCE(ui); }

namespace ovk::theme {
namespace {

// Returned by reference so that loadAppFonts() can replace the name. The default stands until
// then, and also when the embedded font gives no family.
QString& textFamily() {
  static QString family = QStringLiteral("DejaVu Sans");
  return family;
}

// The icon font is registered by its first use: the first pages show no icon.
const QString& iconFamily() {
  // The lambda runs on the first call only. If the font cannot be registered, the usual family
  // name is used, which finds an installed copy if there is one.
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
  // The static is there for its one-time side effect; the id itself is not needed.
  static const int id = [] {
    registerUiResources();
    return QFontDatabase::addApplicationFont(QStringLiteral(":/ovk/fonts/DejaVuSans-Bold.ttf"));
  }();
  Q_UNUSED(id);
}

// Icon name -> code point, read from the icon font's code point list.
const QHash<QString, char32_t>& codepoints() {
  static const QHash<QString, char32_t> map = [] {
    QHash<QString, char32_t> out;
    QFile file(QStringLiteral(":/ovk/fonts/material-icons-codepoints.scss"));
    // An unopened list leaves the map empty for the whole run, and iconGlyph() then returns an
    // empty string for each name.
    if (!file.open(QIODevice::ReadOnly)) return out;
    // Captures the quoted name and the hexadecimal number after the colon: "report": e160 gives
    // the key report and the value 0xe160, which is 57696.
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
  // Set before the work, so a failed load is not tried again.
  loaded = true;
  registerUiResources();
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/ovk/fonts/DejaVuSans.ttf"));
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (!families.isEmpty()) textFamily() = families.first();
  // Must follow the family change above, because font() builds on textFamily().
  QFont base = font(text::kBody);
  QApplication::setFont(base);
}

QFont textFont(int pixelSize, QFont::Weight weight) {
  // DemiBold and heavier weights need the bold face; Medium and lighter ones do not trigger its
  // loading.
  if (weight > QFont::Medium) registerBoldFace();
  QFont font(textFamily());
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont font(const TextStyle& style) { return textFont(style.pixelSize, style.weight); }

QString css(QRgb argb) { return css(QColor::fromRgba(argb)); }

// Alpha is written as 0 to 255, which Qt style sheets accept, not as a fraction from 0 to 1:
// kNavyPress becomes rgba(34, 52, 98, 30).
QString css(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString textSheet(QRgb color) {
  return QStringLiteral("color: %1; background: transparent;").arg(css(color));
}

QString fieldMessageSheet(QRgb color) {
  return QStringLiteral("color: %1; background: transparent; padding-left: 12px;").arg(css(color));
}

QString panelSheet(const QString& objectName, QRgb background, int radius, std::optional<QRgb> textColor) {
  // The # selector limits the fill to the frame with this object name, so frames nested inside
  // keep their own look. The name given here must equal the widget's objectName.
  QString sheet = QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }")
                      .arg(objectName, css(background))
                      .arg(radius);
  // This rule has no object name, so it reaches the labels at any depth inside the panel.
  if (textColor) sheet += QStringLiteral(" QLabel { color: %1; }").arg(css(*textColor));
  return sheet;
}

QString dialogSheet(QRgb background) {
  return QStringLiteral("QDialog { background: %1; }").arg(css(background));
}

QString filledButtonSheet(QRgb fill, QRgb text, const QString& padding) {
  return QStringLiteral(
             "QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: %4; }")
      .arg(css(fill), css(text))
      .arg(kButtonRadius)
      .arg(padding);
}

QString textButtonSheet(QRgb text, QRgb pressed) {
  // Each arg() fills the lowest numbers still open, wherever they stand in the text: the colours
  // take %1 and %2, then the paddings take %3 and %4, giving "padding: 8px 12px".
  return QStringLiteral(
             "QPushButton { border: none; background: transparent; color: %1; padding: %3px %4px; "
             "border-radius: 4px; }"
             "QPushButton:pressed { background: %2; }")
      .arg(css(text), css(pressed))
      .arg(kTextButtonPaddingY)
      .arg(kTextButtonPaddingX);
}

QString linkSheet(QRgb text) {
  return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px; }")
      .arg(css(text));
}

QString iconButtonSheet(int padding, std::optional<QRgb> background, int radius) {
  QString body = QStringLiteral("border: none; background: %1;")
                     .arg(background ? css(*background) : QStringLiteral("transparent"));
  if (radius > 0) body += QStringLiteral(" border-radius: %1px;").arg(radius);
  // No padding rule at all keeps the style's own margin around the icon.
  if (padding > 0) body += QStringLiteral(" padding: %1px;").arg(padding);
  return QStringLiteral("QToolButton { %1 }").arg(body);
}

QString textToolButtonSheet(QRgb text) {
  return QStringLiteral("QToolButton { color: %1; background: transparent; border: none; }").arg(css(text));
}

QString bareInputSheet(std::optional<QRgb> text) {
  if (!text) return QStringLiteral("QLineEdit { background: transparent; border: none; }");
  return QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(css(*text));
}

QString boxedInputSheet(QRgb text, QRgb fill, QRgb border) {
  return QStringLiteral(
             "QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; padding: "
             "8px; }")
      .arg(css(text), css(fill), css(border))
      .arg(kButtonRadius);
}

QString menuSheet(QRgb background, QRgb text, QRgb selected, int rowHeight) {
  return QStringLiteral(
             "QMenu { background: %1; color: %2; border: none; }"
             "QMenu::item { min-height: %3px; padding: 0 16px; }"
             "QMenu::item:selected { background: %4; }"
             // A filled line: the style's own divider is lost at fractional scales (150 %).
             "QMenu::separator { height: 1px; margin: 5px 0; background: %5; }")
      .arg(css(background), css(text))
      .arg(rowHeight)
      .arg(css(selected), css(withAlpha(text, 50)));
}

QString listSheet(QRgb background, QRgb text, std::optional<QRgb> border, const QString& rowPadding,
                  std::optional<QRgb> selected) {
  QString sheet =
      QStringLiteral(
          "QListView { background: %1; color: %2; border: %3; }"
          "QListView::item { padding: %4; }")
          .arg(css(background), css(text),
               border ? QStringLiteral("1px solid ") + css(*border) : QStringLiteral("none"), rowPadding);
  // Without a colour no rule is added, and the selected row's look is left to the style.
  if (selected) sheet += QStringLiteral("QListView::item:selected { background: %1; }").arg(css(*selected));
  return sheet;
}

QString tableFrameSheet(QRgb border) {
  return QStringLiteral("QTableView { border: 1px solid %1; }").arg(css(border));
}

QString badgeSheet(QRgb text, QRgb background, int radius) {
  return QStringLiteral("border-radius: %1px; color: %2; background: %3;")
      .arg(radius)
      .arg(css(text), css(background));
}

// With no selector, the declaration applies to the widget it is set on and to that widget's
// children; badgeSheet() and textSheet() work the same way.
QString fillSheet(QRgb background) { return QStringLiteral("background: %1;").arg(css(background)); }

QFont iconFont(int pixelSize) {
  QFont font(iconFamily());
  font.setPixelSize(pixelSize);
  // Keeps Qt from taking a glyph the icon font lacks from some other font.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

QString iconGlyph(const QString& name) {
  const auto& map = codepoints();
  auto it = map.find(name);
  // The exact name is tried first. The suffix has 9 characters, so "info_outlined" falls back to
  // "info".
  if (it == map.end() && name.endsWith(QLatin1String("_outlined"))) it = map.find(name.chopped(9));
  if (it == map.end()) return {};
  const char32_t cp = *it;
  // Converting from UCS-4 also handles code points above U+FFFF, which take two QChars.
  return QString::fromUcs4(&cp, 1);
}

QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
  // The pixmap is allocated in device pixels, but the ratio set below lets the painter work in
  // logical ones: size 24 at ratio 1.5 gives 36 by 36 pixels, still drawn as 0 to 24.
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap's content is undefined until it is filled.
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
  // The second pixmap holds twice the pixels, so Qt has a sharp one to pick on high-density
  // screens.
  out.addPixmap(iconPixmap(name, color, size, 2.0));
  return out;
}

QString imagePath(const QString& fileName) {
  // Registered here because callers may open the returned path at once.
  registerUiResources();
  return QStringLiteral(":/ovk/images/") + fileName;
}

namespace {

// A picture of `picture`'s shape as large as fits in `box`, centred.
QRectF fittedRect(const QSizeF& picture, const QSizeF& box) {
  // A picture without a usable size has no ratio to keep, so it gets the whole box.
  if (picture.isEmpty()) return {QPointF(0, 0), box};
  // A 200 by 100 picture in a 60 by 60 box becomes 60 by 30 and is placed at (0, 15).
  const QSizeF fitted = picture.scaled(box, Qt::KeepAspectRatio);
  return {QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted};
}

}  // namespace

QPixmap image(const QString& fileName, const QSize& size, qreal devicePixelRatio) {
  QSvgRenderer renderer(imagePath(fileName));
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  // A picture that cannot be loaded yields a transparent pixmap of the requested size, and an
  // empty size returns before a painter is opened on it.
  if (!renderer.isValid() || size.isEmpty()) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The target rectangle is in logical pixels, as the pixmap's ratio scales the painter.
  renderer.render(&painter, fittedRect(renderer.viewBoxF().size(), QSizeF(size)));
  return pixmap;
}

}  // namespace ovk::theme
