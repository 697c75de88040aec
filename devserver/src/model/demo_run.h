#pragma once

// The data sets of the demo run, for the executable and for tests that look
// at the screens as the demo shows them.

#include <string>

namespace ovk::dev {

class DemoModel;

// Everything the demo run serves on top of the base model: the offline and
// download demos, the curriculum, the read-along lesson, the payment pace and
// the learner's history.
void addDemoRunData(DemoModel& model);

// Names of the longest length the screens must hold (60 characters) for one
// learner profile, topic, lesson, school and person of the demo data: Amani's
// profile, the topic "Decimals" and its first lesson, the demo school, the
// demo learner's and administrator's names and the first student and teacher
// of the school.
void useLongTextDemo(DemoModel& model);

// A text of `length` characters made of words, for long names and messages.
std::string longText(const std::string& start, std::size_t length);

}  // namespace ovk::dev
