#pragma once

#include "platform/http/http_request.h"
#include "platform/http/http_response.h"

#include <QCoro/QCoroTask>

#include <memory>

class QNetworkAccessManager;

namespace ovk::http {

// The one network manager of the process (UI thread), held in AppEnv.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // For layers that stream (downloads); everything else goes through send().
  QNetworkAccessManager& manager() { return *_manager; }

 private:
  std::unique_ptr<QNetworkAccessManager> _manager;
};

// Sends a request and gives its reply or the failure. Redirects are followed
// (at most 10); a bearer never goes to another origin, and https never turns
// into http. Never throws.
QCoro::Task<HttpResult> send(HttpRequest request);

}  // namespace ovk::http
