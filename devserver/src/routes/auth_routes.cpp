// Session and account endpoints of the demo back end: signing in (by e-mail,
// or by admission number with the school code), refreshing a token, reading
// the signed-in user, changing the profile or the password, signing up and
// signing out.

#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace ovk::dev {
namespace {

using Json = nlohmann::ordered_json;

// Lifetime reported to the client as expires_in, in seconds.
constexpr int kTokenSeconds = 3600;

Json schoolJson(const DemoSchool& school) {
  return Json{{"id", school.id},
              {"name", school.name},
              {"school_code", school.code},
              {"phone_no", school.phoneNo},
              {"email", school.email},
              {"status", true}};
}

// The shared user reply for signing in, signing up, reading and changing the profile, so a field
// changed here changes in all of them. The role id is 2 for "school admin" and 1 for every other
// role.
Json userJson(DemoModel& model, const DemoUser& user) {
  Json out{{"id", user.id},
           {"first_name", user.firstName},
           {"last_name", user.lastName},
           {"email", user.email},
           {"username", user.username},
           {"phone_no", user.phoneNo},
           {"status", true},
           {"payment_status", true},
           {"role", {{"id", user.role == "school admin" ? 2 : 1}, {"name", user.role}}}};
  if (user.schoolId) {
    if (const DemoSchool* school = model.schoolById(*user.schoolId)) {
      out["school"] = schoolJson(*school);
      // Without a subscription the key is left out; with an id that finds no subscription it is
      // present but null.
      if (!school->subscriptionId.empty())
        out["school"]["subscription"] = schoolSubscriptionJson(model, *school);
    }
  }
  // Only users with an admission number get a "student" object; it repeats the user's id.
  if (user.admissionNumber)
    out["student"] = Json{{"id", user.id}, {"no", *user.admissionNumber}, {"status", true}};
  return out;
}

Json tokenJson(const std::string& token) {
  return Json{{"access_token", token}, {"token_type", "bearer"}, {"expires_in", kTokenSeconds}};
}

// The prefix must match exactly, including case and the blank: "Bearer abc" gives "abc". Any other
// header, or none, gives an empty string.
std::string bearerOf(const RecordedRequest& request) {
  const auto auth = request.header("Authorization").value_or("");
  return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
}

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char may hold.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Finds the account by e-mail or by school code with admission number, then checks the password
// and answers with a fresh token and the user. If the body has both keys, the e-mail decides and
// the admission number is ignored.
Reply login(DemoModel& model, const RecordedRequest& request) {
  const Json body = objectBody(request);
  const std::string password = textOrEmpty(body, "password");
  DemoUser* user = nullptr;
  if (body.contains("email")) {
    user = model.userByEmail(textOrEmpty(body, "email"));
  } else if (body.contains("admission_number")) {
    // Upper-cased so that "sch-103" finds the school stored as SCH-103.
    const DemoSchool* school = model.schoolByCode(upper(textOrEmpty(body, "school_code")));
    if (!school) return validationReply("school_code", "The selected school code is invalid.");
    for (auto& u : model.users) {
      // Admission numbers are looked up within one school, so two schools may use the same number.
      // An unset number equals no text, not even the empty one sent for a missing field.
      if (u.schoolId == school->id && u.admissionNumber == textOrEmpty(body, "admission_number")) user = &u;
    }
  } else {
    return validationReply("email", "The email field is required.");
  }
  // Comes before the account check, so a missing password is reported as a field error even when
  // no user was found.
  if (password.empty()) return validationReply("password", "The password field is required.");
  // An unknown account and a wrong password get the same answer.
  if (!user || user->password != password) return messageReply(401, "Invalid credentials");
  Json reply = tokenJson(model.issueToken(user->id));
  reply["user"] = userJson(model, *user);
  return jsonReply(200, reply.dump());
}

// Serves both sign-ups: with `school` set it creates a school and its administrator, otherwise a
// student with one profile. All checks come before the first change to the model, so a refused
// request leaves nothing behind. The reply carries no token; the client has to sign in afterwards.
Reply registerUser(DemoModel& model, const RecordedRequest& request, bool school) {
  const Json body = objectBody(request);
  const std::string email = textOrEmpty(body, "email");
  if (email.empty()) return validationReply("email", "The email field is required.");
  if (model.userByEmail(email)) return validationReply("email", "The email has already been taken.");
  if (textOrEmpty(body, "password").size() < 6) {
    return validationReply("password", "The password must be at least 6 characters.");
  }
  DemoUser user;
  // Highest id plus one rather than the list's size, so gaps in the ids cause no duplicate.
  user.id = 1 + std::max_element(model.users.begin(), model.users.end(), [](auto& a, auto& b) {
                  return a.id < b.id;
                })->id;
  user.firstName = textOrEmpty(body, "first_name");
  user.lastName = textOrEmpty(body, "last_name");
  user.email = email;
  // Without an "@" find returns npos, and the whole text becomes the user name.
  user.username = email.substr(0, email.find('@'));
  // The two forms send the phone number under different keys.
  user.phoneNo = textOrEmpty(body, school ? "phone" : "phone_number");
  user.password = textOrEmpty(body, "password");
  user.role = school ? "school admin" : "student";
  Json reply{{"message", "Account created"}};
  if (school) {
    DemoSchool s;
    s.id = static_cast<int>(model.schools.size()) + 1;
    s.name = textOrEmpty(body, "school_name");
    // School 3 gets the code SCH-103, which its students later give to sign in.
    s.code = "SCH-" + std::to_string(100 + s.id);
    s.email = email;
    s.phoneNo = user.phoneNo;
    model.schools.push_back(s);
    user.schoolId = s.id;
    reply["school"] = schoolJson(s);
  } else {
    DemoProfile profile;
    profile.id = "p-" + std::to_string(model.profiles.size() + 1);
    profile.userId = user.id;
    profile.name = user.firstName;
    // New students start on level 1, whatever the form sent.
    profile.levelId = 1;
    model.profiles.push_back(profile);
    reply["profiles"] = Json::array({Json{{"id", profile.id}, {"name", profile.name}}});
  }
  // Added after the school, because userJson looks the school up in the model by the user's
  // schoolId.
  model.users.push_back(user);
  reply["user"] = userJson(model, model.users.back());
  return jsonReply(201, reply.dump());
}

}  // namespace

