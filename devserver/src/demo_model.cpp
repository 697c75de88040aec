/*
 * Builds the demo data in memory and answers lookups on it for the routes. Rows refer to each
 * other by plain ids that nothing here checks, so a changed id must be changed in each row that
 * uses it. Sign-in state is a map from token to user id: issueToken() fills it, userFor() reads it
 * on a request and revokeToken() removes the entry. Nothing here locks; the server holds its model
 * mutex around the route handlers.
 */
#include "demo_model.h"

#include "dev_server.h"
#include "model/admin_billing.h"
#include "model/billing_history_demo.h"
#include "model/demo_video.h"
#include "model/people_demo.h"
#include "model/school_plans.h"
#include "model/secondary_catalogue.h"
#include "routes/signed_media.h"

#include <random>

namespace ovk::dev {

namespace {

// 24LL makes the whole product long long: -33 days gives -2,851,200 seconds.
std::string isoDaysFromNow(int days) { return isoFromNow(24LL * 3600 * days); }

}  // namespace

DemoModel::DemoModel() {
  schools.push_back({1, "Sunrise Academy", "SCH-001", "office@sunrise.test", "+254700000100"});

  users.push_back({1, "Amani", "Otieno", "student@ovk.test", "amani", "+254700000001", "student123",
                   "student", std::nullopt, std::nullopt});
  users.push_back({2, "Neema", "Wanjiru", "neema@sunrise.test", "neema", "+254700000002", "student123",
                   "student", 1, "ADM-1001"});
  users.push_back({3, "Joseph", "Kamau", "admin@ovk.test", "jkamau", "+254700000003", "admin123",
                   "school admin", 1, std::nullopt});

  profiles.push_back({"p-1", 1, "Amani", "1234", "2026-01-05T08:00:00Z", 1});
  profiles.push_back({"p-2", 1, "Baraka", std::nullopt, "", 1});
  profiles.push_back({"p-3", 2, "Neema", std::nullopt, "", 1});
  // Every state a profile card can show: Amani is paid up with a PIN, Baraka
  // has neither PIN nor subscription, Chiku's subscription has ended, and the
  // school covers Neema.
  profiles.push_back({"p-4", 1, "Chiku", "2468", "2026-02-10T08:00:00Z", 1});

  levels.push_back({1, "G4", "Grade 4"});
  units.push_back({1, 1, "Mathematics"});
  units.push_back({2, 1, "Science"});
  topics.push_back({1, 1, "Fractions"});
  topics.push_back({2, 2, "Parts of a plant"});
  // The file names are keys into the media map filled below; for a name without an entry
  // mediaFile() gives nullptr.
  lessons.push_back({1, 1, "What is a fraction?", "audio", "lesson-1.wav", "notes-1.pdf"});
  lessons.push_back({2, 1, "Adding fractions", "pdf", "notes-2.pdf", ""});
  lessons.push_back({3, 2, "Roots and leaves", "audio", "lesson-3.wav", "notes-2.pdf"});

  media["lesson-1.wav"] = {"audio/wav", makeWavTone(2.0, 8000, 440.0)};
  media["lesson-3.wav"] = {"audio/wav", makeWavTone(2.0, 8000, 660.0)};
  media["notes-1.pdf"] = {"application/pdf", makePdf({"Fractions: one part of a whole.", "1/2 + 1/4 = 3/4"})};
  media["notes-2.pdf"] = {"application/pdf", makePdf({"Adding fractions", "Same denominators first."})};
  addDemoVideo(*this);

  paymentSchedules.push_back({"ps-1", "monthly", "month", 1, 1500, std::nullopt, std::nullopt});
  paymentSchedules.push_back({"ps-2", "termly", "month", 4, 5000, std::nullopt, std::nullopt});
  // The last two values form adjoining ranges, 1 to 50 and 51 to 200, without overlap; the two
  // schedules above leave them empty.
  paymentSchedules.push_back({"ps-g-1", "school monthly", "month", 1, 12000, 1, 50});
  paymentSchedules.push_back({"ps-g-2", "school half-year", "month", 6, 60000, 1, 50});
  paymentSchedules.push_back({"ps-g-3", "school monthly", "month", 1, 40000, 51, 200});
  // Dates count from the moment the model is built, so at every start sub-1 is 6 days into a
  // 30-day span and sub-2 ended 3 days ago.
  subscriptions.push_back({"sub-1", "sub-1-monthly", 1, "pq-1", "mpesa", "ps-1", "+254700000001", "monthly",
                           1500, "succeeded", 0, isoDaysFromNow(-6), isoDaysFromNow(24), "{}"});
  subscriptions.push_back({"sub-2", "sub-2-monthly", 1, "pq-4", "mpesa", "ps-1", "+254700000001", "monthly",
                           1500, "succeeded", 0, isoDaysFromNow(-33), isoDaysFromNow(-3), "{}"});
  for (auto& s : billingHistoryDemo(isoDaysFromNow)) subscriptions.push_back(std::move(s));

  // The same person as user 2 above: admission number and password are repeated here, so change
  // both places together.
  schoolStudents.add({1, 1, "Neema", "Wanjiru", "ADM-1001", "student123", true});
  static const char* const firstNames[] = {
      "Akinyi", "Brian",  "Chebet", "David", "Esther", "Faith",  "George",  "Halima", "Ian",   "Jane",
      "Kevin",  "Lilian", "Moses",  "Njeri", "Omondi", "Purity", "Quentin", "Rose",   "Samuel"};
  // Id 1 is Neema's, so the 19 names take ids 2 to 20 and admission numbers ADM-1002 to ADM-1020.
  // The last field is false for ids 5, 10, 15 and 20.
  int studentId = 2;
  for (const char* name : firstNames) {
    schoolStudents.add({studentId, 1, name, "Demo", "ADM-" + std::to_string(1000 + studentId), "student123",
                        studentId % 5 != 0});
    ++studentId;
  }
  teachers.add({1, 1, "Grace", "Muthoni", "0711000001", "grace@sunrise.test", "teacher123", true});
  teachers.add({2, 1, "Peter", "Ochieng", "0711000002", "peter@sunrise.test", "teacher123", true});
  teachers.add({3, 1, "Mary", "Atieno", "0711000003", "mary@sunrise.test", "teacher123", false});
  // These receive the model with the rows above already in it; called earlier, they would see less
  // of it.
  addPeopleDemo(*this);
  addAdminBillingDemo(*this);
  addSecondaryCatalogue(*this);
  addSchoolPlans(*this);
}

// The pointer goes into the vector, so adding or removing users can leave it dangling; use it
// before such a change.
DemoUser* DemoModel::userById(int id) {
  for (auto& u : users)
    if (u.id == id) return &u;
  return nullptr;
}

DemoUser* DemoModel::userByEmail(const std::string& email) {
  for (auto& u : users)
    if (u.email == email) return &u;
  return nullptr;
}

DemoSchool* DemoModel::schoolById(int id) {
  for (auto& s : schools)
    if (s.id == id) return &s;
  return nullptr;
}

// The match is exact, case included: "sch-001" does not find "SCH-001".
DemoSchool* DemoModel::schoolByCode(const std::string& code) {
  for (auto& s : schools)
    if (s.code == code) return &s;
  return nullptr;
}

const DemoMediaFile* DemoModel::mediaFile(const std::string& name) const {
  const auto it = media.find(name);
  return it == media.end() ? nullptr : &it->second;
}

std::string DemoModel::issueToken(int userId) {
  // Each thread has its own generator, so server workers share no random state.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  // The counter keeps tokens distinct even if two random numbers were equal; user 1's first
  // sign-in gives "demo-1-1-" and a random number.
  std::string token = "demo-" + std::to_string(userId) + "-" + std::to_string(++_tokenCounter) + "-" +
                      std::to_string(random());
  _tokens[token] = userId;
  return token;
}

void DemoModel::revokeToken(const std::string& token) { _tokens.erase(token); }

DemoUser* DemoModel::userFor(const RecordedRequest& request) {
  const auto auth = request.header("Authorization");
  static const std::string prefix = "Bearer ";
  // A header shorter than the prefix simply compares unequal, so substr() below never starts past
  // its end.
  if (!auth || auth->compare(0, prefix.size(), prefix) != 0) return nullptr;
  const auto it = _tokens.find(auth->substr(prefix.size()));
  // A known token can still give nullptr, when its user is no longer in the list.
  return it == _tokens.end() ? nullptr : userById(it->second);
}

std::string DemoModel::mediaUrl(const RecordedRequest& request, const std::string& file) {
  // Using the Host header gives the client back the address and port it connected to.
  return "http://" + request.header("Host").value_or("127.0.0.1") + signedMediaPath(file);
}

}  // namespace ovk::dev
