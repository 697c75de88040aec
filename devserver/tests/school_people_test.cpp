#include "demo_model.h"
#include "dev_server.h"
#include "model/demo_run.h"
#include "model/people_demo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <set>

namespace ovk::dev {
namespace {

// The demo school's routes as its administrator calls them (the model's own
// replies: no connection, so a row costs a model and no server).
class AdminClient {
 public:
  using Json = nlohmann::json;
  static constexpr int kAdmin = 3;  // the administrator of school 1

  AdminClient() {
    std::lock_guard lock(server.modelMutex());
    _token = server.model().issueToken(kAdmin);
  }

  // The create's reply; the new person's id in `id` when it was made.
  Reply createStudent(const std::string& number, int* id = nullptr) {
    const Json body{{"first_name", "Tumaini"},
                    {"last_name", "Mwita"},
                    {"admission_number", number},
                    {"password", "student123"}};
    Reply reply = send("POST", "/api/students/quick-create", body.dump());
    if (id && reply.status == 201) *id = Json::parse(reply.body)["student"]["id"];
    return reply;
  }
  Reply createTeacher(const std::string& email) {
    const Json body{{"first_name", "Imani"},
                    {"last_name", "Korir"},
                    {"phone", "0711000099"},
                    {"email", email},
                    {"password", "teacher123"}};
    return send("POST", "/api/create-teacher", body.dump());
  }
  bool remove(const std::string& people, int id) {
    return send("DELETE", "/api/" + people + "/delete/" + std::to_string(id)).status == 200;
  }
  bool setStatus(const std::string& people, int id, bool status) {
    return send("PATCH", "/api/" + people + "/status/" + std::to_string(id), Json{{"status", status}}.dump())
               .status == 200;
  }
  template <typename Edit>
  void editModel(Edit edit) {
    std::lock_guard lock(server.modelMutex());
    edit(server.model());
  }

 private:
  Reply send(const std::string& method, const std::string& path, const std::string& body = {}) {
    RecordedRequest request;
    request.method = method;
    request.path = path;
    request.headers = {{"Authorization", "Bearer " + _token}, {"Content-Type", "application/json"}};
    request.body = body;
    return server.modelReply(request);
  }

