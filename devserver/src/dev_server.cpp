#include "dev_server.h"

#include "demo_model.h"
#include "route_table.h"
#include "routes/route_modules.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace ovk::dev {

namespace {

// Longer than any test runs (ctest ends one after ten minutes).
constexpr time_t kKeepIdleConnections = 15 * 60;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// cpp-httplib offers no handle on a connection, so a fault that must close
// one finds its socket by its two ports (this process's own sockets only).
// remotePort < 0 closes every connection accepted on localPort.
void shutdownConnections(int localPort, int remotePort) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    sockaddr_in local{}, peer{};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
    if (local.sin_family != AF_INET || ntohs(local.sin_port) != localPort) continue;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
    if (remotePort >= 0 && ntohs(peer.sin_port) != remotePort) continue;
    ::shutdown(static_cast<int>(fd), SHUT_RDWR);
  }
  closedir(dir);
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a body of `size` bytes.
// Gives [first, last] or nothing when the range is not satisfiable; sets
// `single` false for a header this server does not serve (several ranges or
// another unit), which then gets the whole body.
std::optional<std::pair<std::size_t, std::size_t>> parseRange(const std::string& header, std::size_t size,
                                                              bool& single) {
  single = false;
  const std::string prefix = "bytes=";
  if (header.compare(0, prefix.size(), prefix) != 0 || header.find(',') != std::string::npos)
    return std::nullopt;
  const std::string byteRange = header.substr(prefix.size());
  const auto dash = byteRange.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::string a = byteRange.substr(0, dash), b = byteRange.substr(dash + 1);
  auto number = [](const std::string& s, std::size_t& out) {
    if (s.empty() ||
        !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return false;
    out = std::stoull(s);
    return true;
  };
  std::size_t first = 0, last = 0;
  if (a.empty()) {
    std::size_t suffix = 0;
    if (!number(b, suffix)) return std::nullopt;
    single = true;
    if (suffix == 0 || size == 0) return std::nullopt;
    first = suffix >= size ? 0 : size - suffix;
    last = size - 1;
  } else {
    if (!number(a, first)) return std::nullopt;
    if (b.empty()) {
      last = size == 0 ? 0 : size - 1;
    } else if (!number(b, last) || last < first) {
      return std::nullopt;
    }
    single = true;
    if (first >= size) return std::nullopt;
    last = std::min(last, size - 1);
  }
  return std::make_pair(first, last);
}

std::string headerOf(const Reply& reply, std::string_view name) {
  for (const auto& [key, value] : reply.headers)
    if (equalsIgnoreCase(key, name)) return value;
  return {};
}

// Whether "If-Range" still names the version about to be sent: an entity tag
// compared strongly (a weak one never matches), else the date as sent.
bool ifRangeHolds(const std::string& ifRange, const std::string& etag, const std::string& lastModified) {
  if (ifRange.empty()) return true;
  if (ifRange.rfind("W/", 0) == 0) return false;
  if (ifRange.front() == '"') return !etag.empty() && etag.rfind("W/", 0) != 0 && ifRange == etag;
  return !lastModified.empty() && ifRange == lastModified;
}

struct Script {
  std::string method;
  std::string path;
  Handler handler;
  int remaining;  // 0 = every request
};

}  // namespace

