/*
 * Checks the student calls, from listing to CSV import, by comparing results with the requests
 * that reached the fixture's server. Single calls cover paging, the reply shapes accepted for a
 * created student, and the errors passed back. The import tests put a file behind the faked file
 * dialog with pick(), let createFromCSV read it, and follow the rows as one create request each,
 * with progress reported along the way. A file that is refused must leave the request log empty,
 * whereas a refusal by the server stops the import midway.
 */
#include "core/services/student_service.h"

#include "support/school_test_session.h"

#include <QFile>

namespace ovk::test {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

class StudentServiceTest : public SchoolApiTest {
 protected:
  StudentService signedIn() { return StudentService(session(signIn(3), userOfSchool(1))); }

  // A CSV file the file dialog will pick.
  void pick(const QByteArray& csv) {
    // The QFile closes when this helper returns, so the rows are on disk before the import opens
    // the path. A failed ASSERT ends only the helper, not the calling test, and leaves
    // files->answer as it was.
    const QString path = folder.file(QStringLiteral("people.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    files->answer = path;
  }

  // A member and not a local of pick(), because the import reads the file after pick() has
  // returned.
  TempFolder folder;
};

TEST_F(StudentServiceTest, PagesOfTheDemoSchool) {
  const auto page = await(signedIn().schoolStudents(2));
  ASSERT_TRUE(page && *page);
  EXPECT_EQ(page->value().first.size(), 5u);  // 20 students, 15 a page
  EXPECT_EQ(page->value().second.currentPage, 2);
  EXPECT_EQ(page->value().second.total, 20);
  EXPECT_EQ(server.requests().back().path, "/api/students/quick-list/1/");
  EXPECT_EQ(server.requests().back().query, "itemsPerPage=15&currentPage=2");
}

TEST_F(StudentServiceTest, SchoolIdIsRefreshedOnceWhenMissing) {
  // The stored school id is the text "null", which counts as missing. One refresh then supplies
  // school 1, and that id goes into the path.
  const StudentService service(session(signIn(3), userOfSchool("null"), userOfSchool(1)));
  const auto page = await(service.schoolStudents(1));
  ASSERT_TRUE(page && *page);
  EXPECT_EQ(*refreshes, 1);
  EXPECT_EQ(server.requests().back().path, "/api/students/quick-list/1/");

  const StudentService stillNone(session(signIn(3), userWithoutSchool()));
  // The first half of the test has already left a request in the log, which would spoil the check
  // for an empty one below.
  server.clearRequests();
  const auto failed = await(stillNone.schoolStudents(1));
  ASSERT_TRUE(failed && !*failed);
  EXPECT_EQ(failed->error().code, 10061);
  EXPECT_TRUE(server.requests().empty());  // never a path with an empty school id
}

TEST_F(StudentServiceTest, CreatedStudentFromEachReplyShape) {
  // Exactly one of id and code is set in a row. The new student may come wrapped in "student",
  // wrapped in "data" or bare. A 422 keeps its status as the code, while a non-JSON 500 and a list
  // in place of the student both become 10061.
  struct Case {
    Reply reply;
    std::optional<qint64> id;
    std::optional<int> code;
  } cases[] = {
      {Reply::json(201, R"({"student":{"id":8}})"), 8, {}},
      {Reply::json(201, R"({"data":{"id":9}})"), 9, {}},
      {Reply::json(200, R"({"id":10,"no":"A1"})"), 10, {}},
      {Reply::json(422, R"({"errors":{"admission_number":["taken"]}})"), {}, 422},
      {Reply::text(500, "oops"), {}, 10061},
      {Reply::json(201, R"({"student":[1]})"), {}, 10061},
  };
  for (const auto& c : cases) {
    server.script("POST", "/api/students/quick-create", c.reply, 1);
    const auto created = await(signedIn().createStudent(QStringLiteral(R"({"first_name":"A"})")));
    ASSERT_TRUE(created);
    EXPECT_EQ(server.requests().back().body, R"({"first_name":"A"})");  // sent unchanged
    if (c.id) {
      ASSERT_TRUE(*created);
      EXPECT_EQ(created->value().id.number, *c.id);
    } else {
      ASSERT_FALSE(*created);
      EXPECT_EQ(created->error().code, c.code);
    }
  }
  // Each scripted reply served one request, so this call reaches the demo's own validation. Its
  // errors stay available as JSON, keyed by field name.
  const auto refused = await(signedIn().createStudent(QStringLiteral("{}")));
  ASSERT_TRUE(refused && !*refused);
  ASSERT_TRUE(refused->error().errorsJson());
  EXPECT_TRUE(refused->error().errorsJson()->at("errors").contains("first_name"));
}

TEST_F(StudentServiceTest, StatusAndDelete) {
  const auto off = await(signedIn().updateStatus(QStringLiteral("2"), false));
  ASSERT_TRUE(off && *off);
  EXPECT_EQ(server.requests().back().method, "PATCH");
  EXPECT_EQ(server.requests().back().path, "/api/students/status/2");
  EXPECT_EQ(server.requests().back().body, R"({"status":false})");

  const auto gone = await(signedIn().deleteStudent(QStringLiteral("2")));
  ASSERT_TRUE(gone && *gone);
  EXPECT_EQ(server.requests().back().method, "DELETE");
  // Depends on the delete just before it: student 2 is gone from the demo by now, so the same call
  // is refused.
  const auto again = await(signedIn().deleteStudent(QStringLiteral("2")));
  ASSERT_TRUE(again && !*again);
  ASSERT_TRUE(again->error().errorsText());  // the raw reply text, not decoded
  EXPECT_EQ(*again->error().errorsText(), QStringLiteral(R"({"message":"Not found."})"));

  const StudentService noToken(session(std::nullopt, userOfSchool(1)));
  server.clearRequests();
  EXPECT_EQ(await(noToken.updateStatus(QStringLiteral("2"), true))->error().code, 401);
  EXPECT_EQ(await(noToken.deleteStudent(QStringLiteral("2")))->error().code, 401);
  EXPECT_EQ(await(noToken.createStudent(QStringLiteral("{}")))->error().code, 401);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(StudentServiceTest, CsvImportCreatesUsableRowsInOrder) {
  // Of three data rows the second has five fields and is skipped. The last one holds a comma and
  // doubled quotes inside quoted fields: its second field decodes to a","school_id":"9, which
  // would add a second school_id if it were pasted into the JSON unescaped.
  pick(
      "First,Last,Adm,Password\n"
      "Ann,Otieno,ADM-2001,pw1\n"
      "Too,Many,ADM-2002,pw2,extra\n"
      "\"Bo, Jr\",\"a\"\",\"\"school_id\"\":\"\"9\",ADM-2003,pw3\n");
  std::vector<std::pair<int, int>> progress;
  const auto imported =
      await(signedIn().createFromCSV([&](int done, int total) { progress.emplace_back(done, total); }));
  // Three layers are opened in turn: the call finished, a file was chosen, and the import
  // succeeded.
  ASSERT_TRUE(imported && *imported);
  ASSERT_TRUE(**imported);
  EXPECT_EQ((**imported).value().size(), 2u);
  // The total counts usable rows, so it is 2 and not 3, and progress moves once for each created
  // student.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

  std::vector<std::string> bodies;
  for (const auto& r : server.requests())
    if (r.path == "/api/students/quick-create") bodies.push_back(r.body);
  // Whole bodies are compared as text, so key order counts. The admission number is also sent as
  // the student number, and the school id comes from the session, not from the file.
  EXPECT_EQ(
      bodies,
      (std::vector<std::string>{
          R"({"first_name":"Ann","last_name":"Otieno","school_id":"1","admission_number":"ADM-2001","student_number":"ADM-2001","password":"pw1"})",
          // a quote in a field stays inside its value
          R"({"first_name":"Bo, Jr","last_name":"a\",\"school_id\":\"9","school_id":"1","admission_number":"ADM-2003","student_number":"ADM-2003","password":"pw3"})"}));
}

TEST_F(StudentServiceTest, CsvImportOutcomes) {
  // A header with one good row is already too few. In the malformed row, byte C3 opens a two-byte
  // UTF-8 sequence that 28 cannot complete. The UTF-16 text is 8 + 11 + 11 = 30 units of two
  // bytes, and its length is passed explicitly because QByteArray would otherwise stop at the
  // first NUL.
  struct Case {
    const char* name;
    std::optional<QByteArray> file;  // nothing: the dialog is cancelled
    bool signedInUser;
    std::optional<int> code;  // nothing: no result at all
  } cases[] = {
      {"cancelled", std::nullopt, true, std::nullopt},
      {"a header and one row are too few", QByteArray("h,h,h,h\nA,B,ADM-3001,pw\n"), true, 10062},
      {"no usable row", QByteArray("h,h,h,h\nA,B\nC,D\n"), true, 10062},
      {"no signed-in user", QByteArray("h,h,h,h\nA,B,X-1,pw\nC,D,X-2,pw\n"), false, 10062},
      {"malformed UTF-8", QByteArray("h,h,h,h\nA,B,X-1,p\xC3\x28\nC,D,X-2,pw\n"), true, 10061},
      // Read as UTF-8 its NUL bytes would go into every field.
      {"UTF-16 without a byte order mark",
       QByteArray(reinterpret_cast<const char*>(u"h,h,h,h\nA,B,X-1,pw\nC,D,X-2,pw\n"), 2 * 30), true, 10061},
  };
  for (const auto& c : cases) {
    server.clearRequests();
    // An empty answer stands for a cancelled dialog. It is cleared for each row, since the path
    // picked by an earlier row would otherwise remain.
    files->answer.reset();
    if (c.file) pick(*c.file);
    const StudentService service(
        session(signIn(3), c.signedInUser ? std::optional(userOfSchool(1)) : std::nullopt));
    const auto imported = await(service.createFromCSV());
    ASSERT_TRUE(imported) << c.name;
    if (!c.code) {
      EXPECT_FALSE(*imported) << c.name;
    } else {
      ASSERT_TRUE(*imported) << c.name;
      ASSERT_FALSE(**imported) << c.name;
      EXPECT_EQ((**imported).error().code, c.code) << c.name;
    }
    // Holds for the row without a user too, although its two data rows are good: everything is
    // checked before the first student is created, so none of these outcomes leaves a partial
    // import.
    EXPECT_TRUE(server.requests().empty()) << c.name;
  }
}

TEST_F(StudentServiceTest, FirstRefusalEndsTheImportAndKeepsTheCreated) {
  pick("h,h,h,h\nA,B,X-1,pw\nC,D,X-2,pw\nE,F,X-3,pw\nG,H,X-4,pw\nI,J,X-5,pw\n");
  int created = 0;
  // The handler counts requests and refuses the third, so the count also shows how many rows were
  // sent.
  server.script("POST", "/api/students/quick-create", [&created](const dev::RecordedRequest&) {
    return ++created == 3 ? Reply::json(422, R"({"errors":{"admission_number":["taken"]}})")
                          : Reply::json(201, R"({"student":{"id":1}})");
  });
  std::vector<std::pair<int, int>> progress;
  const auto imported =
      await(signedIn().createFromCSV([&](int done, int total) { progress.emplace_back(done, total); }));
  ASSERT_TRUE(imported && *imported);
  ASSERT_FALSE(**imported);
  EXPECT_EQ((**imported).error().code, 422);
  // The refused request is counted as well: rows 1 to 3 were sent, rows 4 and 5 never were.
  EXPECT_EQ(created, 3);
  // Progress stops at 2 of 5, because a row is reported only after its student was created.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}}));
}

}  // namespace
}  // namespace ovk::test
