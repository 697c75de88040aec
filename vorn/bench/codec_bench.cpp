// Speed of the frame codec: CRC-32, encoding a batch of frames and decoding a
// whole file into a keystore.

#include "binary/frame_helper.h"

#include <vorn/binary_writer.h>
#include <vorn/crc32.h>
#include <vorn/keystore.h>
#include <vorn/record_adapter.h>
#include <vorn/type_registry.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vorn;

// Also the number of distinct keys in a batch, which the decoding benchmark relies on when it
// counts what was loaded.
constexpr int kFrames = 100'000;

struct Tracker : Record {
  std::optional<std::int64_t> userId;
  std::optional<std::string> name;
  std::optional<std::int64_t> id;
};

// Built once on first use and kept until the program ends, so the pointers handed to writers and
// the decoder stay valid, and registration costs nothing in later iterations.
const TypeRegistry& registry() {
  static const TypeRegistry instance = [] {
    TypeRegistry r;
    r.registerAdapter(std::make_shared<RecordAdapter<Tracker>>(
        9, std::vector{recordField(0, &Tracker::userId), recordField(1, &Tracker::name),
                       recordField(2, &Tracker::id)}));
    return r;
  }();
  return instance;
}

// Small frames as the application writes them: integer keys with short texts,
// or text keys with small records.
std::vector<FramePtr> makeFrames(bool records) {
  std::vector<FramePtr> frames;
  frames.reserve(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    if (records) {
      auto t = std::make_shared<Tracker>();
      // User ids repeat from 0 to 49, while the id and the key differ in each frame.
      t->userId = i % 50;
      t->name = "lesson";
      t->id = i;
      frames.push_back(Frame::put("topic-" + std::to_string(i), t));
    } else {
      frames.push_back(Frame::put(i, "value number " + std::to_string(i)));
    }
  }
  return frames;
}

std::vector<std::uint8_t> encodeAll(const std::vector<FramePtr>& frames) {
  BinaryWriter writer(&registry());
  for (const auto& f : frames) writer.writeFrame(*f);
  // Copies the bytes out, since the writer ends with this function.
  return {writer.toBytes().begin(), writer.toBytes().end()};
}

void BM_Crc32(benchmark::State& state) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
  // Fills the buffer with a repeatable pattern, cut to eight bits: index 2 gives 262, stored as 6.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131);
  for (auto _ : state) benchmark::DoNotOptimize(Crc32::compute(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_EncodeFrames(benchmark::State& state) {
  auto frames = makeFrames(state.range(0) != 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new writer for each pass, so the time includes growing its buffer from empty.
    BinaryWriter writer(&registry());
    for (const auto& f : frames) writer.writeFrame(*f);
    // The frames do not change between passes, so the last size stands for each of them when the
    // total is worked out below.
    bytes = writer.size();
    benchmark::DoNotOptimize(writer.toBytes().data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(state.range(0) ? "records" : "texts");
}
BENCHMARK(BM_EncodeFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeFileIntoKeystore(benchmark::State& state) {
  auto file = encodeAll(makeFrames(state.range(0) != 0));
  for (auto _ : state) {
    // Each pass loads into an empty keystore; reusing one would measure replacing existing keys
    // instead.
    auto keystore = std::make_unique<Keystore>();
    benchmark::DoNotOptimize(FrameHelper::framesFromBytes(file, *keystore, &registry()));
    // The keys are all different, so a complete load holds exactly kFrames entries. Any other
    // length means the timing is not that of a full load, and the run is reported as an error.
    if (keystore->length() != kFrames) state.SkipWithError("lost frames");
    state.PauseTiming();  // tearing the index down is not part of loading
    keystore.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.SetLabel(state.range(0) ? "records" : "texts");
}
// Argument 0 measures integer keys with texts, 1 text keys with records, as in the encoding
// benchmark.
BENCHMARK(BM_DecodeFileIntoKeystore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