void registerAuthRoutes(RouteTable& routes, DemoModel& model) {
  routes.post("/api/login", [&model](const RecordedRequest& r) { return login(model, r); });

  routes.post("/api/refresh", [&model](const RecordedRequest& r) {
    DemoUser* user = model.userFor(r);
    if (!user) return unauthenticated();
    // The user is resolved first, while the old token still counts; the client must go on with the
    // new one.
    model.revokeToken(bearerOf(r));
    return jsonReply(200, tokenJson(model.issueToken(user->id)).dump());
  });

  routes.get("/api/auth/me-full", [&model](const RecordedRequest& r) {
    DemoUser* user = model.userFor(r);
    if (!user) return unauthenticated();
    return jsonReply(200, Json{{"user", userJson(model, *user)}}.dump());
  });

  routes.patch("/api/auth/me", [&model](const RecordedRequest& r) {
    DemoUser* user = model.userFor(r);
    if (!user) return unauthenticated();
    const Json body = objectBody(r);
    const std::string email = textOrEmpty(body, "email");
    // Sending one's own unchanged address is allowed. The check precedes all assignments, so a
    // taken address leaves the other fields unchanged too.
    if (!email.empty() && email != user->email && model.userByEmail(email)) {
      return validationReply("email", "The email has already been taken.");
    }
    // A key that is present overwrites even with empty text, and an absent one keeps the old
    // value. The e-mail differs: empty is ignored, so it cannot be cleared.
    if (body.contains("first_name")) user->firstName = textOrEmpty(body, "first_name");
    if (body.contains("last_name")) user->lastName = textOrEmpty(body, "last_name");
    if (body.contains("phone_number")) user->phoneNo = textOrEmpty(body, "phone_number");
    if (!email.empty()) user->email = email;
    return jsonReply(200, Json{{"message", "Profile updated"}, {"user", userJson(model, *user)}}.dump());
  });

  routes.post("/api/users/change-password", [&model](const RecordedRequest& r) {
    DemoUser* user = model.userFor(r);
    if (!user) return unauthenticated();
    const Json body = objectBody(r);
    if (textOrEmpty(body, "current_password") != user->password) {
      return validationReply("current_password", "The current password is incorrect.");
    }
    const std::string next = textOrEmpty(body, "new_password");
    if (next.size() < 6)
      return validationReply("new_password", "The new password must be at least 6 characters.");
    // Compared after the length check, so a short password is reported as short even if the
    // confirmation differs too.
    if (next != textOrEmpty(body, "confirm_password")) {
      return validationReply("confirm_password", "The password confirmation does not match.");
    }
    user->password = next;
    return messageReply(200, "Password changed");
  });

  routes.post("/api/auth/register",
              [&model](const RecordedRequest& r) { return registerUser(model, r, false); });
  routes.post("/api/create-school",
              [&model](const RecordedRequest& r) { return registerUser(model, r, true); });

  routes.post("/api/logout", [&model](const RecordedRequest& r) {
    // A request without a valid session gets the unauthenticated reply, so a second logout with
    // the same token does not succeed.
    if (!model.userFor(r)) return unauthenticated();
    model.revokeToken(bearerOf(r));
    return messageReply(200, "Logged out");
  });
}

}  // namespace ovk::dev
