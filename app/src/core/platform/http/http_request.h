#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace ovk::http {

// Percent-encodes one path segment: everything but unreserved characters.
// A segment "." or ".." is refused by send(), so an id never changes the
// path's shape.
QString segment(const QString& value);

// One request to the back end (or to any http(s) URL). JSON headers are set
// by default; the bearer only where the caller gives one. A request made by
// path is sent only once it has the back end's origin: the service layer
// gives it, so this layer knows of no back end.
//
//   auto req = HttpRequest::get(u"/api/profiles/" % http::segment(id))
//                  .query(u"page"_s, u"2"_s).bearer(token).timeout(10s);
class HttpRequest {
 public:
  enum class Method { Get, Post, Put, Patch, Delete };

  // `path` begins with "/api/" and goes after the origin (see origin()).
  static HttpRequest get(const QString& path) { return {Method::Get, path}; }
  static HttpRequest post(const QString& path) { return {Method::Post, path}; }
  static HttpRequest put(const QString& path) { return {Method::Put, path}; }
  static HttpRequest patch(const QString& path) { return {Method::Patch, path}; }
  static HttpRequest del(const QString& path) { return {Method::Delete, path}; }
  // A full http(s) URL (signed download links and the like).
  static HttpRequest toUrl(Method method, const QUrl& url);

  // The back end's origin ("https://host:port", no trailing slash), put before
  // the path. A request made by toUrl() keeps its URL.
  HttpRequest& origin(const QString& origin);
  // Adds a query parameter; both parts are percent-encoded ('+' as %2B).
  HttpRequest& query(const QString& key, const QString& value);
  // "Authorization: Bearer <token>", also when the token is empty.
  HttpRequest& bearer(const QString& accessToken);
  HttpRequest& json(const nlohmann::ordered_json& body);
  // A body as given (JSON text by default).
  HttpRequest& body(QByteArray bytes, QByteArray contentType = "application/json");
  HttpRequest& header(const QByteArray& name, const QByteArray& value);
  // No complete reply within this time fails the request with a time-out
  // (kDefaultTimeLimit when not set).
  HttpRequest& timeout(std::chrono::milliseconds limit);

  Method method() const { return _method; }
  QByteArray verb() const;
  // The address to send to; a path request without an origin gives a relative
  // URL, which send() refuses.
  QUrl url() const;
  const std::optional<QString>& bearerToken() const { return _bearer; }
  const QByteArray& bodyBytes() const { return _body; }
  const QList<QPair<QByteArray, QByteArray>>& headers() const { return _headers; }
  std::optional<std::chrono::milliseconds> timeLimit() const { return _timeout; }

 private:
  HttpRequest(Method method, QString path);

  Method _method;
  QString _path;
  QString _origin;
  std::optional<QUrl> _absolute;
  QByteArray _query;
  std::optional<QString> _bearer;
  QByteArray _body;
  QList<QPair<QByteArray, QByteArray>> _headers;
  std::optional<std::chrono::milliseconds> _timeout;
};

}  // namespace ovk::http
