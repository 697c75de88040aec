// The administrator's school: its record, billing transactions, and the
// paged students and teachers with creation, deletion and status.
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ovk::dev {

namespace {

using Json = nlohmann::ordered_json;

// Page length when itemsPerPage is absent or numberOr cannot read it.
constexpr int kDefaultPerPage = 15;

// The signed-in administrator of the school in the path, or the reply refusing.
std::optional<Reply> refuseUnlessAdminOf(DemoModel& model, const RecordedRequest& request, int schoolId) {
  const DemoUser* user = model.userFor(request);
  // Who is asking is settled before what they may do: no user gives 401, a user without the right
  // gives 403.
  if (!user) return unauthenticated();
  // schoolId is optional, and an empty optional differs from every number, so an administrator
  // without a school is refused here too.
  if (user->role != "school admin" || user->schoolId != schoolId)
    return messageReply(403, "This action is unauthorized.");
  // Empty means the handler may go on; otherwise it returns the reply at once.
  return std::nullopt;
}

// For paths that name no school: the school is taken from the signed-in user instead. schoolId is
// written only on success, so a caller must look at the returned reply before using it.
std::optional<Reply> refuseUnlessAdmin(DemoModel& model, const RecordedRequest& request, int& schoolId) {
  const DemoUser* user = model.userFor(request);
  if (!user) return unauthenticated();
  if (user->role != "school admin" || !user->schoolId)
    return messageReply(403, "This action is unauthorized.");
  schoolId = *user->schoolId;
  return std::nullopt;
}

// Reads digits only, so "-5", "+5" and " 5" give the fallback while "0012" gives 12. The empty
// text needs its own test, because all_of holds for an empty range and stoi would then throw.
int numberOr(const std::string& text, int fallback) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return fallback;
  // At most six digits are read, which keeps stoi from throwing on overflow and bounds the page
  // arithmetic: "999999" is read, "1000000" gives the fallback.
  return text.size() > 6 ? fallback : std::stoi(text);
}

// {"data": [...], "meta": {...}} of one page of `items`; only the records of
// that page are written out, so a school of thousands answers as fast as a small one.
template <typename T, typename ToJson>
Json page(const std::vector<const T*>& items, const RecordedRequest& request, ToJson toJson) {
  // At least one record a page, since itemsPerPage=0 would otherwise divide by zero below.
  const int perPage = std::max(1, numberOr(request.queryParam("itemsPerPage").value_or(""), kDefaultPerPage));
  const int total = static_cast<int>(items.size());
  // Rounds up: 31 records at 15 a page give (31 + 14) / 15 = 3 pages. An empty list still has page
  // 1, which also keeps the upper bound of the clamp from falling below its lower one.
  const int lastPage = std::max(1, (total + perPage - 1) / perPage);
  // A page out of range is moved to the nearest one, not refused: of 3 pages, 9 shows page 3 and 0
  // shows page 1.
  const int current = std::clamp(numberOr(request.queryParam("currentPage").value_or(""), 1), 1, lastPage);
  Json data = Json::array();
  // Page 3 at 15 a page starts at index 30; with 31 records the loop ends at min(31, 45), so it
  // writes one record.
  const int first = (current - 1) * perPage;
  for (int i = first; i < std::min(total, first + perPage); ++i)
    data.push_back(toJson(*items[static_cast<std::size_t>(i)]));
  // "from" and "to" count from one and include both ends: page 2 of 31 records at 15 a page reads
  // 16 to 30. An empty list has null for both.
  return Json{{"data", data},
              {"meta",
               {{"current_page", current},
                {"from", total == 0 ? Json() : Json(first + 1)},
                {"last_page", lastPage},
                {"per_page", perPage},
                {"to", total == 0 ? Json() : Json(first + static_cast<int>(data.size()))},
                {"total", total}}}};
}

// The records of `list` that belong to the school `id`.
template <typename List>
std::vector<const typename List::value_type*> ofSchool(const List& list, int id) {
  // Holds pointers into the model's own list, in its order, instead of copies. They must be used
  // up before that list changes, as the handlers do by building the page in the same expression.
  std::vector<const typename List::value_type*> out;
  for (const auto& x : list)
    if (x.schoolId == id) out.push_back(&x);
  return out;
}

// The counts of students, teachers and transactions are taken afresh on each call by walking the
// model's lists. users_count is one more than students and teachers together, so 30 and 4 give 35.
// The statuses, the county, subscriptions_count and notes_count are fixed values, the same for any
// school.
Json schoolRecordJson(const DemoModel& model, const DemoSchool& school) {
  const auto count = [&](const auto& list) {
    return std::count_if(list.begin(), list.end(), [&](const auto& x) { return x.schoolId == school.id; });
  };
  return Json{{"id", school.id},
              {"name", school.name},
              {"school_code", school.code},
              {"phone_no", school.phoneNo},
              {"email", school.email},
              {"status", true},
              {"payment_status", true},
              {"subscription_status", "active"},
              {"county", {{"id", 47}, {"name", "Nairobi"}}},
              {"students_count", count(model.schoolStudents)},
              {"teachers_count", count(model.teachers)},
              {"users_count", count(model.schoolStudents) + count(model.teachers) + 1},
              {"transactions_count", count(model.transactions)},
              {"subscriptions_count", 1},
              {"notes_count", 0},
              {"subscription", schoolSubscriptionJson(model, school)}};
}

// An empty email or phone is written as null, not as an empty text, and the username is null for
// everyone. Students pass both as empty, so theirs are null.
Json personJson(int id, const std::string& first, const std::string& last, const std::string& email,
                const std::string& phone, const char* role) {
  return Json{{"id", id},           {"first_name", first},
              {"last_name", last},  {"email", email.empty() ? Json() : Json(email)},
              {"username", Json()}, {"phone_no", phone.empty() ? Json() : Json(phone)},
              {"role", role}};
}

// The nested user has an id of its own, derived from the record's: student 7 is user 1007, while
// teacher 7 is user 2007 in teacherJson. Deletion and status changes go by the outer id.
Json studentJson(const DemoSchoolStudent& s) {
  return Json{{"id", s.id},
              {"no", s.admissionNumber},
              {"status", s.status},
              {"user", personJson(1000 + s.id, s.firstName, s.lastName, "", "", "student")}};
}

Json teacherJson(const DemoTeacher& t) {
  return Json{{"id", t.id},
              {"status", t.status},
              {"user", personJson(2000 + t.id, t.firstName, t.lastName, t.email, t.phone, "teacher")}};
}

// A failed payment keeps its amount but reports 0 as received; a missing receipt number stays in
// the reply as null.
Json transactionJson(const DemoModel& model, const DemoTransaction& t) {
  Json out{{"id", t.id},
           {"code", t.code},
           {"plan_name", t.planName},
           {"amount", t.amount},
           {"amount_received", t.success ? Json(t.amount) : Json(0)},
           {"mpesa_receipt_no", t.receiptNo.empty() ? Json() : Json(t.receiptNo)},
           {"phone_no", t.phoneNo},
           {"status", t.success ? "success" : "failed"},
           {"payment_method", t.paymentMethod},
           {"currency", "KES"},
           {"created_at", t.createdAt}};
  // Without a plan name or a subscription the key is left out altogether, so a reader has to test
  // for its presence and not for null.
  if (t.planName.empty()) out.erase("plan_name");
  if (!t.subscriptionId.empty()) out["subscription"] = transactionSubscriptionJson(model, t.subscriptionId);
  return out;
}

// 422 with one message per missing field, or nothing when all are there.
std::optional<Reply> requireFields(const Json& body, std::initializer_list<const char*> keys) {
  // All keys are checked before replying, so one reply names every missing field. As textOrEmpty
  // reads them, a number or null counts as missing too, but a text of blanks passes.
  Json errors = Json::object();
  for (const char* key : keys) {
    if (textOrEmpty(body, key).empty()) {
      std::string name = key;
      // Only the message gets the blanks: "first_name" stays the key, and its text reads "The
      // first name field is required."
      std::replace(name.begin(), name.end(), '_', ' ');
      errors[key] = Json::array({"The " + name + " field is required."});
    }
  }
  if (errors.empty()) return std::nullopt;
  return jsonReply(422, Json{{"message", "The given data was invalid."}, {"errors", errors}}.dump());
}

// DELETE and PATCH status of a list of people, by id within the admin's school.
template <typename List>
void registerChanges(RouteTable& routes, DemoModel& model, List DemoModel::*list, const std::string& base) {
  // The pointer to member lets the same two handlers serve either list. The model is captured by
  // reference and must outlive the routes, whereas base is used up here in building the paths.
  routes.del("/api/" + base + "/delete/:id", [&model, list](const RecordedRequest& request) {
    int schoolId = 0;
    if (auto refused = refuseUnlessAdmin(model, request, schoolId)) return *refused;
    const int id = numberOr(request.param("id"), -1);
    // Id and school are matched together, so a record of another school gets the same 404 as an id
    // that does not exist.
    if (!(model.*list).eraseFirst([&](const auto& p) { return p.id == id && p.schoolId == schoolId; }))
      return messageReply(404, "Not found.");
    return messageReply(200, "Deleted.");
  });
  routes.patch("/api/" + base + "/status/:id", [&model, list](const RecordedRequest& request) {
    int schoolId = 0;
    if (auto refused = refuseUnlessAdmin(model, request, schoolId)) return *refused;
    const Json body = Json::parse(request.body, nullptr, false);
    // The order matters: body is const, and operator[] on a const object requires the key to
    // exist, so contains comes first. The texts "true" and "false" and the numbers 0 and 1 are
    // refused.
    if (!body.is_object() || !body.contains("status") || !body["status"].is_boolean())
      return jsonReply(422, Json{{"message", "The status must be true or false."},
                                 {"errors", {{"status", Json::array({"The status must be true or false."})}}}}
                                .dump());
    const int id = numberOr(request.param("id"), -1);
    const bool status = body["status"].get<bool>();
    if (!(model.*list)
             .editFirst([&](const auto& p) { return p.id == id && p.schoolId == schoolId; },
                        [status](auto& p) { p.status = status; }))
      return messageReply(404, "Not found.");
    return messageReply(200, "Status updated.");
  });
}

}  // namespace

