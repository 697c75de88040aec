#include "core/student/flows/student_home_flow.h"

#include "support/answers.h"
#include "support/curriculum_fixture.h"

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

using HomeFlow = test::CurriculumTest;

QString names(const std::vector<ProgramLevel>& levels) {
  QStringList out;
  for (const auto& l : levels) out << l.name;
  return out.join(u',');
}

// The levels asked before a reload answer after the reload's own and are
// dropped; the last activity is not asked again.
TEST_F(HomeFlow, LevelsAskedBeforeAReloadAreDroppedAndTheLastActivityIsAskedOnce) {
  server.script("GET", "/api/lookups/program-levels",
                test::heldAnswer(R"({"program_levels":[{"id":9,"name":"Old"}]})"), 1);
  const test::AnswersTakenIn answers(server);
  StudentHomeFlow flow(amani());
  flow.start();
  EXPECT_TRUE(flow.levelsLoading());
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1 && flow.lastActivity().has_value(); }));
  EXPECT_EQ(flow.lastActivity()->lessonId, QStringLiteral("2111"));
  flow.reload();
  ASSERT_TRUE(test::spinUntil([&] { return !flow.levelsLoading(); }));
  EXPECT_EQ(names(flow.levels()), QStringLiteral("Grade 4,Grade 5"));
  server.releaseStalls();  // the earlier answer comes last
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(names(flow.levels()), QStringLiteral("Grade 4,Grade 5"));
  EXPECT_FALSE(flow.levelsLoading());
  EXPECT_EQ(requestsTo("/api/lookups/program-levels"), 2u);
  EXPECT_EQ(requestsTo("/api/progress/profiles/p-1/last"), 1u);
}

}  // namespace
}  // namespace ovk::student