// A different body gets a different tag.
std::string entityTag(const std::string& body) {
  char text[48];
  std::snprintf(text, sizeof text, "\"%zx-%zx\"", body.size(), std::hash<std::string>{}(body));
  return text;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryParam(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (percentDecode(pair.substr(0, eq), true) == name)
      return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string RecordedRequest::param(const std::string& name) const {
  const auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

Reply Reply::json(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

Reply Reply::text(int status, std::string body, std::string contentType) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

struct DevServer::State {
  httplib::Server server;
  std::thread thread;
  int port = -1;
  bool started = false;
  std::atomic<bool> listenReturned{false};

  mutable std::mutex mutex;  // guards everything below
  std::condition_variable wake;
  bool stopping = false;
  unsigned releases = 0;  // bumped by releaseStalls()
  std::size_t held = 0;   // stalled replies made since the last release
  std::size_t pace = 0;   // bytes per second of large bodies, 0 for no limit
  std::vector<Script> scripts;
  std::vector<RecordedRequest> log;

  std::mutex modelMutex;
  DemoModel model;
  RouteTable routes;

  // Waits `delay` unless the server stops first; false when stopping.
  bool sleep(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, delay, [&] { return stopping; });
  }

  std::optional<Handler> takeScript(const std::string& method, const std::string& path,
                                    std::map<std::string, std::string>& params) {
    std::lock_guard lock(mutex);
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
      if (it->method != method || !matchPath(it->path, path, params)) continue;
      Handler handler = it->handler;
      if (it->remaining > 0 && --it->remaining == 0) scripts.erase(std::next(it).base());
      return handler;
    }
    return std::nullopt;
  }

  void handle(const httplib::Request& req, httplib::Response& res);
  void deliver(const httplib::Request& req, httplib::Response& res, Reply reply);
  void deliverUnsized(httplib::Response& res, Reply reply);
};

void DevServer::State::handle(const httplib::Request& req, httplib::Response& res) {
  // Ranges are served only where a reply asks for them, never by the library.
  const_cast<httplib::Request&>(req).ranges.clear();

  RecordedRequest record;
  record.method = req.method;
  const auto question = req.target.find('?');
  record.path = req.target.substr(0, question);
  if (question != std::string::npos) record.query = req.target.substr(question + 1);
  for (const auto& [key, value] : req.headers) {
    // The library adds the socket's addresses as pseudo headers.
    if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
    record.headers.emplace_back(key, value);
  }
  record.body = req.body;
  // Replies go out as written: the library would otherwise compress them
  // for a client that accepts it, and faults must cut the bytes as scripted.
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");

  std::map<std::string, std::string> params;
  auto scripted = takeScript(record.method, record.path, params);
  const RouteTable::Route* route = nullptr;
  if (!scripted) route = routes.find(record.method, record.path, params);
  record.params = params;
  {
    std::lock_guard lock(mutex);
    log.push_back(record);
  }

  Reply reply;
  if (scripted) {
    reply = (*scripted)(record);
  } else if (route) {
    std::lock_guard lock(modelMutex);
    reply = route->handler(record);
  } else {
    reply = messageReply(404, "Not found: " + record.method + " " + record.path);
  }
  deliver(req, res, std::move(reply));
}

void DevServer::State::deliver(const httplib::Request& req, httplib::Response& res, Reply reply) {
  if (reply.delay.count() > 0 && !sleep(reply.delay)) {
    shutdownConnections(port, req.remote_port);
    return;
  }
  if (reply.fault == Reply::Fault::DropConnection) {
    shutdownConnections(port, req.remote_port);
    res.status = 500;  // never reaches the client
    return;
  }

  res.status = reply.status;
  for (const auto& [key, value] : reply.headers) res.set_header(key, value);
  std::string etag = headerOf(reply, "ETag");
  if (etag.empty() && reply.tagged && reply.status == 200 && !reply.body.empty()) {
    etag = entityTag(reply.body);
    res.set_header("ETag", etag);
  }

  if (reply.honourRanges) {
    res.set_header("Accept-Ranges", "bytes");
    if (req.has_header("Range") &&
        ifRangeHolds(req.get_header_value("If-Range"), etag, headerOf(reply, "Last-Modified"))) {
      bool single = false;
      const auto total = reply.body.size();
      const auto range = parseRange(req.get_header_value("Range"), total, single);
      if (range) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                            std::to_string(range->second) + "/" + std::to_string(total));
        reply.body = reply.body.substr(range->first, range->second - range->first + 1);
      } else if (single) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(total));
        reply.body.clear();
      }
    }
  }

  if (reply.framing != Reply::Framing::Length) {
    deliverUnsized(res, std::move(reply));
    return;
  }

  const bool cut = reply.fault == Reply::Fault::CutBody && reply.faultAfter < reply.body.size();
  const bool stall = reply.fault == Reply::Fault::StallBody && reply.faultAfter < reply.body.size();
  std::size_t paceNow = 0;
  {
    std::lock_guard lock(mutex);
    paceNow = pace;
  }
  constexpr std::size_t kPacedFrom = 64 * 1024;
  if (!cut && !stall && paceNow > 0 && reply.body.size() >= kPacedFrom) {
    auto body = std::make_shared<std::string>(std::move(reply.body));
    // Twenty pieces a second, each followed by its share of the second.
    const std::size_t piece = std::max<std::size_t>(paceNow / 20, 1024);
    const auto gap = std::chrono::milliseconds(std::max<std::size_t>(piece * 1000 / paceNow, 1));
    res.set_content_provider(
        body->size(), reply.contentType,
        [this, body, piece, gap](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          const std::size_t n = std::min(piece, body->size() - offset);
          if (!sink.write(body->data() + offset, n)) return false;
          return sleep(gap);
        });
    return;
  }
  if (!cut && !stall) {
    // The header as the library sets it, the body moved in: a large file is
    // not copied once more for every request.
    res.set_content(std::string(), reply.contentType);
    res.body = std::move(reply.body);
    return;
  }

  auto body = std::make_shared<std::string>(std::move(reply.body));
  const std::size_t keep = reply.faultAfter;
  unsigned releasesAtStart = 0;
  {
    std::lock_guard lock(mutex);
    releasesAtStart = releases;
    held += cut ? 0 : 1;
  }
  res.set_content_provider(
      body->size(), reply.contentType,
      [this, body, keep, cut, releasesAtStart](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset < keep) return sink.write(body->data() + offset, keep - offset);
        if (cut) return false;  // closes the connection short of Content-Length
        {
          std::unique_lock lock(mutex);
          wake.wait(lock, [&] { return stopping || releases != releasesAtStart; });
          if (stopping) return false;
        }
        return sink.write(body->data() + offset, body->size() - offset);
      });
}

