// Decodes a whole box file. The input is split into frame bodies (a length
// byte, then that many bytes), each wrapped in a valid length and CRC so the
// decoder sees them; whatever follows the last whole body is appended raw as a
// damaged tail. Loaded frames must re-encode to bytes that load the same way.

#include "binary/frame_helper.h"
#include "fuzz_support.h"

#include <vorn/crc32.h>
#include <vorn/keystore.h>
#include <vorn/vorn_error.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> buildFile(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file;
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t n = data[pos];
    if (size - pos - 1 < n) break;
    std::size_t start = file.size();
    appendLe32(file, static_cast<std::uint32_t>(n + 8));
    file.insert(file.end(), data + pos + 1, data + pos + 1 + n);
    appendLe32(file, vorn::Crc32::compute(std::span(file.data() + start, n + 4)));
    pos += 1 + n;
  }
  file.insert(file.end(), data + pos, data + size);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorn;
  std::vector<std::uint8_t> file = buildFile(data, size);
  Keystore keystore;
  std::int64_t recovery;
  try {
    recovery = FrameHelper::framesFromBytes(file, keystore, &fuzz::registry());
  } catch (const VornError&) {
    return 0;
  }
  if (recovery < -1 || recovery >= static_cast<std::int64_t>(file.size())) std::abort();

  // Re-encode the live frames and load them again: same keys, same values.
  BinaryWriter writer(&fuzz::registry());
  for (const auto& frame : keystore.frames()) writer.writeFrame(*frame);
  auto bytes = writer.toBytes();
  Keystore reloaded;
  if (FrameHelper::framesFromBytes(bytes, reloaded, &fuzz::registry()) != -1) std::abort();
  if (reloaded.getKeys() != keystore.getKeys()) std::abort();
  for (const auto& frame : keystore.frames()) fuzz::checkRoundTrip(frame->value);
  return 0;
}
