#pragma once

// Table-driven checks of JSON records: each case is an input object and the
// record's map form after reading it, or nullptr when the read must fail.

#include "core/json/json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovk::test {

struct RecordCase {
  const char* name;
  const char* input;
  const char* expected;    // toJson() of the record read; nullptr: ParseError
  bool roundTrips = true;  // fromJson(toJson()) gives the same map form
};

inline std::ostream& operator<<(std::ostream& os, const RecordCase& c) { return os << c.name; }

template <typename Record>
void expectRecordCase(const RecordCase& c) {
  SCOPED_TRACE(c.name);
  const json::Json input = json::parse(std::string_view(c.input));
  if (c.expected == nullptr) {
    EXPECT_THROW(Record::fromJson(input), json::ParseError);
    return;
  }
  const json::Json written = Record::fromJson(input).toJson();
  EXPECT_EQ(written.dump(), json::parse(std::string_view(c.expected)).dump());
  if (c.roundTrips) {
    EXPECT_EQ(Record::fromJson(written).toJson().dump(), written.dump()) << "round trip";
  }
}

}  // namespace ovk::test
