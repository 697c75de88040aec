#pragma once

#include "core/errors/error_helper.h"
#include "core/errors/result_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

namespace ovk::http {

// A reply that came with a status (whatever the status).
struct HttpResponse {
  int status = 0;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray bytes;

  // The first header of that name (case-insensitive), or nothing.
  std::optional<QByteArray> header(const QByteArray& name) const;
  // The body decoded by the charset that "content-type" declares; without a
  // known one UTF-8 for JSON and Latin-1 for anything else.
  QString text() const;
  // The body parsed as JSON (decoded as text() decodes it); a Format failure
  // model when it is not JSON or is nested deeper than json::kMaxDepth.
  ResultError<nlohmann::ordered_json> json() const;
  // As json(), and the value must be a JSON object.
  ResultError<nlohmann::ordered_json> jsonObject() const;
  // The status model for a status the operation does not accept: the status
  // with the decoded body, or the failure model when the body is not JSON.
  ErrorModel statusModel() const;
};

// What sending gives: a reply with a status, or a failure with no reply
// (connection refused or lost, time-out, ...).
class [[nodiscard]] HttpResult {
 public:
  HttpResult(HttpResponse response) : _v(std::move(response)) {}  // NOLINT: implicit by design
  HttpResult(Failure failure) : _v(std::move(failure)) {}         // NOLINT: implicit by design

  bool hasResponse() const { return std::holds_alternative<HttpResponse>(_v); }
  const HttpResponse& response() const { return std::get<HttpResponse>(_v); }
  const Failure& failure() const { return std::get<Failure>(_v); }
  ErrorModel failureModel() const { return ErrorHelper::failure(failure()); }

 private:
  std::variant<HttpResponse, Failure> _v;
};

}  // namespace ovk::http
