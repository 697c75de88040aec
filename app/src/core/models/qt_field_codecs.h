#pragma once

// Lets record field tables bind QString members: texts are stored as UTF-8.

#include <vorn/record_fields.h>

#include <QString>

namespace vorn {

template <>
struct FieldCodec<QString> {
  static Value toValue(const QString& v) { return Value(v.toStdString()); }
  static std::optional<QString> fromValue(const Value& v) {
    if (const auto* s = v.getIf<std::string>()) return QString::fromStdString(*s);
    return std::nullopt;
  }
};

}  // namespace vorn
