/*
 * Drives ProgramPickerFlow, and then the screens built on it, against a scripted local server to
 * check how a payment plan is chosen. A choice starts requests that are answered later, so a test
 * makes a choice, runs the event loop until no loading flag is up, and only then reads the list
 * from which the next choice is taken. Scripted answers replace those of a route, and the server's
 * record of requests shows what was asked for. The two tests with widgets must also wait for the
 * screen, which can follow the flow some turns later.
 */
#include "core/shared/flows/checkout_payment.h"
#include "core/student/flows/program_picker_flow.h"
#include "support/answers.h"
#include "support/long_list.h"
#include "support/payment_fixture.h"
#include "ui/platform/router/router_view.h"
#include "ui/shared/components/checkout/picker_kit.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/student/routes/student_router.h"
#include "ui/student/screens/payment/checkout_screen.h"
#include "ui/student/screens/payment/components/about_us_dialog.h"
#include "ui/student/screens/payment/program_picker_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ovk::student {
namespace {

using namespace std::chrono_literals;
using dev::RecordedRequest;
using dev::Reply;

class ProgramPickerTest : public test::PaymentTest {
 protected:
  // One choice can start more than one request, as a level does for its units and its prices, so
  // all six flags must be down before the lists are read.
  static bool idle(const ProgramPickerFlow& f) {
    return !f.loadingTracks() && !f.loadingCertifications() && !f.loadingPrograms() && !f.loadingLevels() &&
           !f.loadingUnits() && !f.loadingPrices();
  }
  // The wait relies on a choice raising its loading flag before it returns; a flag raised later
  // could let the wait end at once, on old data. After a timeout ASSERT_TRUE leaves this helper
  // but not the test that called it.
  static void settle(const ProgramPickerFlow& f) {
    ASSERT_TRUE(test::spinUntil([&] { return idle(f); }));
  }
  // The result refers into the list passed in, so use it within the same statement: the next
  // choice may clear that list. An unknown name throws, and the message carries the name that was
  // missing.
  template <typename T>
  static const T& named(const std::vector<T>& items, const QString& name) {
    for (const auto& item : items)
      if (item.name == name) return item;
    throw std::runtime_error("no item named " + name.toStdString());
  }
  // The flow walked to Form 2 of the secondary track.
  void toFormTwo(ProgramPickerFlow& f) {
    // Each list is filled only after the choice above it has been answered, so each pick needs its
    // own settle(). Without it named() would search an empty list and throw.
    f.loadTracks();
    settle(f);
    f.selectTrack(named(f.tracks(), QStringLiteral("8-4-4 System")));
    settle(f);
    f.selectCertification(named(f.certifications(), QStringLiteral("KCSE Secondary")));
    settle(f);
    f.selectLevel(named(f.levels(), QStringLiteral("Form 2")));
    settle(f);
  }
  // Keeps the order of the plans, so a comparison checks their order as well as their presence.
  static QStringList planIds(const ProgramPickerFlow& f) {
    QStringList out;
    for (const auto& p : f.plans()) out << p.id;
    return out;
  }
};

// Walks the track where the programme is picked directly, then changes choices from the bottom up:
// the same programme, another pick of certification, another track. The checks made before
// settle() show that the choice itself clears what lies below it, without waiting for the new
// answers.
TEST_F(ProgramPickerTest, EachPickClearsWhatLiesBelowIt) {
  ProgramPickerFlow f;
  f.loadTracks();
  settle(f);
  ASSERT_EQ(f.tracks().size(), 2u);
  f.selectTrack(named(f.tracks(), QStringLiteral("Competency Based Curriculum")));
  settle(f);
  f.selectCertification(named(f.certifications(), QStringLiteral("Primary School")));
  settle(f);
  EXPECT_FALSE(f.usesLevelPicker());
  f.selectProgram(named(f.programs(), QStringLiteral("Upper Primary")));
  settle(f);
  EXPECT_EQ(f.units().size(), 2u);
  EXPECT_EQ(planIds(f), (QStringList{QStringLiteral("ps-1"), QStringLiteral("ps-2")}));
  f.selectPlan(f.plans().front());
  EXPECT_TRUE(f.canProceed());

  // A failed price list offers nothing to buy.
  server.script("GET", "/api/payment-schedules/prices", Reply::json(500, R"({"message":"down"})"), 1);
  // Picking the programme already chosen asks for its prices again. The 500 is scripted for one
  // request, so this pick fails and the same pick further down gets the normal plans back.
  f.selectProgram(*f.program());
  settle(f);
  EXPECT_TRUE(f.plans().empty());
  EXPECT_FALSE(f.canProceed());
  f.selectProgram(*f.program());
  settle(f);
  // A plan is chosen again so that the change of certification has one to clear.
  f.selectPlan(f.plans().front());

  // Another certification: the programme, the units and the plan go.
  f.selectCertification(f.certifications().front());
  EXPECT_FALSE(f.program());
  EXPECT_FALSE(f.plan());
  EXPECT_TRUE(f.units().empty());
  EXPECT_TRUE(f.plans().empty());
  EXPECT_FALSE(f.canProceed());
  settle(f);

  // Another track: everything below it goes.
  f.selectTrack(named(f.tracks(), QStringLiteral("8-4-4 System")));
  EXPECT_FALSE(f.certification());
  EXPECT_TRUE(f.certifications().empty());
  EXPECT_TRUE(f.programs().empty());
  EXPECT_TRUE(f.levels().empty());
  settle(f);
  EXPECT_EQ(f.certifications().size(), 2u);
}

// In level mode the level brings its programme along: the flow looks for it among the programmes
// already fetched, by the level's programId. The three parts try a level with a match, a level
// without one, and a programme that lacks one of the codes its prices are asked by.
TEST_F(ProgramPickerTest, LevelModeChoosesTheProgrammeThroughItsLevel) {
  ProgramPickerFlow f;
  toFormTwo(f);
  EXPECT_TRUE(f.usesLevelPicker());
  EXPECT_EQ(f.levels().size(), 4u);
  ASSERT_TRUE(f.program());
  EXPECT_EQ(f.program()->code, QStringLiteral("FORM-2"));
  EXPECT_EQ(f.units().size(), 9u);
  EXPECT_EQ(planIds(f),
            (QStringList{QStringLiteral("ps-f2-w"), QStringLiteral("ps-f2-m"), QStringLiteral("ps-f2-t")}));
  // The units are asked for by the level's own id, which is 12 for Form 2.
  const auto units = server.lastRequest("/api/lookups/units");
  ASSERT_TRUE(units);
  EXPECT_EQ(units->queryParam("program_level_id"), std::optional<std::string>("12"));

  // A level whose programme was not fetched offers nothing to buy.
  server.clearRequests();
  // Made by hand with a programId that no fetched programme has. The requests were cleared just
  // before, so an empty record below means that this pick sent nothing.
  ProgramLevel orphan;
  orphan.id = QStringLiteral("99");
  orphan.name = QStringLiteral("Form 9");
  orphan.programId = QStringLiteral("999");
  f.selectLevel(orphan);
  EXPECT_FALSE(f.program());
  EXPECT_FALSE(f.canProceed());
  // That nothing was sent cannot be waited for as a condition, so the test lets all work come to
  // rest first and then reads the record.
  ASSERT_TRUE(test::waitUntilQuiet());
  EXPECT_TRUE(server.requests().empty());

  // A programme without its three codes offers no plan and asks for none.
  ProgramOption bare = formTwo();
  // One code less is enough to stop the price request. Form 2's own price request was cleared from
  // the record above, so lastRequest() cannot find that one by mistake.
  bare.certificationCode.reset();
  f.selectProgram(bare);
  settle(f);
  EXPECT_TRUE(f.plans().empty());
  EXPECT_FALSE(server.lastRequest("/api/payment-schedules/prices"));
}

// Every answer is chosen by the request's query and carries a telling name. If the flow took in a
// late answer, its lists would turn from fresh to stale after Form 2 had settled, so each answer
// has to be matched with the choice it was asked for.
TEST_F(ProgramPickerTest, ASlowAnswerForAnEarlierChoiceIsDropped) {
  // Form 1's prices and units come late; Form 2 is chosen meanwhile.
  server.script("GET", "/api/payment-schedules/prices", [](const RecordedRequest& r) {
    Reply reply = Reply::json(
        200, R"({"prices":[{"schedule_id":"stale","duration":{"unit":"month","count":1},"price":1}]})");
    if (r.queryParam("program_code") == std::optional<std::string>("FORM-1")) {
      reply.fault = Reply::Fault::StallBody;  // held until released
      reply.faultAfter = 0;
    } else {
      reply = Reply::json(
          200, R"({"prices":[{"schedule_id":"fresh","duration":{"unit":"month","count":1},"price":2}]})");
    }
    return reply;
  });
  server.script("GET", "/api/lookups/units", [](const RecordedRequest& r) {
    // The units are told apart by level id, 11 for Form 1 and 12 for Form 2, while the prices
    // above go by programme code.
    const bool first = r.queryParam("program_level_id") == std::optional<std::string>("11");
    Reply reply = Reply::json(200, first ? R"({"units":[{"id":1,"name":"Stale unit"}]})"
                                         : R"({"units":[{"id":2,"name":"Fresh unit"}]})");
    if (first) {
      reply.fault = Reply::Fault::StallBody;
      reply.faultAfter = 0;
    }
    return reply;
  });
  ProgramPickerFlow f;
  toFormTwo(f);
  // Made before the two picks so that their answers are the ones waited for. Without that wait the
  // checks could pass merely because Form 1's answers had not arrived yet.
  const test::AnswersTakenIn answers(server);
  f.selectLevel(named(f.levels(), QStringLiteral("Form 1")));
  f.selectLevel(named(f.levels(), QStringLiteral("Form 2")));
  // This ends while Form 1's answers are still held, so the loading flags must not wait for a
  // choice that has been replaced.
  settle(f);
  server.releaseStalls();  // Form 1's answers come last
  ASSERT_TRUE(answers.waitForAll());
  EXPECT_EQ(f.program()->code, QStringLiteral("FORM-2"));
  EXPECT_EQ(planIds(f), QStringList{QStringLiteral("fresh")});
  ASSERT_EQ(f.units().size(), 1u);
  EXPECT_EQ(f.units()[0].name, QStringLiteral("Fresh unit"));
  // A dropped answer must leave the loading flags alone too.
  EXPECT_TRUE(idle(f));
}

// The checks before settle() see what reloadPage() does at once: every choice and list is gone and
// the tracks are loading. Those after it show that the tracks come back while no earlier choice is
// made again.
TEST_F(ProgramPickerTest, ReloadForgetsEveryChoiceAndAsksForTheTracksAgain) {
  ProgramPickerFlow f;
  toFormTwo(f);
  f.selectPlan(f.plans().front());
  f.reloadPage();
  EXPECT_TRUE(f.loadingTracks());
  EXPECT_TRUE(f.tracks().empty());
  EXPECT_FALSE(f.track());
  EXPECT_FALSE(f.certification());
  EXPECT_TRUE(f.levels().empty());
  EXPECT_FALSE(f.level());
  EXPECT_FALSE(f.program());
  EXPECT_TRUE(f.units().empty());
  EXPECT_FALSE(f.plan());
  settle(f);
  EXPECT_EQ(f.tracks().size(), 2u);
  EXPECT_TRUE(f.certifications().empty());
}

// Each unit is toggled three times: opened with a fetch, closed, and opened again from what was
// kept. A failed fetch is kept as an empty list, so the second opening asks nothing there either.
// Six toggles on two units thus send two requests.
TEST_F(ProgramPickerTest, TopicsAreFetchedOncePerUnitEvenWhenTheFetchFails) {
  ProgramPickerFlow f;
  toFormTwo(f);
  const Unit maths = f.units()[0];
  const Unit english = f.units()[1];
  server.script("GET", "/api/lookups/topics", [&](const RecordedRequest& r) {
    return r.queryParam("unit_id") == english.id.toStdString()
               ? Reply::json(500, "{}")
               : Reply::json(200, R"({"topics":[{"id":7,"name":"A"}]})");
  });
  server.clearRequests();
  for (const Unit& unit : {maths, english}) {
    f.toggleUnit(unit);
    EXPECT_TRUE(f.isLoadingTopics(unit.id));
    ASSERT_TRUE(test::spinUntil([&] { return !f.isLoadingTopics(unit.id); }));
    f.toggleUnit(unit);
    EXPECT_FALSE(f.isExpanded(unit.id));
    f.toggleUnit(unit);
    EXPECT_TRUE(f.isExpanded(unit.id));
    EXPECT_FALSE(f.isLoadingTopics(unit.id));
  }
  EXPECT_EQ(f.topicsOf(maths.id)->size(), 1u);
  EXPECT_TRUE(f.topicsOf(english.id)->empty());
  EXPECT_EQ(sent("GET", "/api/lookups/topics").size(), 2u);
}

// A level of 100,000 units, the last one opened on its 100,000 topics: the
// table makes only the rows in its view and reaches the last of each.
TEST_F(ProgramPickerTest, LongUnitAndTopicTablesMakeOnlyTheRowsInView) {
  constexpr std::size_t kCount = 100000;
  // Id and name both come from the index, so the last entry of either list is known by 99999.
  const auto body = [](const char* key) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < kCount; ++i)
      list.push_back({{"id", i}, {"name", "Entry " + std::to_string(i)}});
    return nlohmann::json{{key, list}}.dump();
  };
  // These scripts are not limited to a number of requests and ignore the query, so the walk to
  // Form 2 already receives the long list.
  server.script("GET", "/api/lookups/units", Reply::json(200, body("units")));
  server.script("GET", "/api/lookups/topics", Reply::json(200, body("topics")));
  StudentRouter app(auth, defaultStudentPages(auth));
  ProgramPickerScreen screen(StudentContext{auth, &app.router()}, QStringLiteral("p-2"));
  screen.resize(1280, 800);
  screen.show();
  ProgramPickerFlow& f = *screen.flow();
  // A failed wait inside the helpers would otherwise not stop this test. The walk uses the
  // screen's own flow, which is what fills the table.
  ASSERT_NO_FATAL_FAILURE(toFormTwo(f));
  auto* table = screen.findChild<LazyGrid*>(QStringLiteral("units-body"));
  ASSERT_TRUE(table);
  ASSERT_TRUE(test::spinUntil([&] { return table->count() == kCount; }));
  ASSERT_TRUE(test::showsOnlyRowsNearTheView(*table, kCount));
  // Only rows near the view exist, so this lookup needs the view to stand at the end of the table
  // after the check before it.
  QWidget* lastUnit = table->madeItems().at(kCount - 1);
  EXPECT_EQ(lastUnit->property("unitId").toString(), QString::number(kCount - 1));
  lastUnit->findChild<QPushButton*>(QStringLiteral("unit-toggle"))->click();
  // Topics become rows of the same table: 100,000 units and 100,000 topics make 200,000 rows.
  // Since the last unit is the open one, its topics take indexes 100,000 to 199,999 and the final
  // row is a topic.
  ASSERT_TRUE(test::spinUntil([&] { return table->count() == 2 * kCount; }));
  ASSERT_TRUE(test::showsOnlyRowsNearTheView(*table, 2 * kCount));
  EXPECT_EQ(table->madeItems().at(2 * kCount - 1)->objectName(), QStringLiteral("topic-row"));
}

