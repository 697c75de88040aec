/*
 * Collects the parts of one HTTP request; the setters return the same object, so calls chain. Text
 * parts are encoded as they arrive, and url() joins the address only when asked, so origin() and
 * query() may be called in either order.
 */
#include "core/platform/http/http_request.h"

namespace ovk::http {

// "a/b" becomes "a%2Fb", so a slash inside an id stays within its segment.
QString segment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

HttpRequest::HttpRequest(Method method, QString path) : _method(method), _path(std::move(path)) {
  _headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  _headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
}

// The empty path is not used: url() prefers _absolute.
HttpRequest HttpRequest::toUrl(Method method, const QUrl& url) {
  HttpRequest r(method, QString());
  r._absolute = url;
  return r;
}

HttpRequest& HttpRequest::origin(const QString& origin) {
  _origin = origin;
  return *this;
}

HttpRequest& HttpRequest::query(const QString& key, const QString& value) {
  // Holds encoded text: ("a", "1") then ("b", "x y") gives "a=1&b=x%20y". A repeated key is kept
  // twice.
  if (!_query.isEmpty()) _query += '&';
  _query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  return *this;
}

HttpRequest& HttpRequest::bearer(const QString& accessToken) {
  _bearer = accessToken;
  return *this;
}

// body()'s default argument sets Content-Type back to JSON, even after another type was chosen.
HttpRequest& HttpRequest::json(const nlohmann::ordered_json& body) {
  return this->body(QByteArray::fromStdString(body.dump()));
}

HttpRequest& HttpRequest::body(QByteArray bytes, QByteArray contentType) {
  _body = std::move(bytes);
  for (auto& h : _headers) {
    if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0) {
      h.second = std::move(contentType);
      return *this;
    }
  }
  _headers.append(qMakePair(QByteArray("Content-Type"), std::move(contentType)));
  return *this;
}

HttpRequest& HttpRequest::header(const QByteArray& name, const QByteArray& value) {
  // Replacing in place keeps one header per name; the first spelling of the name stays.
  for (auto& h : _headers) {
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
      h.second = value;
      return *this;
    }
  }
  _headers.append(qMakePair(name, value));
  return *this;
}

HttpRequest& HttpRequest::timeout(std::chrono::milliseconds limit) {
  _timeout = limit;
  return *this;
}

QByteArray HttpRequest::verb() const {
  switch (_method) {
    case Method::Get:
      return "GET";
    case Method::Post:
      return "POST";
    case Method::Put:
      return "PUT";
    case Method::Patch:
      return "PATCH";
    case Method::Delete:
      return "DELETE";
  }
  return "GET";
}

QUrl HttpRequest::url() const {
  QUrl url = _absolute ? *_absolute : QUrl(_origin + _path, QUrl::TolerantMode);
  if (!_query.isEmpty()) {
    // A query already in the URL stays in front: "?s=1" plus "a=2" gives "s=1&a=2".
    const QByteArray existing = url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray joined = existing.isEmpty() ? _query : existing + '&' + _query;
    url.setQuery(QString::fromLatin1(joined), QUrl::StrictMode);
  }
  return url;
}

}  // namespace ovk::http
