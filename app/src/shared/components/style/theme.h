#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ovk::theme {

// Registers the embedded text font (one fixed font, so screenshots repeat)
// and makes it the application's; its bold face and the icon font follow
// with the first bold `textFont` and the first `iconFont`. Call once after QApplication exists; repeated calls do nothing.
void loadAppFonts();

// The text font at a pixel size and weight.
QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The icon font at a pixel size.
QFont iconFont(int pixelSize);
// The glyph of a named icon ("report", "check_circle", ...); a "_outlined"
// suffix falls back to the plain icon. Empty when the name is unknown.
QString iconGlyph(const QString& name);
// The icon drawn into a pixmap / icon of `size` logical pixels.
QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& color, int size);

// An embedded image by file name (e.g. "ovk.svg"), rendered to `size`.
QPixmap image(const QString& fileName, const QSize& size);
// The resource path of an embedded image.
QString imagePath(const QString& fileName);

}  // namespace ovk::theme
