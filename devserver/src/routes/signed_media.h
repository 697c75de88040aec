#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ovk::dev {

class DemoModel;

// Adds the offline-download demo to the model (the demo run only): a topic
// of five audio files of a few MB, a topic larger than any disk and a
// medium whose size is not announced.
void addOfflineDemo(DemoModel& model);

// The signature of a media file's address valid until `expires` (seconds
// since the epoch).
std::string mediaSignature(const std::string& file, std::int64_t expires);
// "/signed-media/<file>?expires=...&sig=..." valid for `lifetime`.
std::string signedMediaPath(const std::string& file, std::chrono::seconds lifetime = std::chrono::hours(1));

}  // namespace ovk::dev
