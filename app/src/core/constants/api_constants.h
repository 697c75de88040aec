#pragma once

#include <QString>

namespace ovk {

// Where the back end is: an origin without a trailing slash, taken from the
// settings once, on first use.
class ApiConstants {
 public:
  static QString baseUrl();

  // Test seam: points every later request at another origin (a devserver).
  static void setBaseUrlForTests(const QString& url);
};

}  // namespace ovk
