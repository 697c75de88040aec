#pragma once

#include <string>

namespace ovk::dev {

class DemoModel;

// Read-along lessons of the demo run: a topic of Grade 4 Mathematics whose
// three lessons play a narration beside PDF notes, beside a Word note, and
// with no notes at all.
void addReadAlongDemo(DemoModel& model);

inline constexpr int kReadAlongTopicId = 230;

// A small Word document (a stored zip of the three parts a reader needs)
// holding one paragraph per line.
std::string makeDocx(const std::string& text);

}  // namespace ovk::dev
