#pragma once

// Routes of the demo model: method + path pattern ("/api/topics/:id") to a
// handler. Route modules add theirs through register<Area>Routes().

#include "dev_server.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ovk::dev {

// Whether `path` (percent-encoded) matches `pattern`; fills `params` with the
// decoded ":name" segments. A ":name" segment never matches an empty one.
bool matchPath(std::string_view pattern, std::string_view path, std::map<std::string, std::string>& params);

std::string percentDecode(std::string_view text, bool plusIsBlank = false);

class RouteTable {
 public:
  struct Route {
    std::string method;
    std::string pattern;
    Handler handler;
  };

  void add(std::string method, std::string pattern, Handler handler);
  void get(std::string pattern, Handler handler) { add("GET", std::move(pattern), std::move(handler)); }
  void post(std::string pattern, Handler handler) { add("POST", std::move(pattern), std::move(handler)); }
  void patch(std::string pattern, Handler handler) { add("PATCH", std::move(pattern), std::move(handler)); }
  void put(std::string pattern, Handler handler) { add("PUT", std::move(pattern), std::move(handler)); }
  void del(std::string pattern, Handler handler) { add("DELETE", std::move(pattern), std::move(handler)); }

  // The first route that matches, or nullptr.
  const Route* find(const std::string& method, const std::string& path,
                    std::map<std::string, std::string>& params) const;

 private:
  std::vector<Route> _routes;
};

}  // namespace ovk::dev
