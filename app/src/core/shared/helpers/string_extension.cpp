/*
 * Changes the case of a whole text, not of each word: "hELLO wORLD" becomes "Hello world".
 */
#include "core/shared/helpers/string_extension.h"

namespace ovk {

QString StringExtension::capitalize(const QString& text) {
  if (text.isEmpty()) return text;
  return text.left(1).toUpper() % text.mid(1).toLower();
}

}  // namespace ovk
