#pragma once

#include <vorn/vorn_error.h>

#include <string>

namespace vorn {

// A data file whose frames pass their checksums but cannot be decoded (an
// unknown type byte, malformed text, an impossible payload). Unlike damaged
// bytes these are not stepped past: the open fails with this error unless it
// was asked to set such records aside (UndecodableRecords::SetAside). The
// message is the decoder's own.
class UndecodableBoxError : public VornError {
 public:
  UndecodableBoxError(std::string path, std::string message)
      : VornError(std::move(message)), _path(std::move(path)) {}
  const std::string& path() const noexcept { return _path; }

 private:
  std::string _path;
};

// A failed append could not be undone in the file; the box takes no more
// writes until it is opened again.
inline constexpr const char* kBoxFileUnusable =
    "The box file could not be restored after a failed write. Reopen the box.";

inline constexpr const char* kBoxClosed = "Box has already been closed.";

}  // namespace vorn
