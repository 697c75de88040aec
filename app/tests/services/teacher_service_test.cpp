/*
 * Runs the teacher calls against the test server and checks the path each one requests, then
 * checks how decoded CSV rows turn into JSON bodies. The first test chains its calls: the id in
 * the create answer feeds the status change and the delete. The second compares whole body
 * strings, so key order and skipped rows count too.
 */
#include "core/services/teacher_service.h"

#include "core/shared/helpers/csv_decoder.h"
#include "support/school_test_session.h"

namespace ovk::test {
namespace {

using namespace std::chrono_literals;

class TeacherServiceTest : public SchoolApiTest {
 protected:
  TeacherService signedIn() { return TeacherService(session(signIn(3), userOfSchool(1))); }
};

TEST_F(TeacherServiceTest, TeacherPathsAgainstTheDemo) {
  const auto page = await(signedIn().teachers(1));
  ASSERT_TRUE(page && *page);
  EXPECT_EQ(page->value().first.size(), 6u);
  EXPECT_EQ(server.requests().back().path, "/api/school/teachers/1/");

  const auto created = await(signedIn().createTeacher(QStringLiteral(
      R"({"first_name":"Tom","last_name":"Oduor","school_id":"1","phone":"0722000000","email":"tom@sunrise.test","password":"pw"})")));
  ASSERT_TRUE(created && *created);
  EXPECT_EQ(server.requests().back().path, "/api/create-teacher");
  const QString id = created->value().id.toText();

  ASSERT_TRUE(*await(signedIn().updateStatus(id, true)));
  EXPECT_EQ(server.requests().back().path, "/api/teachers/status/" + id.toStdString());
  ASSERT_TRUE(*await(signedIn().deleteTeacher(id)));
  EXPECT_EQ(server.requests().back().path, "/api/teachers/delete/" + id.toStdString());
}

TEST_F(TeacherServiceTest, CsvRowsOfFiveFieldsWithThePhoneZeroOnlyWhereMissing) {
  // The byte order mark sits in a literal of its own because a hex escape takes in as many hex
  // digits as follow, and the F of First would join \xBF. Five lines go in and three bodies come
  // out: the header and the four-field Short row give none.
  const auto decoded = CsvDecoder::decode(
      "\xEF\xBB\xBF"
      "First;Last;Phone;Email;Password\nAmina;Ali;712345678;amina@x.test;pw1\n"
      "Ben;Kip;0712345678;ben@x.test;pw2\nShort;Row;1;2\nCyd;Oto;+254712345678;cyd@x.test;pw3\n");
  ASSERT_TRUE(decoded);
  const auto bodies = signedIn().service().bodiesFromRows(decoded.value(), QStringLiteral("1"));
  // 712345678 gains its zero, while 0712345678 and +254712345678 pass unchanged.
  EXPECT_EQ(
      bodies,
      (std::vector<QString>{
          QStringLiteral(
              R"({"first_name":"Amina","last_name":"Ali","school_id":"1","phone":"0712345678","email":"amina@x.test","password":"pw1"})"),
          QStringLiteral(
              R"({"first_name":"Ben","last_name":"Kip","school_id":"1","phone":"0712345678","email":"ben@x.test","password":"pw2"})"),
          QStringLiteral(
              R"({"first_name":"Cyd","last_name":"Oto","school_id":"1","phone":"+254712345678","email":"cyd@x.test","password":"pw3"})")}));
}

}  // namespace
}  // namespace ovk::test