  DevServer server;
  std::string _token;
};

constexpr char kNumberTaken[] =
    R"({"message":"The given data was invalid.","errors":{"admission_number":["The admission number has already been taken."]}})";
constexpr char kEmailTaken[] =
    R"({"message":"The given data was invalid.","errors":{"email":["The email has already been taken."]}})";

// Ids 500 to 502 hold GEN-00001 to GEN-00003; the large school's seed then
// gives GEN-00001 and GEN-00002 once more, to ids 503 and 504.
void holdNumbersTwice(DemoModel& model) {
  holdStudents(model, 1, generatedStudents(1, 500, 3));
  addLargeSchool(model, 2, 0);
}

// An admission number (within its school) or a teacher's e-mail is refused
// while someone holds it, whatever happened to the others who held it, and
// free again once nobody does: after creates, status changes, deletes, a new
// roll and the large school's seed.
TEST(SchoolPeopleTest, AKeyIsRefusedWhileSomeoneHoldsIt) {
  struct Case {
    const char* what;
    bool teacher;
    std::string key;
    // What happens before the create of `key`; false when a step failed.
    std::function<bool(AdminClient&)> before;
    bool taken;
  };
  const auto nothing = [](AdminClient&) { return true; };
  // Changes made on the model itself, as tests and the demo run make them.
  const auto onModel = [](void (*edit)(DemoModel&)) {
    return [edit](AdminClient& a) {
      a.editModel(edit);
      return true;
    };
  };
  const auto newRoll = onModel([](DemoModel& m) { holdStudents(m, 1, generatedStudents(1, 500, 3)); });
  const Case cases[] = {
      {"a seeded student's number", false, "ADM-1001", nothing, true},
      {"a number nobody holds", false, "ADM-9001", nothing, false},
      {"a number created before", false, "ADM-9002",
       [](AdminClient& a) { return a.createStudent("ADM-9002").status == 201; }, true},
      {"a number whose student was switched off", false, "ADM-9003",
       [](AdminClient& a) {
         int id = 0;
         return a.createStudent("ADM-9003", &id).status == 201 && a.setStatus("students", id, false);
       },
       true},
      {"a number whose student was deleted", false, "ADM-9004",
       [](AdminClient& a) {
         int id = 0;
         return a.createStudent("ADM-9004", &id).status == 201 && a.remove("students", id);
       },
       false},
      {"a seeded student's number after its deletion", false, "ADM-1001",
       [](AdminClient& a) { return a.remove("students", 1); }, false},
      {"a number the school's new roll replaced", false, "ADM-1002", newRoll, false},
      {"a number of the school's new roll", false, "GEN-00003", newRoll, true},
      {"a number of the large school", false, "GEN-00002",
       onModel([](DemoModel& m) { addLargeSchool(m, 5, 2); }), true},
      {"a number another school holds", false, "GEN-00001",
       onModel([](DemoModel& m) { holdStudents(m, 2, generatedStudents(2, 500, 3)); }), false},
      {"a number held twice, one holder deleted", false, "GEN-00001",
       [](AdminClient& a) {
         a.editModel(holdNumbersTwice);
         return a.remove("students", 500);
       },
       true},
      {"a number held twice, both deleted", false, "GEN-00001",
       [](AdminClient& a) {
         a.editModel(holdNumbersTwice);
         return a.remove("students", 503) && a.remove("students", 500);
       },
       false},
      {"a seeded teacher's e-mail", true, "grace@sunrise.test", nothing, true},
      {"an e-mail nobody holds", true, "imani@sunrise.test", nothing, false},
      {"an e-mail created before", true, "imani@sunrise.test",
       [](AdminClient& a) { return a.createTeacher("imani@sunrise.test").status == 201; }, true},
      {"an e-mail whose teacher was switched off", true, "grace@sunrise.test",
       [](AdminClient& a) { return a.setStatus("teachers", 1, false); }, true},
      {"an e-mail whose teacher was deleted", true, "grace@sunrise.test",
       [](AdminClient& a) { return a.remove("teachers", 1); }, false},
      {"an e-mail of the large school's teachers", true, "josephine.mutua1@sunrise.test",
       onModel([](DemoModel& m) { addLargeSchool(m, 0, 2); }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminClient admin;
    ASSERT_TRUE(c.before(admin));
    const Reply reply = c.teacher ? admin.createTeacher(c.key) : admin.createStudent(c.key);
    EXPECT_EQ(reply.status, c.taken ? 422 : 201);
    if (c.taken) {
      EXPECT_EQ(reply.body, c.teacher ? kEmailTaken : kNumberTaken);
    }
  }
}

// Every key the roll's people held at any point is taken exactly while
// someone in the list holds it.
template <typename Person>
void expectIndexAgrees(const PeopleRoll<Person>& roll, std::set<std::string>& keysSeen) {
  std::set<std::string> held;
  for (const Person& p : roll) held.insert(uniqueKey(p));
  keysSeen.insert(held.begin(), held.end());
  for (const std::string& key : keysSeen) EXPECT_EQ(roll.taken(key), held.contains(key)) << key;
}

// The index beside the list after each way the demo changes its people,
// one after another on one model.
TEST(SchoolPeopleTest, TheIndexAgreesWithTheList) {
  const auto byId = [](int id) { return [id](const auto& p) { return p.id == id; }; };
  const std::pair<const char*, std::function<void(DemoModel&)>> steps[] = {
      {"the seed", [](DemoModel&) {}},
      {"the large school", [](DemoModel& m) { addLargeSchool(m, 40, 12); }},
      {"a new roll for the school", [](DemoModel& m) { holdStudents(m, 1, generatedStudents(1, 900, 25)); }},
      {"a roll for another school", [](DemoModel& m) { holdStudents(m, 2, generatedStudents(2, 950, 5)); }},
      {"a number changed",
       [&](DemoModel& m) {
         m.schoolStudents.editFirst(byId(900), [](auto& s) { s.admissionNumber = "ADM-7777"; });
       }},
      {"a student moved to another school",
       [&](DemoModel& m) { m.schoolStudents.editFirst(byId(901), [](auto& s) { s.schoolId = 2; }); }},
      {"a student deleted", [&](DemoModel& m) { m.schoolStudents.eraseFirst(byId(902)); }},
      {"a teacher's e-mail changed",
       [&](DemoModel& m) {
         m.teachers.editFirst(byId(1), [](auto& t) { t.email = "grace.m@sunrise.test"; });
       }},
      {"a teacher deleted", [&](DemoModel& m) { m.teachers.eraseFirst(byId(2)); }},
      {"the demo run's long names", [](DemoModel& m) { useLongTextDemo(m); }},
  };
  DemoModel model;
  std::set<std::string> studentKeys, teacherKeys;
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step(model);
    expectIndexAgrees(model.schoolStudents, studentKeys);
    expectIndexAgrees(model.teachers, teacherKeys);
  }
}

}  // namespace
}  // namespace ovk::dev
