/*
 * Fills a model with the demo run's data sets and, as a separate step, stretches some of its
 * names. The topic and lesson that useLongTextDemo picks by id come from the curriculum, so the
 * data has to be added first; an id that is not there is passed over.
 */
#include "model/demo_run.h"

#include "demo_model.h"
#include "model/curriculum_demo.h"
#include "model/learner_history_demo.h"
#include "model/read_along_demo.h"
#include "model/secondary_catalogue.h"
#include "routes/signed_media.h"

#include <iterator>

namespace ovk::dev {

void addDemoRunData(DemoModel& model) {
  addOfflineDemo(model);
  model.downloadDemo = true;
  addCurriculumDemo(model);
  addReadAlongDemo(model);
  usePaymentDemoPace(model);
  // Goes after the curriculum, because it renumbers and redates the progress rows already held to
  // keep them the newest.
  addLearnerHistoryDemo(model);
}

// Adds words in turn until the text is long enough, then cuts it to exactly `length`, which must
// be at least 1 for back() to have a character. A space left at the end becomes 'x': "Amani" gives
// "Amanix" at 6 and "Amani Wa" at 8.
std::string longText(const std::string& start, std::size_t length) {
  static const char* const kWords[] = {"Wanjiku", "Kilimanjaro", "Nyambura", "Mombasa", "Ochieng", "Kisumu"};
  std::string out = start;
  for (std::size_t i = 0; out.size() < length; ++i) {
    if (!out.empty()) out += ' ';
    out += kWords[i % std::size(kWords)];
  }
  out.resize(length);
  if (out.back() == ' ') out.back() = 'x';
  return out;
}

void useLongTextDemo(DemoModel& model) {
  constexpr std::size_t kLength = 60;
  for (auto& profile : model.profiles)
    if (profile.id == "p-1") profile.name = longText("Amani", kLength);
  for (auto& topic : model.topics)
    if (topic.id == 211) topic.name = longText("Decimals", kLength);
  for (auto& lesson : model.lessons)
    if (lesson.id == 2111) lesson.name = longText("Tenths and hundredths", kLength);
  for (auto& school : model.schools)
    if (school.id == 1) school.name = longText("Sunrise Academy", kLength);
  for (auto& user : model.users) {
    if (user.id == 1 || user.id == 3) {
      user.firstName = longText(user.firstName, kLength);
      user.lastName = longText(user.lastName, kLength);
    }
  }
  const auto first = [](const auto&) { return true; };
  const auto longNames = [](auto& person) {
    person.firstName = longText(person.firstName, kLength);
    person.lastName = longText(person.lastName, kLength);
  };
  // Names are no part of a roll's unique key, so its index does not change here.
  model.schoolStudents.editFirst(first, longNames);
  model.teachers.editFirst(first, longNames);
}

}  // namespace ovk::dev