// The choices are made by emitting picked() with a position in the list, counted from 0, so no
// popup has to be opened. After each one settle() waits for the flow's requests, and a further
// wait gives the widgets time to show the result.
TEST_F(ProgramPickerTest, ThePickerScreenWalkedToAPlanAndOnToTheCheckout) {
  StudentRouter app(auth, defaultStudentPages(auth));
  router::RouterView view(&app.router());
  view.resize(1280, 800);
  view.show();
  app.router().go(QStringLiteral("/payment"), QStringLiteral("p-2"));
  ProgramPickerScreen* screen = nullptr;
  ASSERT_TRUE(test::spinUntil([&] { return (screen = view.findChild<ProgramPickerScreen*>()) != nullptr; }));
  ProgramPickerFlow& f = *screen->flow();
  settle(f);
  auto* track = view.findChild<PickerDropdown*>(QStringLiteral("track-picker"));
  // One dropdown serves programmes and levels. Its placeholder speaks of a course at first and of
  // a level once a certification with levels is chosen.
  auto* third = view.findChild<PickerDropdown*>(QStringLiteral("program-picker"));
  auto* plan = view.findChild<PickerDropdown*>(QStringLiteral("plan-picker"));
  auto* next = view.findChild<QPushButton*>(QStringLiteral("next"));
  EXPECT_TRUE(test::spinUntil([&] { return track->isHighlighted(); }));
  EXPECT_FALSE(view.findChild<PickerDropdown*>(QStringLiteral("certification-picker"))->isEnabled());
  EXPECT_FALSE(third->isEnabled());
  EXPECT_EQ(plan->placeholderText(), QStringLiteral("Complete your program selection first"));
  EXPECT_EQ(third->placeholderText(), QStringLiteral("Choose Course e.g Bsc in Computer Science"));
  // The rows beside the view are made over the next turns.
  EXPECT_TRUE(
      test::spinUntil([&] { return view.findChildren<QWidget*>(QStringLiteral("empty-row")).size() == 8; }));

  Q_EMIT track->picked(1);
  settle(f);
  Q_EMIT view.findChild<PickerDropdown*>(QStringLiteral("certification-picker"))->picked(0);
  settle(f);
  EXPECT_TRUE(test::spinUntil([&] {
    return third->placeholderText() == QStringLiteral("Choose Level e.g Form 1");
  })) << third->placeholderText().toStdString();
  Q_EMIT third->picked(1);
  settle(f);
  EXPECT_TRUE(test::spinUntil([&] { return plan->placeholderText() == QStringLiteral("Choose a plan"); }))
      << plan->placeholderText().toStdString();
  // Having plans to offer is not enough; the button waits until one is picked.
  EXPECT_FALSE(next->isEnabled());
  QPushButton* toggle = nullptr;  // the units' list is built once they are shown
  ASSERT_TRUE(test::spinUntil(
      [&] { return (toggle = view.findChild<QPushButton*>(QStringLiteral("unit-toggle"))) != nullptr; }));
  toggle->click();
  ASSERT_TRUE(
      test::spinUntil([&] { return !view.findChildren<QWidget*>(QStringLiteral("topic-row")).isEmpty(); }));
  Q_EMIT plan->picked(1);
  EXPECT_TRUE(test::spinUntil([&] { return next->isEnabled(); }));
  EXPECT_EQ(plan->currentText(), QStringLiteral("Monthly"));
  shoot(&view, QStringLiteral("program_picker"));

  // The width rule: stacked below 900.
  view.resize(899, 800);
  // 899 and 900 lie on either side of the limit, so the two checks fix that 900 itself still
  // counts as side by side.
  EXPECT_TRUE(test::spinUntil([&] { return !screen->page()->sideBySide(); }));
  view.resize(900, 800);
  EXPECT_TRUE(test::spinUntil([&] { return screen->page()->sideBySide(); }));
  view.resize(1280, 800);

  view.findChild<QPushButton*>(QStringLiteral("about-us"))->click();
  ASSERT_TRUE(test::spinUntil([&] { return view.window()->findChild<AboutUsDialog*>() != nullptr; }));
  view.window()->findChild<AboutUsDialog*>()->close();

  next->click();
  CheckoutScreen* checkout = nullptr;
  ASSERT_TRUE(test::spinUntil([&] { return (checkout = view.findChild<CheckoutScreen*>()) != nullptr; }));
  // The plan picked as Monthly arrives at the checkout as 30 days for KES 1400, which shows that
  // the choice was handed over with the route.
  EXPECT_EQ(checkout->findChild<QLabel*>(QStringLiteral("plan-line"))->text(),
            QStringLiteral("Individual · 30 days [ KES 1400 ] Subscription Plan | Amount KES 1400"));

  // Home while the payment is confirming: the checks stop with the page.
  server.script("GET", "/api/subscriptions/:id/status",
                status(R"({"state":"pending","polling_should_continue":true})"));
  QTest::keyClicks(checkout->findChild<QLineEdit*>(QStringLiteral("phone")), QStringLiteral("712345678"));
  press(checkout->findChild<QWidget*>(QStringLiteral("pay-now")));
  // The scripted status stays pending and keeps asking for more checks, so they cannot come to an
  // end by themselves while the page is being left.
  ASSERT_TRUE(test::spinUntil([&] { return checkout->payment()->confirming(); }));
  // A QPointer turns null when its object is destroyed, so it can still be asked about the payment
  // after the page has gone; a plain pointer could not.
  const QPointer<CheckoutPayment> payment = checkout->payment();
  press(checkout->findChild<QPushButton*>(QStringLiteral("home")));
  ASSERT_TRUE(test::spinUntil([&] { return view.findChild<CheckoutScreen*>() == nullptr; }));
  EXPECT_TRUE(test::spinUntil([&] { return payment.isNull(); })) << "the checks end with the page";
}

}  // namespace
}  // namespace ovk::student
