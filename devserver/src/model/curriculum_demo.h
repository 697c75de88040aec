#pragma once

#include "model/demo_video.h"  // kDemoVideoFile, the demo video the VIDEO lessons play

namespace ovk::dev {

class DemoModel;

// The demo run's curriculum (tests that show it add it themselves): a second
// level, three units per level with three or four topics each, every topic
// with its "NOTES" (one as audio) and "SYLLABUS" documents, lessons carrying
// every media type, and Amani's progress through them, whose last report is
// her last activity.
void addCurriculumDemo(DemoModel& model);

// The lesson Amani worked on last, and its topic, unit and level.
inline constexpr int kDemoLastLessonId = 2111;
inline constexpr int kDemoLastTopicId = 211;

}  // namespace ovk::dev
