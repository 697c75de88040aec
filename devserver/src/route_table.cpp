/*
 * Finds the handler for a request by comparing method and path with the registered patterns in
 * turn. Pattern and path are cut at slashes and compared piece by piece, and pieces under a
 * ":name" are decoded into the parameters.
 */
#include "route_table.h"

#include <cctype>

namespace ovk::dev {

namespace {

// The pieces are views into the caller's text, which must outlive them. One leading slash is
// dropped but a trailing one counts: "/a/" gives "a" and "", so it does not match "/a".
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (true) {
    const auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Needs two characters after the percent sign: "%41" becomes 4 * 16 + 1 = 65, "A". A broken or
    // cut-off escape is copied unchanged.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsBlank && c == '+' ? ' ' : c);
  }
  return out;
}

bool matchPath(std::string_view pattern, std::string_view path, std::map<std::string, std::string>& params) {
  const auto want = segments(pattern);
  const auto have = segments(path);
  if (want.size() != have.size()) return false;
  // Collected apart so that a failed match leaves the caller's params untouched.
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (!want[i].empty() && want[i].front() == ':') {
      if (have[i].empty()) return false;
      // Decoding after the split keeps an encoded slash (%2F) inside its segment.
      found[std::string(want[i].substr(1))] = percentDecode(have[i]);
    } else if (want[i] != have[i]) {
      return false;
    }
  }
  params = std::move(found);
  return true;
}

void RouteTable::add(std::string method, std::string pattern, Handler handler) {
  _routes.push_back({std::move(method), std::move(pattern), std::move(handler)});
}

const RouteTable::Route* RouteTable::find(const std::string& method, const std::string& path,
                                          std::map<std::string, std::string>& params) const {
  // Registration order decides: a fixed path must be added before a ":name" pattern that would
  // also match it. The returned pointer goes stale when a later add makes the vector grow.
  for (const auto& route : _routes) {
    if (route.method == method && matchPath(route.pattern, path, params)) return &route;
  }
  return nullptr;
}

}  // namespace ovk::dev
