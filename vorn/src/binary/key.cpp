/*
 * Decides which keys can be stored, prints them and puts them in order. validate() asks isValid()
 * first and only looks for the broken rule once a key has failed, so its error can name that rule.
 * compareKeys() gives the order in which the key index sorts and searches.
 */
#include "util/utf8.h"

#include <vorn/key.h>
#include <vorn/vorn_error.h>

#include <ostream>

namespace vorn {

bool Key::isValid() const noexcept {
  if (isInt()) return asInt() >= 0 && asInt() <= kMaxInt;
  return asString().size() <= kMaxStringBytes && utf8::isValid(asString());
}

void Key::validate() const {
  if (isValid()) return;
  if (isInt()) {
    throw VornError("Integer keys must be between 0 and 4294967295, got " + toString() + ".");
  }
  if (asString().size() > kMaxStringBytes) {
    throw VornError("String keys must not be longer than 255 UTF-8 bytes, got " +
                    std::to_string(asString().size()) + ".");
  }
  throw VornError("String keys must be valid UTF-8.");
}

std::string Key::toString() const { return isInt() ? std::to_string(asInt()) : asString(); }

std::ostream& operator<<(std::ostream& out, const Key& key) {
  return key.isInt() ? out << key.asInt() : out << '"' << key.asString() << '"';
}

// Integer keys sort before all string keys: 5 against "a" gives -1, and "a" against 5 gives 1.
int compareKeys(KeyView a, KeyView b) noexcept {
  if (a.isInt) {
    if (!b.isInt) return -1;
    return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
  }
  if (!b.isInt) return utf8::compareAsUtf16(a.text, b.text);
  return 1;
}

}  // namespace vorn
