/*
 * Turns integers and byte counts into text. Two size formats live side by side and pick their
 * units differently: one rounds the power of 1024, the other divides until less than 1024 is left.
 */
#include "core/shared/helpers/number_extension.h"

#include <QLocale>

#include <cmath>

namespace ovk {
namespace {

// A fixed locale keeps "," and "." as separators whatever the system's language is.
QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// `value` with grouping and at most `decimals` decimals, trailing zeros dropped.
QString grouped(double value, int decimals) {
  QString text = english().toString(value, 'f', decimals);
  // Only text with a decimal point is trimmed; without this check "100" would shrink to "1". "2.0"
  // loses its zero, then its point, and becomes "2".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

}  // namespace

QString NumberExtension::toNumber(qint64 n) { return english().toString(n); }

QString FileFormatter::readableFileSize(double bytes) {
  // Written as a negation so that NaN also ends here; the logarithm below needs a positive number.
  if (!(bytes > 0)) return QStringLiteral("0 KB");
  static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB"};
  // std::round rounds halves away from zero; sizes past TB stay in TB.
  const int e = std::clamp(static_cast<int>(std::round(std::log(bytes) / std::log(1024.0))), 0, 4);
  // Rounding the power can pick a unit the size does not fill: 700 bytes give 0.945, rounded to 1,
  // and read "0.7 kB".
  return grouped(bytes / std::pow(1024.0, e), 1) % QLatin1Char(' ') % QLatin1String(kUnits[e]);
}

QString FileFormatter::shortSize(qint64 bytes) {
  if (bytes < 1024) return QString::number(bytes) % QStringLiteral(" B");
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
  int unit = 0;
  double value = static_cast<double>(bytes) / 1024.0;
  // The bound on unit keeps the index inside kUnits; larger sizes stay in PB.
  while (unit < 4 && value >= 1024.0) {
    value /= 1024.0;
    ++unit;
  }
  // Tests the exact value, not the rounded text: 1024 bytes read "1 KB", but 1025 bytes read "1.00
  // KB".
  const bool whole = value == std::floor(value);
  return QString::number(value, 'f', whole ? 0 : 2) % QLatin1Char(' ') % QLatin1String(kUnits[unit]);
}

}  // namespace ovk
