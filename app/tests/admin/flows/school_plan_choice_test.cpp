/*
 * Walks SchoolPlanChoice through its chain of picks, from track to certification to programme or
 * level to size and plan, against the test server. A pick starts a load, so the tests wait with
 * settle() before they read the next list. Prices are scripted where their content matters, and
 * the recorded price requests show which codes were sent or that nothing was asked.
 */
#include "core/admin/flows/school_plan_choice.h"

#include "support/admin_fixture.h"
#include "support/answers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

// Small (1-50, two plans), Medium (51-200), one without a label or bounds,
// and a second label on the Small range.
constexpr const char* kPrices = R"({"prices":[
  {"schedule_id":"g-s-1","duration":{"unit":"month","count":1},"group_range":{"label":"Small","min":1,"max":50},"price":12000,"currency":"KES"},
  {"schedule_id":"g-m-1","duration":{"unit":"month","count":1},"group_range":{"label":"Medium","min":51,"max":200},"price":40000,"currency":"KES"},
  {"schedule_id":"g-s-6","duration":{"unit":"month","count":6},"group_range":{"label":"Tiny","min":1,"max":50},"price":60000,"currency":"KES"},
  {"schedule_id":"g-any","duration":{"unit":"year","count":1},"group_range":{},"price":90000,"currency":"KES"}]})";

class SchoolPlanChoiceTest : public test::AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    signInAdmin();
  }
  // Looks at all five loading flags, because one pick can set off more than one load.
  static bool idle(const SchoolPlanChoice& c) {
    return !c.loadingTracks() && !c.loadingCertifications() && !c.loadingPrograms() && !c.loadingLevels() &&
           !c.loadingPrices();
  }
  // Relies on the pick having raised its flag before it returns; otherwise idle() would hold at
  // once and the wait would end early.
  static void settle(const SchoolPlanChoice& c) {
    ASSERT_TRUE(test::spinUntil([&] { return idle(c); }));
  }
  // Returns a reference into the list, so it is good only until that list is loaded again. It
  // throws on a missing name because a function with a return value cannot use ASSERT; gtest
  // reports the exception as a failure.
  template <typename T>
  static const T& named(const std::vector<T>& items, const QString& name) {
    for (const auto& item : items)
      if (item.name == name) return item;
    throw std::runtime_error("no item named " + name.toStdString());
  }
  // The order is fixed: the certifications to pick from arrive only after a track is chosen.
  void toCertification(SchoolPlanChoice& c, const QString& track, const QString& certification) {
    c.loadTracks();
    settle(c);
    c.selectTrack(named(c.tracks(), track));
    settle(c);
    c.selectCertification(named(c.certifications(), certification));
    settle(c);
  }
  // Filters on the exact path, so its size tells how often prices were asked for.
  std::vector<dev::RecordedRequest> priceRequests() const {
    std::vector<dev::RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.path == "/api/payment-schedules/prices") out.push_back(r);
    return out;
  }
};

TEST_F(SchoolPlanChoiceTest, EachPickClearsWhatLiesBelowItAndNextTakesTheChosenBucketsOption) {
  server.script("GET", "/api/payment-schedules/prices", Reply::json(200, kPrices));
  SchoolPlanChoice c;
  toCertification(c, QStringLiteral("Competency Based Curriculum"), QStringLiteral("Primary School"));
  EXPECT_FALSE(c.usesLevelPicker());
  c.selectProgram(named(c.programs(), QStringLiteral("Upper Primary")));
  settle(c);
  ASSERT_EQ(c.options().size(), 4u);

  // Four prices make three sizes. "g-s-1" and "g-s-6" share the range 1-50 and the first label
  // wins, so "Tiny" does not appear. The entry without bounds gets the key "0-0".
  std::vector<std::pair<QString, QString>> buckets;
  for (const auto& b : c.bucketEntries()) buckets.emplace_back(b.key, b.label);
  EXPECT_EQ(buckets, (std::vector<std::pair<QString, QString>>{
                         {QStringLiteral("1-50"), QStringLiteral("Small members")},
                         {QStringLiteral("51-200"), QStringLiteral("Medium members")},
                         {QStringLiteral("0-0"), QStringLiteral("Any size members")}}));

  c.selectBucket(QStringLiteral("1-50"));
  QStringList plans;
  for (const auto& o : c.plansForBucket()) plans << o.scheduleId;
  EXPECT_EQ(plans, (QStringList{QStringLiteral("g-s-1"), QStringLiteral("g-s-6")}));
  c.selectPlanId(QStringLiteral("g-s-6"));
  const auto next = c.onNext();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->first.scheduleId, QStringLiteral("g-s-6"));
  EXPECT_EQ(next->first.count, 6);
  EXPECT_EQ(next->second.programCode, c.program()->code);
  EXPECT_EQ(next->second.certificationCode, c.certification()->code);
  EXPECT_FALSE(next->second.levelId);

  // An id that is not a plan of the chosen size is never taken.
  c.selectBucket(QStringLiteral("51-200"));
  // Changing the size drops the plan picked for the old one.
  EXPECT_FALSE(c.canProceed());
  // "g-s-1" exists among the options but belongs to 1-50, not to the chosen 51-200.
  c.selectPlanId(QStringLiteral("g-s-1"));
  EXPECT_FALSE(c.onNext());

  c.selectTrack(named(c.tracks(), QStringLiteral("8-4-4 System")));
  // Read before settle(), so the clearing must happen within the pick itself and not when the new
  // list arrives.
  EXPECT_FALSE(c.certification());
  EXPECT_FALSE(c.program());
  EXPECT_TRUE(c.options().empty());
  EXPECT_FALSE(c.bucketKey());
  EXPECT_FALSE(c.planId());
  settle(c);
}

