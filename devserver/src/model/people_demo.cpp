#include "model/people_demo.h"

#include "demo_model.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace ovk::dev {

namespace {

// Names as a roll holds them: short and long, so a list's columns meet both.
const char* const kFirstNames[] = {"Akinyi",    "Christopher", "Wanjiru", "Ian",       "Josephine", "Omondi",
                                   "Nyokabi",   "Emmanuel",    "Faith",   "Kiprotich", "Mwanaisha", "Brian",
                                   "Chepkemoi", "Abdirahman",  "Atieno",  "Gabriel",   "Nasimiyu",  "Zawadi"};
const char* const kLastNames[] = {"Otieno",   "Wekesa",    "Mwangi", "Kiplagat", "Ochieng", "Njoroge",
                                  "Mutua",    "Abdullahi", "Chebet", "Wambui",   "Onyango", "Kariuki",
                                  "Nyamweya", "Lukorito",  "Kamau",  "Hassan"};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

void addPeopleDemo(DemoModel& model) {
  model.teachers.push_back(
      {4, 1, "Joseph", "Kamau", "0711000004", "joseph@sunrise.test", "teacher123", true});
  model.teachers.push_back(
      {5, 1, "Wanjiku", "Njoroge", "0711000005", "wanjiku@sunrise.test", "teacher123", true});
  model.teachers.push_back(
      {6, 1, "Hassan", "Omar", "0711000006", "hassan@sunrise.test", "teacher123", false});
}

void addLargeSchool(DemoModel& model, int students, int teachers) {
  constexpr int kSchool = 1;
  // Lists of different lengths: the pairs of names vary.
  const auto first = [](int n) {
    return std::string(kFirstNames[static_cast<std::size_t>(n) % std::size(kFirstNames)]);
  };
  const auto last = [](int n) {
    return std::string(kLastNames[static_cast<std::size_t>(n) % std::size(kLastNames)]);
  };
  model.schoolStudents.reserve(model.schoolStudents.size() + static_cast<std::size_t>(std::max(0, students)));
  for (int i = 1; i <= students; ++i) {
    model.schoolStudents.push_back({++model.nextId, kSchool, first(i), last(i),
                                    "ADM-" + std::to_string(20000 + i), "student123", i % 5 != 0});
  }
  for (int i = 1; i <= teachers; ++i) {
    const std::string phone = std::to_string(722000000 + i);
    model.teachers.push_back(
        {++model.nextId, kSchool, first(i + 3), last(i + 5), "0" + phone,
         lower(first(i + 3)) + "." + lower(last(i + 5)) + std::to_string(i) + "@sunrise.test", "teacher123",
         i % 5 != 0});
  }
}

}  // namespace ovk::dev
