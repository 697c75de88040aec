#pragma once

#include <QString>

namespace ovk {

struct StringExtension {
  // The first character in upper case, the rest in lower case.
  static QString capitalize(const QString& text);
};

}  // namespace ovk
