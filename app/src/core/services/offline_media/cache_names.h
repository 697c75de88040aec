#pragma once

#include <QString>

#include <optional>

namespace ovk::offline {

// The one way a profile or media id becomes a file or folder name of the
// offline cache. Injective, so two ids never share a file: ASCII letters,
// digits, "-" and "_" stay as they are, every other byte of the id's UTF-8
// (dots and "~" included) becomes "~" and two lower-case hex digits. Nothing
// for an empty id or one whose name would pass the file-name byte limit.
std::optional<QString> cacheName(const QString& id);

// The extension (with its dot) of a medium's file: the original file name's
// own when it is 1 to 5 ASCII letters or digits (lower-cased), else the one
// the content type implies, ".bin" when none does.
QString extensionFor(const std::optional<QString>& contentType,
                     const std::optional<QString>& originalFilename);

}  // namespace ovk::offline
