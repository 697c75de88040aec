// Decodes a whole box file. The input starts with three bytes that may damage
// one frame: which frame (0: none), which of its bytes, and what to change it
// by. The rest is split into frame bodies (a length byte, then that many
// bytes), each wrapped in a valid length and CRC so the decoder sees them;
// whatever follows the last whole body is appended raw as a damaged tail.
//
// Loaded frames must re-encode to bytes that load the same way. A damaged
// frame is stepped past: the load gives what the file without it gives, unless
// a frame that passes its checks starts inside its bytes (then the checksum
// decides, as it must). The box store's own open of the file, which reads it
// in pieces, must give the same keys and leave a file of just the same
// records, which opens again without a word.

#include "backend/console.h"
#include "binary/frame_helper.h"
#include "fuzz_support.h"

#include <vorn/crc32.h>
#include <vorn/executor.h>
#include <vorn/keystore.h>
#include <vorn/vorn_error.h>
#include <vorn/vorn_impl.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorn;
using Bytes = std::vector<std::uint8_t>;

void appendLe32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Built {
  Bytes file;
  std::vector<ByteRange> frames;
};

Built buildFile(const std::uint8_t* data, std::size_t size) {
  Built built;
  Bytes& file = built.file;
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t n = data[pos];
    if (size - pos - 1 < n) break;
    std::size_t start = file.size();
    appendLe32(file, static_cast<std::uint32_t>(n + 8));
    file.insert(file.end(), data + pos + 1, data + pos + 1 + n);
    appendLe32(file, vorn::Crc32::compute(std::span(file.data() + start, n + 4)));
    built.frames.push_back({start, file.size()});
    pos += 1 + n;
  }
  file.insert(file.end(), data + pos, data + size);
  return built;
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "file_fuzz: %s\n", why);
  std::abort();
}

// Every key with its value's encoding, in key order.
std::vector<std::pair<Key, Bytes>> contentsOf(const Keystore& keystore) {
  std::vector<std::pair<Key, Bytes>> contents;
  for (const auto& frame : keystore.frames()) contents.emplace_back(frame->key, fuzz::encode(frame->value));
  return contents;
}

// The records framesFromBytes loads, or none when it fails.
std::optional<std::vector<std::pair<Key, Bytes>>> load(const Bytes& file) {
  Keystore keystore;
  try {
    FrameHelper::framesFromBytes(file, keystore, &fuzz::registry());
  } catch (const VornError&) {
    return std::nullopt;
  }
  return contentsOf(keystore);
}

// The keys the store's open of the box file in folder gives, or none when it
// fails; the console lines it printed go to `lines`. (Values are compared in
// the file the open leaves: a list of objects read from the box resolves
// against the store.)
std::optional<std::vector<Key>> openInStore(const std::string& folder, std::vector<std::string>& lines) {
  console::sink() = [&](const std::string& line) { lines.push_back(line); };
  auto executor = std::make_shared<ManualExecutor>();
  VornImpl store(executor);
  store.init(folder);
  fuzz::registerAdapters(store);
  auto opened = store.openBox<Value>("fuzz");
  executor->drain();
  console::sink() = {};
  if (!opened.isReady()) fail("an open never completed");
  if (opened.hasError()) {
    opened.ignore();
    return std::nullopt;
  }
  auto box = opened.get();
  std::vector<Key> keys = box.keys();
  auto closed = box.close();
  executor->drain();
  return keys;
}

void checkStoreOpen(const Bytes& file, const std::optional<std::vector<std::pair<Key, Bytes>>>& expected) {
  // Made once, and removed when the fuzzer exits.
  static const struct Folder {
    std::string path = [] {
      std::string pattern = (std::filesystem::temp_directory_path() / "vorn-file-fuzz-XXXXXX").string();
      return std::string(::mkdtemp(pattern.data()));
    }();
    ~Folder() { std::filesystem::remove_all(path); }
  } scratch;
  const std::string& folder = scratch.path;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/fuzz.vorn";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  std::optional<std::vector<Key>> keys;
  if (expected) {
    keys.emplace();
    for (const auto& [key, value] : *expected) keys->push_back(key);
  }
  std::vector<std::string> lines;
  if (openInStore(folder, lines) != keys) fail("the store's open differs from framesFromBytes");
  if (!expected) return;
  std::ifstream in(path, std::ios::binary);
  const Bytes after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Keystore keystore;
  if (FrameHelper::framesFromBytes(after, keystore, &fuzz::registry()) != -1) fail("the open left damage");
  if (contentsOf(keystore) != *expected) fail("the open left other records in the file");
  lines.clear();
  if (openInStore(folder, lines) != keys) fail("a second open differs from the first");
  if (!lines.empty()) fail("the first open left damage for the second");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Built built = buildFile(data + 3, size - 3);
  Bytes& file = built.file;
  // The file without its damaged frame, where stepping past it is plain: it
  // no longer passes its checks, no frame starts inside it, and one starts
  // right after it (or the file ends there).
  std::optional<Bytes> withoutDamage;
  if (data[0] != 0 && !built.frames.empty()) {
    const ByteRange hit = built.frames[(data[0] - 1u) % built.frames.size()];
    file[hit.from + data[1] % hit.size()] ^= static_cast<std::uint8_t>(data[2] | 1);
    bool plain = BinaryReader::goodFrameLength(file, hit.from) == 0 &&
                 (hit.to == file.size() || FrameHelper::startsFrame(file, hit.to));
    for (std::uint64_t at = hit.from + 1; plain && at < hit.to; ++at)
      plain = !FrameHelper::startsFrame(file, at);
    if (plain) {
      withoutDamage = file;
      withoutDamage->erase(withoutDamage->begin() + static_cast<std::ptrdiff_t>(hit.from),
                           withoutDamage->begin() + static_cast<std::ptrdiff_t>(hit.to));
    }
  }

  Keystore keystore;
  std::int64_t recovery = -1;
  std::optional<std::vector<std::pair<Key, Bytes>>> contents;
  try {
    recovery = FrameHelper::framesFromBytes(file, keystore, &fuzz::registry());
    contents = contentsOf(keystore);
  } catch (const VornError&) {
  }
  if (withoutDamage && load(*withoutDamage) != contents)
    fail("stepping past a damaged frame lost or added records");
  checkStoreOpen(file, contents);
  if (!contents) return 0;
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
