#pragma once

// The reply of an admin people list holding `count` people on one page, as a
// server that ignores the page size sends it.
#include <algorithm>
#include <string>

namespace ovk::bench {

inline std::string peopleBody(int count, bool students) {
  std::string body = R"({"data":[)";
  for (int i = 1; i <= count; ++i) {
    if (i > 1) body += ',';
    const std::string n = std::to_string(i);
    const std::string user = R"("user":{"id":)" + std::to_string(100000 + i) + R"(,"first_name":"Learner)" +
                             n + R"(","last_name":"Mwangi","email":"person)" + n +
                             R"(@school.test","phone_no":"07)" +
                             std::string(8 - std::min<std::size_t>(8, n.size()), '0') + n + R"(","role":")" +
                             (students ? "student" : "teacher") + "\"}";
    body += R"({"id":)" + n + (students ? R"(,"no":"ADM-)" + n + '"' : std::string()) + R"(,"status":)" +
            (i % 3 ? "true" : "false") + ',' + user + '}';
  }
  body += R"(],"meta":{"current_page":1,"from":1,"last_page":1,"per_page":15,"to":)" + std::to_string(count) +
          R"(,"total":)" + std::to_string(count) + "}}";
  return body;
}

}  // namespace ovk::bench
