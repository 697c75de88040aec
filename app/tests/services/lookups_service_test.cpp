/*
 * Runs LookupsService calls through real requests to the fixture's server and checks both sides:
 * the request as it arrived, and the reply flattened into one line of text. A call is a coroutine
 * that builds a service, awaits one method and hands the result to listOutcome, which joins the
 * items with commas or renders a failure as "error" and a number. The server and the stored token
 * are shared across the rows of a test, so recorded requests are cleared before a new row runs.
 * The first test uses the demo replies, the second looks at the missing token, and the third
 * scripts replies to see how bodies and statuses are read.
 */
#include "core/services/lookups_service.h"

#include "support/learning_fixture.h"
#include "support/scripted_rows.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using test::Call;
using test::listOutcome;

// The auto parameter makes this a template, so it is passed on with its type spelled out, as in
// nameOf<Unit>. It suits records whose name is a plain QString, not an optional one.
QString nameOf(const auto& record) { return record.name; }

using LookupsServiceTest = test::LearningServiceTest;

TEST_F(LookupsServiceTest, RequestsAndDemoReplies) {
  // Signing in comes before the table is run because each row expects this very token in its
  // Authorization header.
  const std::string token = signInDemo();
  struct Case {
    // Path and query are compared with the request exactly as sent, so they are written here in
    // percent-encoded form and with the parameters in the order the service puts them.
    const char* path;
    const char* query;
    // The arguments sit inside the lambda, which captures nothing. A row is therefore complete in
    // itself, but its ids must be kept in step with the path and query above it.
    Call call;
    const char* result;
  } cases[] = {
      {"/api/lookups/education-tracks", "",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getEducationTracks();
         co_return listOutcome(r, [](auto& t) -> QString { return t.code + u':' + t.name; });
       },
       "CBC:Competency Based Curriculum,844:8-4-4 System"},
      {"/api/lookups/certifications", "education_track_id=1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getCertifications(QStringLiteral("1"));
         co_return listOutcome(r, [](auto& c) -> QString { return c.code; });
       },
       "PRIMARY"},
      {"/api/lookups/programs", "certification_id=1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getPrograms(QStringLiteral("1"));
         co_return listOutcome(r, [](const ProgramOption& p) -> QString {
           // A dash would stand for an absent parent code, so the expected
           // UPPER-PRIMARY/PRIMARY/CBC proves that both optional codes were read from the reply.
           return p.code + u'/' + p.certificationCode.value_or(QStringLiteral("-")) + u'/' +
                  p.educationTrackCode.value_or(QStringLiteral("-"));
         });
       },
       "UPPER-PRIMARY/PRIMARY/CBC"},
      {"/api/lookups/program-levels", "program_id=1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getProgramLevels(QStringLiteral("1"));
         co_return listOutcome(r, [](const ProgramLevel& l) -> QString {
           // Without a program id the text would end at the @ sign. "G4@1" shows that the level
           // carries the program it belongs to.
           return l.code + u'@' + l.programId.value_or(QString());
         });
       },
       "G4@1"},
      {"/api/lookups/program-levels", "certification_code=PRIMARY",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         // This uses the same path as getProgramLevels. Only the query key tells the two apart:
         // certification_code here, program_id there.
         const auto r = co_await s.getProgramLevelsByCertification(QStringLiteral("PRIMARY"));
         co_return listOutcome(r, nameOf<ProgramLevel>);
       },
       "Grade 4"},
      {"/api/lookups/units", "program_id=1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getUnits(QStringLiteral("1"));
         co_return listOutcome(r, nameOf<Unit>);
       },
       "Mathematics,Science"},
      {"/api/lookups/units", "program_level_id=1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getUnitsByLevel(QStringLiteral("1"));
         co_return listOutcome(r, [](const Unit& u) -> QString {
           // Audio count first, then read notes: "Science:1/0" means one audio item and no notes.
           return u.name + u':' + QString::number(u.mediaSummary.audio) + u'/' +
                  QString::number(u.mediaSummary.readNotes);
         });
       },
       "Mathematics:1/1,Science:1/0"},
      {"/api/lookups/topics", "unit_id=1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getTopics(QStringLiteral("1"));
         co_return listOutcome(r, [](const catalogue::Topic& t) -> QString {
           // The expected text is a bare "Fractions", so topics from this lookup must carry no
           // progress. The profile-based topics call further down is the one that fills it in.
           return t.name + (t.progress ? QStringLiteral("+progress") : QString());
         });
       },
       "Fractions"},
      {"/api/payment-schedules/prices",
       "education_track_code=CBC&certification_code=PRIMARY&program_code=UPPER-PRIMARY&subscription_type="
       "individual",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         // The arguments run certification, track, program, while the query starts with the track,
         // so two swapped codes would show up in the query check. No argument supplies
         // subscription_type=individual; the service adds it itself.
         const auto r = co_await s.getPricesForProgram(QStringLiteral("PRIMARY"), QStringLiteral("CBC"),
                                                       QStringLiteral("UPPER-PRIMARY"));
         co_return listOutcome(r, [](const SubscriptionPlanLookup& p) -> QString {
           return p.id + u' ' + p.name + u' ' + p.displayPrice();
         });
       },
       "ps-1 Monthly KES 1500,ps-2 4 Months KES 5000"},
      {"/api/curriculum/units/1/topics", "profile_id=p-1",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         // The profile comes first in the call but ends up in the query, while the unit id becomes
         // a path segment.
         const auto r = co_await s.getUnitTopicsWithProgress(QStringLiteral("p-1"), QStringLiteral("1"));
         co_return listOutcome(r, [](const catalogue::Topic& t) -> QString {
           // A topic without progress would print -1, which cannot be mistaken for a real share
           // such as the expected 0.5. The space before the last part stays even when there is no
           // syllabus media.
           return t.name + u' ' + QString::number(t.progress ? t.progress->fraction() : -1) + u' ' +
                  (t.syllabusMedia() ? QStringLiteral("syllabus") : QString());
         });
       },
       "Fractions 0.5 syllabus"},
      {"/api/curriculum/topics/1/lessons", "",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getTopicLessons(QStringLiteral("1"));
         co_return listOutcome(r, [](const catalogue::Lesson& l) -> QString {
           // The two demo lessons differ on purpose in the expected text: the first has audio and
           // no notes, the second notes and no audio, so neither flag can stand in for the other.
           return l.name + (l.hasAudio() ? QStringLiteral(" audio") : QString()) +
                  (l.hasNotes() ? QStringLiteral(" notes") : QString());
         });
       },
       "What is a fraction? audio,Adding fractions notes"},
      {"/api/curriculum/lessons/1/notes", "",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         const auto r = co_await s.getLessonNotes(QStringLiteral("1"));
         co_return listOutcome(r, [](const LessonNote& n) -> QString {
           return n.displayFilename() + (n.isPdf() ? QStringLiteral(" pdf") : QString());
         });
       },
       "notes-1.pdf pdf"},
      // Hostile ids stay inside their segment and their query value.
      {"/api/curriculum/units/1%2F..%2F2%3Fx/topics", "profile_id=p-1%26unit_id%3D2",
       []() -> QCoro::Task<QString> {
         const LookupsService s;
         // In the profile id, & becomes %26 and = becomes %3D, so no second unit_id parameter
         // appears. In the unit id, / becomes %2F and ? becomes %3F, while the dots stay as they
         // are. The call ends in an error, yet the request checks below still apply to it.
         const auto r = co_await s.getUnitTopicsWithProgress(QStringLiteral("p-1&unit_id=2"),
                                                             QStringLiteral("1/../2?x"));
         co_return listOutcome(r, nameOf<catalogue::Topic>);
       },
       "error 10061"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The recorder keeps requests between rows; without clearing it, the count of one below would
    // fail from the second row on.
    server.clearRequests();
    EXPECT_EQ(run(c.call), QString::fromUtf8(c.result));
    const auto sent = server.requests();
    // This one is fatal because the checks after it index sent[0]. It also catches a call that
    // sends a request twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].path, c.path);
    EXPECT_EQ(sent[0].query, c.query);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token);
    EXPECT_EQ(sent[0].body, "");
  }
}

