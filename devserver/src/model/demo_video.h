#pragma once

#include <optional>
#include <string>

namespace ovk::dev {

class DemoModel;

// The demo lesson video: a 20-second test pattern with a tone (H.264/AAC
// MP4, 640x360) that the build makes with ffmpeg. Served as
// "/media/<kDemoVideoFile>" and under a signed address like the other media.
inline constexpr char kDemoVideoFile[] = "demo-lesson.mp4";

// Where the build wrote the video; nothing when it was built without ffmpeg
// or the file is gone.
std::optional<std::string> demoVideoPath();

// The video's bytes, read from that file on the first call and kept for the
// process (every demo that serves it shares them); empty without the file.
const std::string& demoVideoBytes();

// Adds the video to the model's media when the build made it.
void addDemoVideo(DemoModel& model);

}  // namespace ovk::dev
