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
  // The platform's short form: "<n> B" below 1024 bytes, else the largest of
  // KB..PB keeping the number at 1 or more, with two decimals (none when whole).
  static QString shortSize(qint64 bytes);
};

}  // namespace ovk