void DevServer::State::deliverUnsized(httplib::Response& res, Reply reply) {
  auto body = std::make_shared<std::string>(std::move(reply.body));
  const std::size_t end =
      reply.fault == Reply::Fault::CutBody ? std::min(reply.faultAfter, body->size()) : body->size();
  // Several pieces, so that a chunked body has more than one chunk.
  // A body framed by the close ends with the connection, whole or cut: the
  // server keeps idle connections open, so it closes this one itself.
  const bool closeEnds = reply.framing != Reply::Framing::Chunked;
  auto provider = [body, end, closeEnds](std::size_t offset, httplib::DataSink& sink) {
    if (offset < end) return sink.write(body->data() + offset, std::min<std::size_t>(end - offset, 16384));
    if (end < body->size() || closeEnds) return false;  // closes the connection
    sink.done();
    return true;
  };
  if (reply.framing == Reply::Framing::Chunked) {
    res.set_chunked_content_provider(reply.contentType, provider);
  } else {
    res.set_header("Connection", "close");
    res.set_content_provider(reply.contentType, provider);
  }
}

DevServer::DevServer() : _state(std::make_shared<State>()) {
  registerAllRoutes(_state->routes, _state->model);
  auto* state = _state.get();
  auto handler = [state](const httplib::Request& req, httplib::Response& res) { state->handle(req, res); };
  auto& server = _state->server;
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  // An idle connection stays open until stop() ends it: closed after an idle
  // second, it met the next request on its way under load, and the client
  // cannot send a POST again (it fails as "Server connection failed.").
  server.set_keep_alive_timeout(kKeepIdleConnections);
  // One connection may carry a whole import, and a reply's header and body
  // leave without waiting for the client's delayed acknowledgement, as a
  // production server does.
  server.set_keep_alive_max_count(100000);
  server.set_tcp_nodelay(true);
  // Stalled replies and idle connections hold a worker each; leave room for
  // the rest.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
}

DevServer::~DevServer() { stop(); }

int DevServer::start(int port) {
  auto& st = *_state;
  if (st.started) return st.port;
  if (port == 0) {
    st.port = st.server.bind_to_any_port("127.0.0.1");
  } else {
    st.port = st.server.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (st.port < 0) return -1;
  st.started = true;
  // The socket already listens: clients may connect before the accept loop runs.
  st.thread = std::thread([&st] {
    st.server.listen_after_bind();
    st.listenReturned = true;
  });
  return st.port;
}

void DevServer::stop() {
  auto& st = *_state;
  if (!st.started) return;
  {
    std::lock_guard lock(st.mutex);
    st.stopping = true;
  }
  st.wake.notify_all();
  // Wait for the accept loop to be running, else stop() cannot reach it.
  while (!st.server.is_running() && !st.listenReturned) std::this_thread::yield();
  st.server.stop();
  shutdownConnections(st.port, -1);  // idle keep-alive connections end now
  if (st.thread.joinable()) st.thread.join();
  st.started = false;
}

int DevServer::port() const { return _state->port; }

std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_state->port); }

void DevServer::script(const std::string& method, const std::string& path, Reply reply, int times) {
  script(method, path, Handler([reply](const RecordedRequest&) { return reply; }), times);
}

void DevServer::script(const std::string& method, const std::string& path, Handler handler, int times) {
  std::lock_guard lock(_state->mutex);
  _state->scripts.push_back({method, path, std::move(handler), std::max(times, 0)});
}

void DevServer::clearScripts() {
  std::lock_guard lock(_state->mutex);
  _state->scripts.clear();
}

Reply DevServer::modelReply(const RecordedRequest& request) {
  RecordedRequest routed = request;
  routed.params.clear();
  const RouteTable::Route* route = _state->routes.find(routed.method, routed.path, routed.params);
  if (!route) return messageReply(404, "Not found: " + routed.method + " " + routed.path);
  std::lock_guard lock(_state->modelMutex);
  return route->handler(routed);
}

void DevServer::setPace(std::size_t bytesPerSecond) {
  std::lock_guard lock(_state->mutex);
  _state->pace = bytesPerSecond;
}

void DevServer::releaseStalls() {
  {
    std::lock_guard lock(_state->mutex);
    ++_state->releases;
    _state->held = 0;
  }
  _state->wake.notify_all();
}

std::size_t DevServer::heldReplies() const {
  std::lock_guard lock(_state->mutex);
  return _state->held;
}

std::vector<RecordedRequest> DevServer::requests() const {
  std::lock_guard lock(_state->mutex);
  return _state->log;
}

std::optional<RecordedRequest> DevServer::lastRequest(const std::string& path) const {
  std::lock_guard lock(_state->mutex);
  for (auto it = _state->log.rbegin(); it != _state->log.rend(); ++it)
    if (it->path == path) return *it;
  return std::nullopt;
}

void DevServer::clearRequests() {
  std::lock_guard lock(_state->mutex);
  _state->log.clear();
}

DemoModel& DevServer::model() { return _state->model; }

std::mutex& DevServer::modelMutex() { return _state->modelMutex; }

}  // namespace ovk::dev