TEST_F(SchoolPlanChoiceTest, LevelsFixTheProgrammeAndAProgrammeWithoutOneOffersNothing) {
  SchoolPlanChoice c;
  toCertification(c, QStringLiteral("8-4-4 System"), QStringLiteral("KCSE Secondary"));
  ASSERT_TRUE(c.usesLevelPicker());
  ASSERT_FALSE(c.levels().empty());
  c.selectLevel(named(c.levels(), QStringLiteral("Form 2")));
  settle(c);
  ASSERT_TRUE(c.program());
  EXPECT_FALSE(c.options().empty());
  // Picking a level sets the programme and asks for prices once, not once for each of the two.
  ASSERT_EQ(priceRequests().size(), 1u);
  EXPECT_EQ(priceRequests().back().queryParam("program_code"), c.program()->code.toStdString());

  // Its programId matches no loaded programme, so the earlier programme and its prices must go
  // rather than stay on show for the wrong level.
  ProgramLevel orphan;
  orphan.id = QStringLiteral("999");
  orphan.code = QStringLiteral("FORM-9");
  orphan.name = QStringLiteral("Form 9");
  orphan.programId = QStringLiteral("999");
  c.selectLevel(orphan);
  EXPECT_FALSE(c.program());
  EXPECT_TRUE(c.options().empty());
  EXPECT_FALSE(c.canProceed());
  EXPECT_EQ(priceRequests().size(), 1u);
}

TEST_F(SchoolPlanChoiceTest, MissingCodesComeFromThePicksAndNoCodeAsksNothing) {
  SchoolPlanChoice c;
  toCertification(c, QStringLiteral("Competency Based Curriculum"), QStringLiteral("Primary School"));
  // Carries no certification or track code, so both must be filled in from the picks above it.
  ProgramOption bare;
  bare.id = QStringLiteral("77");
  bare.code = QStringLiteral("UPPER");
  c.selectProgram(bare);
  settle(c);
  ASSERT_EQ(priceRequests().size(), 1u);
  EXPECT_EQ(priceRequests()[0].queryParam("certification_code"), c.certification()->code.toStdString());
  EXPECT_EQ(priceRequests()[0].queryParam("education_track_code"), c.track()->code.toStdString());

  // Without a programme code there is nothing to ask about: the request count stays at 1 and the
  // loading flag is not left raised.
  bare.code.clear();
  c.selectProgram(bare);
  settle(c);
  EXPECT_EQ(priceRequests().size(), 1u);
  EXPECT_FALSE(c.loadingPrices());
}

TEST_F(SchoolPlanChoiceTest, AStaleAnswerIsDroppedAndAFailedLoadIsReported) {
  SchoolPlanChoice c;
  QSignalSpy failed(&c, &SchoolPlanChoice::failed);
  toCertification(c, QStringLiteral("Competency Based Curriculum"), QStringLiteral("Primary School"));
  // The first programme's prices come late, after the second one's.
  server.script(
      "GET", "/api/payment-schedules/prices",
      [](const dev::RecordedRequest& r) {
        if (r.queryParam("program_code") != "LATE") return Reply::json(200, R"({"prices":[]})");
        return test::heldAnswer(kPrices);
      },
      2);
  const ProgramOption first = named(c.programs(), QStringLiteral("Upper Primary"));
  ProgramOption late = first;
  late.code = QStringLiteral("LATE");
  const test::AnswersTakenIn answers(server);
  c.selectProgram(late);
  c.selectProgram(first);
  // Settles while the first answer is still held back, so the loading flag follows the newest
  // request alone.
  settle(c);
  ASSERT_TRUE(test::releaseHeld(server));
  // Without this wait the next check could pass simply because the late answer had not been taken
  // in yet. That answer carries four prices, so taking it would show.
  ASSERT_TRUE(answers.waitForAll());
  EXPECT_TRUE(c.options().empty());  // the second (empty) answer stays

  // Scripted for a single answer, so the pick after the failure gets the server's ordinary prices.
  server.script("GET", "/api/payment-schedules/prices", Reply::json(500, R"({"message":"down"})"), 1);
  c.selectProgram(first);
  settle(c);
  EXPECT_EQ(failed.count(), 1);
  EXPECT_TRUE(c.options().empty());
  // Picking the same programme again must load again, since this is how a failed load is repeated.
  c.selectProgram(first);  // still usable
  settle(c);
  EXPECT_FALSE(c.options().empty());
}

}  // namespace
}  // namespace ovk::admin
