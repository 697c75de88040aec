/*
 * Turns a value into text for people and names its type. toString() and typeName() each pass the
 * value's storage to a local visitor that picks the overload for the alternative held. Lists and
 * maps call toString() again for their elements, so the call depth follows the nesting of the
 * value. Strings are neither quoted nor escaped, so the text cannot be parsed back reliably.
 */
#include <vorn/value.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <typeinfo>

namespace vorn {

namespace {

// Seventeen significant digits tell any two different doubles apart, at the price of text such as
// 0.10000000000000001 for 0.1. A whole number has no decimal point, so 1.0 reads "1", just like
// the integer. The longest finite results, such as -1.2345678901234567e-308, take 24 characters
// and fit the buffer.
std::string doubleText(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

template <class Seq, class F>
std::string joinList(const Seq& seq, F&& each) {
  std::string out = "[";
  bool first = true;
  for (const auto& e : seq) {
    // The separator goes before each element but the first, so an empty sequence gives "[]" and
    // two elements give "[1, 2]".
    if (!first) out += ", ";
    first = false;
    out += each(e);
  }
  return out + "]";
}

}  // namespace

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  // With a null buffer the function allocates the result with malloc, so it must be released with
  // free, and only after the text has been copied. On failure the raw name is used, and free
  // accepts the null pointer.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  return name;
}

// typeid on a reference to a polymorphic object looks at the object itself, so a derived record is
// named by its own class, not as Record.
std::string recordTypeName(const Record& record) { return demangledTypeName(typeid(record)); }

std::string toString(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return doubleText(d); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Bytes& v) const {
      // The byte is widened to an int, so 65 prints as "65" and not as the letter A.
      return joinList(v, [](std::uint8_t b) { return std::to_string(b); });
    }
    std::string operator()(const IntList& v) const {
      return joinList(v, [](std::int64_t i) { return std::to_string(i); });
    }
    std::string operator()(const DoubleList& v) const { return joinList(v, doubleText); }
    std::string operator()(const BoolList& v) const {
      return joinList(v, [](bool b) { return std::string(b ? "true" : "false"); });
    }
    std::string operator()(const StringList& v) const {
      return joinList(v, [](const std::string& s) { return s; });
    }
    std::string operator()(const List& v) const {
      return joinList(v, [](const Value& e) { return toString(e); });
    }
    std::string operator()(const Map& v) const {
      std::string out = "{";
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ", ";
        first = false;
        out += toString(e.key) + ": " + toString(e.value);
      }
      return out + "}";
    }
    std::string operator()(const VornListPtr& v) const {
      return "VornList(" + v->boxName() + ", " + std::to_string(v->keysToWrite().size()) + ")";
    }
    std::string operator()(const DateTime& d) const {
      // The Z that marks UTC stands inside the parentheses: DateTime(1000Z) against
      // DateTime(1000).
      return "DateTime(" + std::to_string(d.microsecondsSinceEpoch) + (d.isUtc ? "Z)" : ")");
    }
    std::string operator()(const DateTimeWithoutTZ& d) const {
      return "DateTimeWithoutTZ(" + std::to_string(d.microsecondsSinceEpoch) + ")";
    }
    std::string operator()(const BigInt& b) const { return b.toString(); }
    // Shows the class only and does not descend into the record, so records that refer to each
    // other cannot make toString() recurse without end. The pointer must not be null.
    std::string operator()(const RecordPtr& r) const { return "Instance of '" + recordTypeName(*r) + "'"; }
  };
  return std::visit(Visitor{}, value.storage());
}

std::ostream& operator<<(std::ostream& out, const Value& value) { return out << toString(value); }

// The typed lists keep their element type even when empty, while a general List is just "List"
// whatever it holds.
std::string typeName(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "Null"; }
    std::string operator()(std::int64_t) const { return "int"; }
    std::string operator()(double) const { return "double"; }
    std::string operator()(bool) const { return "bool"; }
    std::string operator()(const std::string&) const { return "String"; }
    std::string operator()(const Bytes&) const { return "Bytes"; }
    std::string operator()(const IntList&) const { return "List<int>"; }
    std::string operator()(const DoubleList&) const { return "List<double>"; }
    std::string operator()(const BoolList&) const { return "List<bool>"; }
    std::string operator()(const StringList&) const { return "List<String>"; }
    std::string operator()(const List&) const { return "List"; }
    std::string operator()(const Map&) const { return "Map"; }
    std::string operator()(const VornListPtr&) const { return "VornList"; }
    std::string operator()(const DateTime&) const { return "DateTime"; }
    std::string operator()(const DateTimeWithoutTZ&) const { return "DateTimeWithoutTZ"; }
    std::string operator()(const BigInt&) const { return "BigInt"; }
    std::string operator()(const RecordPtr& r) const { return recordTypeName(*r); }
  };
  return std::visit(Visitor{}, value.storage());
}

}  // namespace vorn
