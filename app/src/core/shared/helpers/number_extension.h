#pragma once

#include <QString>

namespace ovk {

struct NumberExtension {
  // The integer with digits grouped by three with "," (1,200,000).
  static QString toNumber(qint64 n);
};

struct FileFormatter {
  // "0 KB" for 0 or less; else the size in B, kB, MB, GB or TB with at most
  // one decimal, the unit picked by the rounded power of 1024.
  static QString readableFileSize(double bytes);
  // Sizes in the platform's brief form: "<n> B" below 1024 bytes; else in the
  // biggest unit from KB up to PB that still leaves at least 1 of it, with two
  // decimals, or none when that figure is whole ("2 KB", "1.50 KB").
  static QString shortSize(qint64 bytes);
};

}  // namespace ovk
