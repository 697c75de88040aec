#pragma once

#include "model/billing.h"

#include <vector>

namespace ovk::dev {

class DemoModel;

// Three more teachers of the demo school, so the teachers' list shows a
// realistic page (six in all, one of them inactive).
void addPeopleDemo(DemoModel& model);

// `count` students of the school `schoolId` with the ids from `firstId` on:
// varied names, admission numbers "GEN-00001" on, every seventh inactive.
std::vector<DemoSchoolStudent> generatedStudents(int schoolId, int firstId, int count);

// The students of the school `schoolId` replaced by `students` (a school of
// any size); records created later get ids after theirs.
void holdStudents(DemoModel& model, int schoolId, std::vector<DemoSchoolStudent> students);

// A school of a real school's size: this many students and teachers more in
// the demo school (667 and 14 pages of fifteen), with names of the lengths a
// roll holds, admission numbers, phones and e-mails that never repeat, and
// every fifth teacher and seventh student inactive. Built in milliseconds.
inline constexpr int kLargeSchoolStudents = 10000;
inline constexpr int kLargeSchoolTeachers = 200;
void addLargeSchool(DemoModel& model, int students = kLargeSchoolStudents,
                    int teachers = kLargeSchoolTeachers);

}  // namespace ovk::dev
