#pragma once

#include <QColor>

namespace ovk::colors {

// The system's colours (32-bit ARGB).
inline constexpr QRgb kNavy = 0xFF223462;
inline constexpr QRgb kGreen = 0xFF116D5A;
inline constexpr QRgb kRed = 0xFF912020;
inline constexpr QRgb kDarkRed = 0xFF95011B;
inline constexpr QRgb kLightRedHighlight = 0xFFF9CBCB;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
// Field messages: a light red on the navy cards, a deep red on white.
inline constexpr QRgb kErrorOnDark = 0xFFFF8A80;
inline constexpr QRgb kErrorOnLight = 0xFFB3261E;

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }
// "#AARRGGBB"-free CSS form for style sheets: rgba(r, g, b, a).
QString css(QRgb argb);
QString css(const QColor& c);

}  // namespace ovk::colors
