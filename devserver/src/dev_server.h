#pragma once

// The stand-in back end: an HTTP server on 127.0.0.1 that answers from an
// in-memory demo model, lets a test script any route (including faults) and
// records every request it receives.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovk::dev {

class DemoModel;

// One request as received.
struct RecordedRequest {
  std::string method;
  std::string path;   // as sent (still percent-encoded), without the query
  std::string query;  // raw (percent-encoded), without the '?'
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The ":param" segments of the matched route, percent-decoded (empty for
  // an unmatched request).
  std::map<std::string, std::string> params;

  std::optional<std::string> header(std::string_view name) const;  // case-insensitive
  // The first value of a query parameter, percent-decoded ('+' is a blank).
  std::optional<std::string> queryParam(std::string_view name) const;
  std::string param(const std::string& name) const;  // "" when absent
};

// A scripted answer.
struct Reply {
  int status = 200;
  std::string body{};
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers{};  // extra headers (e.g. Location)
  std::chrono::milliseconds delay{0};                          // wait before answering
  enum class Fault { None, DropConnection, CutBody, StallBody } fault = Fault::None;
  // CutBody: the full Content-Length is announced, this many bytes are sent,
  // then the connection is closed. StallBody: this many bytes are sent, then
  // nothing until releaseStalls() (the rest follows) or stop() (closed).
  std::size_t faultAfter = 0;
  // Serve "Range: bytes=a-b" with 206 and Content-Range; with "If-Range",
  // only while it names the reply's ETag (strongly) or its Last-Modified,
  // else the whole body with 200.
  bool honourRanges = false;
  // A 200 reply without an "ETag" header gets a strong one made from its
  // body, as a file server gives one; false sends none.
  bool tagged = true;
  // How the end of the body is told: by Content-Length, by chunked framing
  // (the last chunk), or by closing the connection (no length at all). With
  // CutBody, Chunked and Close send faultAfter bytes and close the connection
  // (Chunked without its last chunk).
  enum class Framing { Length, Chunked, Close } framing = Framing::Length;

  static Reply json(int status, std::string body);
  static Reply text(int status, std::string body, std::string contentType = "text/plain");
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// The strong ETag a tagged 200 reply of `body` carries.
std::string entityTag(const std::string& body);

class DevServer {
 public:
  DevServer();   // with the demo data model loaded
  ~DevServer();  // stops cleanly (no thread left behind)
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  int start(int port = 0);  // listens on 127.0.0.1; 0 = a random free port; returns the port (-1 on failure)
  void stop();
  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:<port>"

  // Scripted replies win over the demo model; `times` = how many requests it
  // answers (0 = every one). `path` may contain ":param" segments. A later
  // script for the same route wins over an earlier one.
  void script(const std::string& method, const std::string& path, Reply reply, int times = 0);
  void script(const std::string& method, const std::string& path, Handler handler, int times = 0);
  void clearScripts();
  // The demo model's own reply to `request`, for a script that changes only
  // how it goes out (a create applied, then its reply stalled).
  Reply modelReply(const RecordedRequest& request);
  // Lets every stalled reply made so far go on; one made later stalls again.
  void releaseStalls();
  // How many stalled replies are held now: made, not yet released. A test
  // releases once its request has reached this point.
  std::size_t heldReplies() const;
  // Sends bodies of 64 KiB and more at about `bytesPerSecond` (0: at once),
  // so a demo download takes long enough to pause.
  void setPace(std::size_t bytesPerSecond);

  std::vector<RecordedRequest> requests() const;  // every request, in order
  std::optional<RecordedRequest> lastRequest(const std::string& path) const;
  void clearRequests();

  DemoModel& model();  // the in-memory back end; lock modelMutex() around direct edits
  std::mutex& modelMutex();

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace ovk::dev
