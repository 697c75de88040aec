/*
 * Reads a reply's raw bytes as text or JSON. text() picks the decoding from the Content-Type
 * header, json() parses that text, and jsonObject() and statusModel() build on json(). A change to
 * the charset choice therefore reaches all of them.
 */
#include "platform/http/http_response.h"

#include <QStringDecoder>

namespace ovk::http {
namespace {

// "application/json; charset=ISO-8859-1" -> ("application/json", "ISO-8859-1")
std::pair<QByteArray, QByteArray> splitContentType(const QByteArray& value) {
  const QList<QByteArray> parts = value.split(';');
  QByteArray mime = parts.value(0).trimmed().toLower();
  QByteArray charset;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray p = parts[i].trimmed();
    if (p.toLower().startsWith("charset=")) {
      // Cut from `p`, not from its lowered copy, so the charset name keeps its case; 8 is the
      // length of "charset=".
      charset = p.mid(8).trimmed();
      if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"')) charset = charset.mid(1).chopped(1);
    }
  }
  return {mime, charset};
}

bool isJsonMime(const QByteArray& mime) { return mime == "application/json" || mime.endsWith("+json"); }

}  // namespace

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
  // The first match wins when a header is repeated.
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  }
  return std::nullopt;
}

QString HttpResponse::text() const {
  const auto [mime, charset] = splitContentType(header("Content-Type").value_or(QByteArray()));
  if (!charset.isEmpty()) {
    QStringDecoder decoder(charset.constData());
    // A charset name Qt does not know leaves the decoder invalid, and the choice falls to the MIME
    // type as if none had been given.
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  if (isJsonMime(mime)) return QString::fromUtf8(bytes);
  return QString::fromLatin1(bytes);
}

ResultError<nlohmann::ordered_json> HttpResponse::json() const {
  // The last argument turns exceptions off: bad input gives a discarded value, tested next.
  auto parsed = nlohmann::ordered_json::parse(text().toStdString(), nullptr, false);
  if (parsed.is_discarded()) {
    return Failed{ErrorHelper::failure(Failure::format(QStringLiteral("reply body (status %1) is not JSON").arg(status)))};
  }
  return Succeed<nlohmann::ordered_json>{std::move(parsed)};
}

ResultError<nlohmann::ordered_json> HttpResponse::jsonObject() const {
  auto value = json();
  if (value.succeeded() && !value.value().is_object()) {
    return Failed{ErrorHelper::failure(Failure::format(QStringLiteral("reply body is not a JSON object")))};
  }
  return value;
}

ErrorModel HttpResponse::statusModel() const {
  auto body = json();
  if (!body.succeeded()) return body.error();
  return ErrorHelper::status(status, std::move(body).value());
}

}  // namespace ovk::http
