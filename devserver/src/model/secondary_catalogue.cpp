/*
 * Fills the model with a second education track: certifications, programmes, levels and, below
 * each level, units, topics and lessons. Rows point to their parents by number, so the running
 * counters and the fixed ids have to stay free of clashes with other rows in the model. One
 * vocational programme is built first, then Form 1 to Form 4 from a shared subject list, each form
 * with its own schedules. A separate function slows the payment decision.
 */
#include "model/secondary_catalogue.h"

#include "demo_model.h"

#include <string>
#include <vector>

namespace ovk::dev {

namespace {

struct DemoSubject {
  const char* unit;
  std::vector<const char*> topics;
};

}  // namespace

void addSecondaryCatalogue(DemoModel& model) {
  constexpr int kTrack = 2;
  constexpr int kCertification = 2;
  model.learning.educationTracks.push_back({kTrack, "844", "8-4-4 System"});
  model.learning.certifications.push_back({kCertification, kTrack, "SECONDARY_844", "KCSE Secondary"});
  model.learning.certifications.push_back({3, kTrack, "TVET", "Technical and Vocational"});

  const std::vector<DemoSubject> subjects{
      {"Mathematics", {"Algebraic expressions", "Linear equations", "Geometry and angles"}},
      {"English", {"Comprehension", "Composition writing", "Oral skills"}},
      {"Kiswahili", {"Sarufi", "Fasihi simulizi"}},
      {"Biology", {"Cell structure", "Nutrition in plants", "Transport in animals"}},
      {"Chemistry", {"Acids, bases and indicators", "The mole"}},
      {"Physics", {"Measurement", "Forces and pressure"}},
      {"History and Government", {"Early man", "Trade in East Africa"}},
      {"Geography", {"Weather and climate", "Map work"}},
      {"Computer Studies", {"Computer systems", "Word processing with a very long topic title"}},
  };
  // Last id given out, raised before use, so the first unit is 1001. The counters run on across
  // levels: the vocational level takes units 1001 to 1003 and Form 1 begins at 1004.
  int unitId = 1000;
  int topicId = 2000;
  int lessonId = 3000;
  // Units of a level, with their topics: notes for every topic, audio for
  // some, so the media columns differ.
  const auto addUnits = [&](int levelId, const std::vector<DemoSubject>& list) {
    for (std::size_t s = 0; s < list.size(); ++s) {
      model.units.push_back({++unitId, levelId, list[s].unit});
      for (std::size_t t = 0; t < list[s].topics.size(); ++t) {
        // unitId still holds the unit pushed just above, which makes it this topic's parent.
        model.topics.push_back({++topicId, unitId, list[s].topics[t]});
        model.lessons.push_back({++lessonId, topicId, "Notes", "pdf", "notes-1.pdf", ""});
        // Alternates like a chessboard: in the first unit topics 0 and 2 get audio, in the second
        // topic 1 does.
        if ((s + t) % 2 == 0)
          model.lessons.push_back({++lessonId, topicId, "Listen", "audio", "lesson-1.wav", "notes-2.pdf"});
      }
    }
  };

  // A programme of the plain list: one level behind it holds its units.
  model.levels.push_back({21, "ICT-1", "ICT Year 1"});
  // Belongs to certification 3, the vocational one, and lists level 21, whose units are added
  // next.
  model.learning.programs.push_back({20, 3, "TVET-ICT", "Certificate in ICT", {21}});
  addUnits(21, {{"Computer Applications", {"Spreadsheets", "Presentations"}},
                {"Networking Basics", {"Cables and devices", "IP addressing"}},
                {"Programming Fundamentals", {"Variables and types", "Loops"}}});

  for (int form = 1; form <= 4; ++form) {
    // Level and programme share the numbers 11 to 14, which stay clear of level 21 and programme
    // 20.
    const int levelId = 10 + form;
    const int programId = 10 + form;
    // The school plans build the same codes to attach their schedules, so the spelling must agree
    // in both places.
    const std::string code = "FORM-" + std::to_string(form);
    model.levels.push_back({levelId, "F" + std::to_string(form), "Form " + std::to_string(form)});
    model.learning.programs.push_back(
        {programId, kCertification, code, "Secondary Form " + std::to_string(form), {levelId}});
    addUnits(levelId, subjects);
    // Each form has prices of its own.
    const double base = 1000.0 + 200.0 * form;
    const std::string prefix = "ps-f" + std::to_string(form);
    // Form 1 has base 1200, so 300 a week and 4200 a term. The unset range keeps these from
    // counting as group plans in recordSchoolPayment.
    model.paymentSchedules.push_back(
        {prefix + "-w", "weekly", "week", 1, base / 4, std::nullopt, std::nullopt});
    model.paymentSchedules.push_back(
        {prefix + "-m", "monthly", "month", 1, base, std::nullopt, std::nullopt});
    model.paymentSchedules.push_back(
        {prefix + "-t", "termly", "month", 4, base * 3.5, std::nullopt, std::nullopt});
    model.schedulePrograms[prefix + "-w"] = {code};
    model.schedulePrograms[prefix + "-m"] = {code};
    model.schedulePrograms[prefix + "-t"] = {code};
  }
}

// Changes a single model-wide rule and adds no rows, so it does not depend on the catalogue being
// there.
void usePaymentDemoPace(DemoModel& model) { model.paymentRules.pollsUntilDecided = 4; }

}  // namespace ovk::dev
