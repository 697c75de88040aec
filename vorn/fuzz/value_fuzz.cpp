// Decodes one typed value from the input; whatever decodes must survive an
// encode/decode round trip unchanged.

#include "fuzz_support.h"

#include <vorn/vorn_error.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorn;
  Value value;
  try {
    BinaryReader reader({data, size}, &fuzz::registry());
    value = reader.read();
  } catch (const VornError&) {
    return 0;  // damage is reported, never crashes
  }
  fuzz::checkRoundTrip(value);
  return 0;
}