// The read routes take the school's id from the path and check it against the user; the creating
// and changing routes take it from the user alone.
void registerSchoolRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/api/school/show/:id", [&model](const RecordedRequest& request) {
    // An id that is not a plain number becomes -1, a value no path can spell since numberOr
    // accepts no sign.
    const int id = numberOr(request.param("id"), -1);
    if (auto refused = refuseUnlessAdminOf(model, request, id)) return *refused;
    // Reached only when the id equals the administrator's own schoolId, which must name a school
    // in the model, as the result is dereferenced.
    return jsonReply(200, Json{{"school", schoolRecordJson(model, *model.schoolById(id))}}.dump());
  });

  routes.get("/api/school/billing/:id/", [&model](const RecordedRequest& request) {
    const int id = numberOr(request.param("id"), -1);
    if (auto refused = refuseUnlessAdminOf(model, request, id)) return *refused;
    // page hands over only the record, so the lambda brings along the model that transactionJson
    // needs to look up the subscription.
    return jsonReply(200, page(ofSchool(model.transactions, id), request, [&model](const DemoTransaction& t) {
                            return transactionJson(model, t);
                          }).dump());
  });

  routes.get("/api/students/quick-list/:id/", [&model](const RecordedRequest& request) {
    const int id = numberOr(request.param("id"), -1);
    if (auto refused = refuseUnlessAdminOf(model, request, id)) return *refused;
    return jsonReply(200, page(ofSchool(model.schoolStudents, id), request, studentJson).dump());
  });

  routes.get("/api/school/teachers/:id/", [&model](const RecordedRequest& request) {
    const int id = numberOr(request.param("id"), -1);
    if (auto refused = refuseUnlessAdminOf(model, request, id)) return *refused;
    return jsonReply(200, page(ofSchool(model.teachers, id), request, teacherJson).dump());
  });

  routes.post("/api/students/quick-create", [&model](const RecordedRequest& request) {
    int schoolId = 0;
    if (auto refused = refuseUnlessAdmin(model, request, schoolId)) return *refused;
    const Json body = Json::parse(request.body, nullptr, false);
    // Stricter than objectBody: a body that is no object is answered with 400 here, and 422 is
    // kept for an object with missing or taken values.
    if (!body.is_object()) return messageReply(400, "The body must be a JSON object.");
    if (auto invalid = requireFields(body, {"first_name", "last_name", "admission_number", "password"}))
      return *invalid;
    const std::string number = textOrEmpty(body, "admission_number");
    // The key is made from the school as well as the number. This runs after requireFields, so the
    // number is not empty.
    if (model.schoolStudents.taken(admissionKey(schoolId, number))) {
      return jsonReply(
          422, Json{{"message", "The given data was invalid."},
                    {"errors", {{"admission_number", {"The admission number has already been taken."}}}}}
                   .dump());
    }
    // The id is drawn only after the checks, so a refused request uses none up. Students and
    // teachers share the counter: if it stands at 50, a new student gets 51 and the teacher
    // created next 52. The values are positional and must follow the order of the struct's
    // members.
    DemoSchoolStudent s{++model.nextId,
                        schoolId,
                        textOrEmpty(body, "first_name"),
                        textOrEmpty(body, "last_name"),
                        number,
                        textOrEmpty(body, "password"),
                        true};
    model.schoolStudents.add(s);
    return jsonReply(201, Json{{"message", "Student created."}, {"student", studentJson(s)}}.dump());
  });

  routes.post("/api/create-teacher", [&model](const RecordedRequest& request) {
    int schoolId = 0;
    if (auto refused = refuseUnlessAdmin(model, request, schoolId)) return *refused;
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return messageReply(400, "The body must be a JSON object.");
    if (auto invalid = requireFields(body, {"first_name", "last_name", "phone", "email", "password"}))
      return *invalid;
    const std::string email = textOrEmpty(body, "email");
    // Looked up by the email alone, without the school, unlike a student's admission number.
    if (model.teachers.taken(email)) {
      return jsonReply(422, Json{{"message", "The given data was invalid."},
                                 {"errors", {{"email", {"The email has already been taken."}}}}}
                                .dump());
    }
    DemoTeacher t{++model.nextId,
                  schoolId,
                  textOrEmpty(body, "first_name"),
                  textOrEmpty(body, "last_name"),
                  textOrEmpty(body, "phone"),
                  email,
                  textOrEmpty(body, "password"),
                  true};
    model.teachers.add(t);
    return jsonReply(201, Json{{"message", "Teacher created."}, {"teacher", teacherJson(t)}}.dump());
  });

  // Adds /api/students/delete/:id and /api/students/status/:id; the next call does the same under
  // /api/teachers.
  registerChanges(routes, model, &DemoModel::schoolStudents, "students");
  registerChanges(routes, model, &DemoModel::teachers, "teachers");
}

}  // namespace ovk::dev
