/*
 * Adds teachers and students to a model, from a few fixed teachers to a school of thousands with
 * names made from two lists. The people go into the model's rolls through add, which keeps the
 * index of unique keys in step. model.nextId holds the last id given out, so code that adds
 * generated people moves it along.
 */
#include "model/people_demo.h"

#include "demo_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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
  // tolower needs a value in the range of unsigned char; a negative plain char would be undefined.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

void addPeopleDemo(DemoModel& model) {
  model.teachers.add({4, 1, "Joseph", "Kamau", "0711000004", "joseph@sunrise.test", "teacher123", true});
  model.teachers.add({5, 1, "Wanjiku", "Njoroge", "0711000005", "wanjiku@sunrise.test", "teacher123", true});
  model.teachers.add({6, 1, "Hassan", "Omar", "0711000006", "hassan@sunrise.test", "teacher123", false});
}

// The last name moves on after all 18 first names have been used, which gives 288 different pairs
// before they repeat. For i = 20 that is Wanjiru Wekesa, "GEN-00021", inactive because 20 % 7 is
// 6. A count of zero or less gives an empty list.
std::vector<DemoSchoolStudent> generatedStudents(int schoolId, int firstId, int count) {
  std::vector<DemoSchoolStudent> out;
  out.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "GEN-%05d", i + 1);
    // The pairs of names vary, so the list's columns meet short and long ones.
    out.push_back({firstId + i, schoolId, kFirstNames[i % std::size(kFirstNames)],
                   kLastNames[(i / std::size(kFirstNames)) % std::size(kLastNames)], number, "student123",
                   i % 7 != 6});
  }
  return out;
}

void holdStudents(DemoModel& model, int schoolId, std::vector<DemoSchoolStudent> students) {
  // Goes first, so the old students' admission numbers are released before the new ones are
  // counted.
  model.schoolStudents.eraseIf([schoolId](const DemoSchoolStudent& s) { return s.schoolId == schoolId; });
  for (auto& s : students) {
    // Only ever raised, so ids given to other records are not handed out again.
    model.nextId = std::max(model.nextId, s.id);
    model.schoolStudents.add(std::move(s));
  }
}

void addLargeSchool(DemoModel& model, int students, int teachers) {
  constexpr int kSchool = 1;
  // The list is built once before the loop, so moving nextId inside it does not shift the ids.
  for (auto& s : generatedStudents(kSchool, model.nextId + 1, students)) {
    model.nextId = s.id;
    model.schoolStudents.add(std::move(s));
  }
  const auto first = [](int n) {
    return std::string(kFirstNames[static_cast<std::size_t>(n) % std::size(kFirstNames)]);
  };
  const auto last = [](int n) {
    return std::string(kLastNames[static_cast<std::size_t>(n) % std::size(kLastNames)]);
  };
  for (int i = 1; i <= teachers; ++i) {
    const std::string phone = std::to_string(722000000 + i);
    // The pairs of names repeat after 144 teachers, so numbers 1 and 145 are both Josephine Mutua.
    // The number i in the e-mail keeps that key unique.
    model.teachers.add({++model.nextId, kSchool, first(i + 3), last(i + 5), "0" + phone,
                        lower(first(i + 3)) + "." + lower(last(i + 5)) + std::to_string(i) + "@sunrise.test",
                        "teacher123", i % 5 != 0});
  }
}

}  // namespace ovk::dev
