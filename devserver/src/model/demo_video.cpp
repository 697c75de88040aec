/*
 * Loads the demo video from a path fixed at build time and puts its bytes into a model's media. A
 * missing or unreadable file shows as empty bytes, and then no entry is added.
 */
#include "model/demo_video.h"

#include "demo_model.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ovk::dev {

std::optional<std::string> demoVideoPath() {
#ifdef OVK_DEMO_VIDEO_FILE
  std::error_code error;
  if (std::filesystem::is_regular_file(OVK_DEMO_VIDEO_FILE, error)) return std::string(OVK_DEMO_VIDEO_FILE);
#endif
  return std::nullopt;
}

const std::string& demoVideoBytes() {
  // Runs on the first call only; an empty result is kept too, so a file that appears later is not
  // picked up.
  static const std::string bytes = [] {
    const auto path = demoVideoPath();
    if (!path) return std::string();
    std::ifstream in(*path, std::ios::binary);
    std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() ? std::string() : read;
  }();
  return bytes;
}

void addDemoVideo(DemoModel& model) {
  if (!demoVideoBytes().empty()) model.media[kDemoVideoFile] = {"video/mp4", demoVideoBytes()};
}

}  // namespace ovk::dev
