#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// An account record's id: an integer, a text that parses as one, or any other
// text kept as a text id. Written back in the form it was read.
struct RecordId {
  std::optional<qint64> number;
  std::optional<QString> text;

  static RecordId read(const json::Json& object, std::string_view key = "id");
  json::Json toJson() const;

  bool isEmpty() const { return !number && !text; }
  // `text` when it is set, else `number` in decimal digits, else empty.
  QString toText() const;
};

}  // namespace ovk
