// The offline-download demo of the demo run: real audio files of a few MB,
// a topic that no disk can hold and a medium without an announced size.
#include "demo_model.h"
#include "routes/signed_media.h"

namespace ovk::dev {

void addOfflineDemo(DemoModel& model) {
  constexpr int kUnit = 2;
  model.topics.push_back({901, kUnit, "Sound and waves"});
  model.topics.push_back({902, kUnit, "Ocean survey (very large)"});
  model.topics.push_back({903, kUnit, "Night sounds"});
  const char* names[] = {"Pitch", "Loudness", "Echoes", "Resonance", "Frequency"};
  for (int i = 0; i < 5; ++i) {
    const std::string file = "offline-" + std::to_string(i + 1) + ".wav";
    // One minute of a tone: about 2.6 MB each.
    model.media[file] = {"audio/wav", makeWavTone(60.0, 22050, 220.0 + 110.0 * i)};
    model.lessons.push_back({9010 + i, 901, names[i], "audio", file, ""});
  }
  model.media["ocean.wav"] = {"audio/wav", makeWavTone(2.0, 8000, 330.0)};
  model.announcedSizes["ocean.wav"] = 1LL << 60;
  model.lessons.push_back({9020, 902, "The whole ocean", "audio", "ocean.wav", ""});
  model.media["night.wav"] = {"audio/wav", makeWavTone(10.0, 8000, 520.0)};
  model.announcedSizes["night.wav"] = -1;
  model.lessons.push_back({9030, 903, "Crickets", "audio", "night.wav", ""});
}

}  // namespace ovk::dev
