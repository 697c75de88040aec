#pragma once

namespace ovk::dev {

class DemoModel;

// Three more teachers of the demo school, so the teachers' list shows a
// realistic page (six in all, one of them inactive).
void addPeopleDemo(DemoModel& model);

// A school of a real school's size: this many students and teachers more in
// the demo school (667 and 14 pages of fifteen), with names of the lengths a
// roll holds, admission numbers, phones and e-mails that never repeat, and
// every fifth of them inactive. Built in milliseconds.
inline constexpr int kLargeSchoolStudents = 10000;
inline constexpr int kLargeSchoolTeachers = 200;
void addLargeSchool(DemoModel& model, int students = kLargeSchoolStudents,
                    int teachers = kLargeSchoolTeachers);

}  // namespace ovk::dev
