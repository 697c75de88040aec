/*
 * Checks the wording of the student and teacher pages against full expected texts. Each row pairs
 * a PeopleSide with its texts in a fixed order, and the test reads the same members in that order
 * and compares the two as one string.
 */
#include "ui/admin/people/people_side.h"

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

// The texts are composed around each side's noun: every one of them, word for word.
TEST(PeopleSideTest, EachSideWordsItsPagesExactly) {
  struct Row {
    PeopleSide side;
    // title, add, single, multiple, table, form, added, question, deleted, route, two partial counts
    QStringList texts;
  };
  // The two sides are not mirror images: the add label is the plural "Add Students" for one and
  // the singular "Add Teacher" for the other. In the partial counts the verb follows the first
  // number and the noun stays plural, as in "1 of 7 students was added".
  const Row rows[] = {
      {PeopleSide::forStudents(),
       {QStringLiteral("Students"), QStringLiteral("Add Students"), QStringLiteral("Add Student"),
        QStringLiteral("Add Multiple Students"), QStringLiteral("Add Multiple Students"),
        QStringLiteral("Add Student"), QStringLiteral("New Student added successfully."),
        QStringLiteral("Are you sure you want to delete this student from the system?"),
        QStringLiteral("The student was successfully deleted."), QStringLiteral("addStudents"),
        QStringLiteral("1 of 7 students was added"), QStringLiteral("33 of 300 students were added")}},
      {PeopleSide::forTeachers(),
       {QStringLiteral("Teachers"), QStringLiteral("Add Teacher"), QStringLiteral("Add Teacher"),
        QStringLiteral("Add Multiple Teachers"), QStringLiteral("Add Multiple Teachers"),
        QStringLiteral("Add Teacher"), QStringLiteral("New Teacher added successfully."),
        QStringLiteral("Are you sure you want to delete this teacher from the system?"),
        QStringLiteral("The teacher was successfully deleted."), QStringLiteral("addTeachers"),
        QStringLiteral("1 of 7 teachers was added"), QStringLiteral("33 of 300 teachers were added")}},
  };
  for (const Row& row : rows) {
    const PeopleSide& s = row.side;
    SCOPED_TRACE(s.noun.toStdString());
    // The order here must match the order of the expected lists, since texts are compared by
    // position.
    const QStringList texts{s.title,      s.addLabel,   s.singleLabel,   s.multipleLabel,
                            s.tableTitle, s.formTitle,  s.addedOne,      s.deleteContent,
                            s.deleted,    s.tableRoute, s.addedOf(1, 7), s.addedOf(33, 300)};
    // Joining with a bar makes a failure print both complete lists, and a missing or extra text
    // shows up too.
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), row.texts.join(QLatin1Char('|')).toStdString());
  }
}

}  // namespace
}  // namespace ovk::admin
