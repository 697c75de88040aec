#pragma once

#include "core/platform/http/http_request.h"
#include "core/platform/http/http_response.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace ovk::http {

// A request that sets no time limit of its own fails after this long.
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};
// A reply body longer than this is cut off and fails: every reply is JSON
// held in memory whole.
inline constexpr qint64 kMaxReplyBytes = 32LL * 1024 * 1024;

// Test seams for the two limits.
struct SendLimits {
  static inline std::chrono::milliseconds defaultTimeLimit = kDefaultTimeLimit;
  static inline qint64 maxReplyBytes = kMaxReplyBytes;
};

// The one network manager of the process (UI thread), held in AppEnv.
class HttpClient final {
 public:
  HttpClient();
  ~HttpClient();
  Q_DISABLE_COPY_MOVE(HttpClient)

  // For layers that stream (downloads); everything else goes through send().
  QNetworkAccessManager& manager() { return *_manager; }

 private:
  std::unique_ptr<QNetworkAccessManager> _manager;
};

// Sends a request and gives its reply or the failure. Redirects are followed
// (at most 10); a bearer never goes to another origin, https never turns into
// http, and a request other than GET follows only 307 and 308 (same method
// and body). The whole exchange has one deadline, the request's time limit or
// the default. A POST or PATCH whose connection drops is not sent again.
// Never throws.
QCoro::Task<HttpResult> send(HttpRequest request);

}  // namespace ovk::http
