#pragma once

#include <QString>

#include <optional>

namespace ovk {

// The first regular file (or link to one) in `dir` named `stem` or
// `stem.<extension>`; nothing when there is none. Reads the folder's names
// without looking at each file, so a folder of many thousand files answers in
// well under a millisecond.
std::optional<QString> findFileByStem(const QString& dir, const QString& stem);

}  // namespace ovk
