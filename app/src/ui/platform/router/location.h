#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace ovk::router {

// A location split into its decoded path and its query ("/a/b?x=1#f").
struct ParsedLocation {
  QString path;
  QMap<QString, QString> query;
};

ParsedLocation parseLocation(const QString& location);

// The path parameters when `path` matches `pattern` ("/topic/:topicId"),
// segment by segment; a parameter matches one non-empty segment. A trailing
// slash is ignored.
std::optional<QMap<QString, QString>> matchPattern(const QString& pattern, const QString& path);

// `pattern` with each ":name" replaced by its percent-encoded parameter and
// the query appended; nothing when a parameter is missing.
std::optional<QString> fillPattern(const QString& pattern, const QMap<QString, QString>& params,
                                   const QMap<QString, QString>& query);

}  // namespace ovk::router
