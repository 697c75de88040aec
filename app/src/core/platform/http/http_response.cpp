#include "core/platform/http/http_response.h"

#include "core/json/json.h"
#include "core/json/list_items.h"
#include "core/platform/http/list_body.h"

#include <QStringDecoder>

namespace ovk::http {
namespace {

// "application/json; charset=ISO-8859-1" -> ("application/json", "ISO-8859-1");
// a charset that Qt cannot decode is left out.
std::pair<QByteArray, QByteArray> splitContentType(const QByteArray& value) {
  const QList<QByteArray> parts = value.split(';');
  QByteArray mime = parts.value(0).trimmed().toLower();
  QByteArray charset;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray p = parts[i].trimmed();
    if (p.toLower().startsWith("charset=")) {
      charset = p.mid(8).trimmed();
      if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
        charset = charset.mid(1).chopped(1);
    }
  }
  if (!charset.isEmpty() && !QStringDecoder(charset.constData()).isValid()) charset.clear();
  return {mime, charset};
}

bool isJsonMime(const QByteArray& mime) { return mime == "application/json" || mime.endsWith("+json"); }

// The body as UTF-8 for the parser: the bytes themselves (shared, not copied)
// where text() reads them as UTF-8, else text() encoded again. A copy as text
// would more than double the memory a large reply needs.
QByteArray utf8Body(const HttpResponse& response) {
  const auto [mime, charset] = splitContentType(response.header("Content-Type").value_or(QByteArray()));
  const bool utf8 = charset.isEmpty()
                        ? isJsonMime(mime)
                        : QStringConverter::encodingForName(charset.constData()) == QStringConverter::Utf8;
  return utf8 ? response.bytes : response.text().toUtf8();
}

ResultError<nlohmann::ordered_json> parseBody(const QByteArray& utf8, int status,
                                              const json::ListItems* list) {
  try {
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    return Succeed<nlohmann::ordered_json>{list ? json::parse(text, *list) : json::parse(text)};
  } catch (const json::ParseError& e) {
    return Failed{
        ErrorHelper::failure(Failure::format(QStringLiteral("reply body (status %1) is not JSON: %2")
                                                 .arg(status)
                                                 .arg(QString::fromUtf8(e.what()))))};
  }
}

ResultError<nlohmann::ordered_json> jsonBody(const HttpResponse& response, const json::ListItems* list) {
  const QByteArray utf8 = utf8Body(response);
  auto parsed = parseBody(utf8, response.status, list);
  if (parsed.succeeded()) return parsed;
  // Text decoding reads broken UTF-8 as replacement characters, and a body
  // keeps that reading: only such a body is parsed a second time.
  const QByteArray repaired = QString::fromUtf8(utf8).toUtf8();
  if (repaired == utf8) return parsed;
  if (list) list->restart();
  return parseBody(repaired, response.status, list);
}

}  // namespace

ResultError<nlohmann::ordered_json> jsonWithList(const HttpResponse& response, const json::ListItems& list) {
  return jsonBody(response, &list);
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
  for (const auto& h : headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
  }
  return std::nullopt;
}

QString HttpResponse::text() const {
  const auto [mime, charset] = splitContentType(header("Content-Type").value_or(QByteArray()));
  if (!charset.isEmpty()) return QStringDecoder(charset.constData()).decode(bytes);
  if (isJsonMime(mime)) return QString::fromUtf8(bytes);
  return QString::fromLatin1(bytes);
}

ResultError<nlohmann::ordered_json> HttpResponse::json() const { return jsonBody(*this, nullptr); }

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
