#include "model/people_demo.h"

#include "demo_model.h"

namespace ovk::dev {

void addPeopleDemo(DemoModel& model) {
  model.teachers.push_back(
      {4, 1, "Joseph", "Kamau", "0711000004", "joseph@sunrise.test", "teacher123", true});
  model.teachers.push_back(
      {5, 1, "Wanjiku", "Njoroge", "0711000005", "wanjiku@sunrise.test", "teacher123", true});
  model.teachers.push_back(
      {6, 1, "Hassan", "Omar", "0711000006", "hassan@sunrise.test", "teacher123", false});
}

}  // namespace ovk::dev
