/*
 * Translates between location strings and route patterns in both directions. `parseLocation` cuts
 * a location into path and query, `matchPattern` reads parameters out of a path, and `fillPattern`
 * writes them back into one. Paths stay percent-encoded until they are split into segments, so an
 * encoded slash stays inside its parameter.
 */
#include "ui/platform/router/location.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace ovk::router {

namespace {

QStringList segments(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

}  // namespace

ParsedLocation parseLocation(const QString& location) {
  QString rest = location;
  const qsizetype hash = rest.indexOf(QLatin1Char('#'));
  // Cut first, so that a "?" inside the fragment does not start a query.
  if (hash >= 0) rest.truncate(hash);
  ParsedLocation parsed;
  const qsizetype mark = rest.indexOf(QLatin1Char('?'));
  parsed.path = mark >= 0 ? rest.left(mark) : rest;
  if (mark >= 0) {
    const QUrlQuery query(rest.mid(mark + 1));
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
      // The first of repeated keys wins: "x=1&x=2" gives 1.
      if (!parsed.query.contains(key)) parsed.query.insert(key, value);
    }
  }
  if (!parsed.path.startsWith(QLatin1Char('/'))) parsed.path.prepend(QLatin1Char('/'));
  return parsed;
}

std::optional<QMap<QString, QString>> matchPattern(const QString& pattern, const QString& path) {
  const QStringList want = segments(pattern);
  const QStringList have = segments(path);
  if (want.size() != have.size()) return std::nullopt;
  QMap<QString, QString> params;
  for (qsizetype i = 0; i < want.size(); ++i) {
    // Decoded after the split: "/notes/a%2Fb" fits "/notes/:title" with "a/b".
    const QString decoded = QUrl::fromPercentEncoding(have[i].toUtf8());
    if (want[i].startsWith(QLatin1Char(':'))) {
      params.insert(want[i].mid(1), decoded);
    } else if (want[i] != decoded) {
      return std::nullopt;
    }
  }
  return params;
}

std::optional<QString> fillPattern(const QString& pattern, const QMap<QString, QString>& params,
                                   const QMap<QString, QString>& query) {
  QStringList out;
  for (const QString& segment : segments(pattern)) {
    if (!segment.startsWith(QLatin1Char(':'))) {
      out << segment;
      continue;
    }
    const auto it = params.find(segment.mid(1));
    // An empty value would leave no segment, and the result would not match its own pattern.
    if (it == params.end() || it->isEmpty()) return std::nullopt;
    out << QString::fromLatin1(QUrl::toPercentEncoding(*it));
  }
  QString location = QLatin1Char('/') + out.join(QLatin1Char('/'));
  if (!query.isEmpty()) {
    QUrlQuery q;
    for (auto it = query.begin(); it != query.end(); ++it) {
      // Encoded beforehand, so that "&" or "=" in a value does not split the item.
      q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                     QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    }
    location += QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
  }
  return location;
}

}  // namespace ovk::router