TEST_F(LookupsServiceTest, WithoutUsableTokenTheRequestGoesOutBare) {
  const Call tracks = []() -> QCoro::Task<QString> {
    const LookupsService s;
    const auto r = co_await s.getEducationTracks();
    co_return listOutcome(r, nameOf<EducationTrack>);
  };
  // The order matters: the first round runs with no token stored, and the second stores an empty
  // one, which then stays in place.
  for (const bool emptyToken : {false, true}) {
    SCOPED_TRACE(emptyToken);
    if (emptyToken) storeToken(QString());
    server.clearRequests();
    // The list arrives without a token too, so a missing token must not make the call give up
    // before sending.
    EXPECT_EQ(run(tracks), QStringLiteral("Competency Based Curriculum,8-4-4 System"));
    const auto sent = server.lastRequest("/api/lookups/education-tracks");
    ASSERT_TRUE(sent);
    // The header has to be absent altogether; a "Bearer " with nothing after it would fail here.
    EXPECT_FALSE(sent->header("Authorization"));
  }
}

TEST_F(LookupsServiceTest, ReadsRepliesAndFailures) {
  storeToken(QStringLiteral("tok-1"));
  const Call units = []() -> QCoro::Task<QString> {
    const LookupsService s;
    const auto r = co_await s.getUnits(QStringLiteral("1"));
    co_return listOutcome(r, nameOf<Unit>);
  };
  struct Case {
    const char* name;
    dev::Reply reply;
    // An empty text means success with no items, which is what both a missing list and a null list
    // give. In the mixed list, 3, "x" and null are dropped, and {"name":7} is kept as "7" although
    // it has no id. A wrong kind at the list itself or inside an item fails the whole reply
    // instead. For error statuses, an HTML body is appended after the number, while the JSON
    // bodies add nothing.
    const char* result;
  } cases[] = {
      {"empty object", {200, R"({})"}, ""},
      {"null list", {200, R"({"units":null})"}, ""},
      {"items that are not objects skipped",
       {200, R"({"units":[3,"x",{"id":1,"name":"A"},null,{"name":7}]})"},
       "A,7"},
      {"list that is an object", {200, R"({"units":{"id":1}})"}, "error 10061"},
      {"body that is an array", {200, R"([{"id":1}])"}, "error 10061"},
      {"nested value of the wrong kind", {200, R"({"units":[{"id":1,"media_summary":[]}]})"}, "error 10061"},
      {"not JSON", {200, "units", "text/plain"}, "error 10061"},
      {"401", {401, R"({"message":"Unauthenticated."})"}, "error 401"},
      {"422", {422, R"({"errors":{"program_id":["bad"]}})"}, "error 422"},
      {"500 with html keeps the text",
       {500, "<html>oops</html>", "text/html"},
       "error 10061: <html>oops</html>"},
      {"401 with html", {401, "<html>sign in</html>", "text/html"}, "error 401: <html>sign in</html>"},
      {"dropped connection", {.fault = dev::Reply::Fault::DropConnection}, "error 10057"},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    // The reply has to be scripted before the call runs, since running it sends the request at
    // once.
    server.script("GET", "/api/lookups/units", c.reply);
    EXPECT_EQ(run(units), QString::fromUtf8(c.result));
  });
}

}  // namespace
}  // namespace ovk
