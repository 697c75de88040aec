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

void addDemoVideo(DemoModel& model) {
  const auto path = demoVideoPath();
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.bad() && !bytes.empty()) model.media[kDemoVideoFile] = {"video/mp4", std::move(bytes)};
}

}  // namespace ovk::dev
