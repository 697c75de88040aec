#pragma once

#include <QString>

#include <optional>

namespace ovk {

// The one way a server-provided slug, id, name or extension becomes part of a
// path: a single path component with no separator, no "." or "..", no control
// characters and at most 200 bytes in UTF-8 (a longer one is cut between
// characters). A safe text is returned unchanged.
QString safeFileName(const QString& name);

// `folder` joined with safeFileName(name), or nothing when the result would
// not name an entry directly inside `folder`.
std::optional<QString> pathInside(const QString& folder, const QString& name);

}  // namespace ovk
