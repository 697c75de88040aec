#pragma once

// The in-memory back end behind the demo routes: accounts, learner profiles,
// one school and one programme level with its units, topics and lessons, and
// the media files it serves itself. Areas add their own fields here (or in
// model/<area>.h included from here).

#include "model/billing.h"
#include "model/demo_time.h"
#include "model/learning.h"
#include "model/people_roll.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovk::dev {

struct RecordedRequest;

struct DemoSchool {
  int id = 0;
  std::string name, code, email, phoneNo;
  std::string subscriptionId{};  // the school's current subscription; empty for none
};

struct DemoUser {
  int id = 0;
  std::string firstName, lastName, email, username, phoneNo;
  std::string password;
  std::string role;  // "student" or "school admin"
  std::optional<int> schoolId;
  std::optional<std::string> admissionNumber;  // students who sign in with their school
};

struct DemoProfile {
  std::string id;
  int userId = 0;
  std::string name;
  std::optional<std::string> pin;  // nothing = no PIN set yet
  std::string pinSetAt;            // ISO-8601, empty without a PIN
  int levelId = 0;
};

struct DemoLevel {
  int id = 0;
  std::string code, name;
};

struct DemoUnit {
  int id = 0;
  int levelId = 0;
  std::string name;
};

// One medium of a lesson or a topic, by its media type ("VIDEO", "AUDIO_AI",
// "NOTES", "SYLLABUS", ...).
struct DemoMedium {
  std::string mediaType;
  std::string file;  // served under /media/<file>
};

struct DemoTopic {
  int id = 0;
  int unitId = 0;
  std::string name;
  std::vector<DemoMedium> media{};  // none: the notes of its first lesson with some, as "SYLLABUS"
};

struct DemoLesson {
  int id = 0;
  int topicId = 0;
  std::string name;
  std::string mediaType;            // "audio" or "pdf"
  std::string mediaFile;            // served under /media/<file>
  std::string notesFile;            // a PDF under /media/<file>, may be empty
  std::vector<DemoMedium> media{};  // when given, the lesson's media in place of mediaType and mediaFile
};

struct DemoMediaFile {
  std::string contentType;
  std::string bytes;
};

class DemoModel {
 public:
  DemoModel();  // loads the demo data

  std::vector<DemoSchool> schools;
  std::vector<DemoUser> users;
  std::vector<DemoProfile> profiles;
  std::vector<DemoLevel> levels;
  std::vector<DemoUnit> units;
  std::vector<DemoTopic> topics;
  std::vector<DemoLesson> lessons;
  std::map<std::string, DemoMediaFile> media;  // by file name
  // By file name: the size lesson lists announce instead of the file's own
  // (the offline-download demo); -1 announces none.
  std::map<std::string, long long> announcedSizes;
  // The demo run's class 1 of the legacy flow's downloads (routes/download_demo.cpp).
  bool downloadDemo = false;
  bool downloadDemoAnsweredBusy = false;  // its busy file's one 503 went out

  // Payments and the school's people (routes/payment_routes.cpp, routes/school_routes.cpp).
  std::vector<DemoPaymentSchedule> paymentSchedules;
  // Individual schedules priced for some programmes only (by code); a
  // programme with none of its own has the schedules listed for none.
  std::map<std::string, std::vector<std::string>> schedulePrograms;
  std::vector<DemoSubscription> subscriptions;
  DemoPaymentRules paymentRules;
  PeopleRoll<DemoSchoolStudent> schoolStudents;
  PeopleRoll<DemoTeacher> teachers;
  std::vector<DemoTransaction> transactions;
  int nextId = 100;  // for records created through the API

  // Catalogue, progress, bookmarks and PIN attempts (routes/learning_routes.cpp).
  DemoLearning learning;

  DemoUser* userById(int id);
  DemoUser* userByEmail(const std::string& email);
  DemoSchool* schoolById(int id);
  DemoSchool* schoolByCode(const std::string& code);
  const DemoMediaFile* mediaFile(const std::string& name) const;

  // Bearer tokens: a fresh one per sign-in, dropped on sign-out.
  std::string issueToken(int userId);
  void revokeToken(const std::string& token);
  // The user of the request's "Authorization: Bearer <token>", or nullptr.
  DemoUser* userFor(const RecordedRequest& request);

  // An absolute URL on this server for a media file, from the request's Host.
  static std::string mediaUrl(const RecordedRequest& request, const std::string& file);

 private:
  std::map<std::string, int> _tokens;
  unsigned _tokenCounter = 0;
};

// Generated media: a short mono 16-bit WAV tone and a small valid PDF whose
// pages carry the given lines of text (one page per entry).
std::string makeWavTone(double seconds, int sampleRate, double frequency);
std::string makePdf(const std::vector<std::string>& pageTexts);

}  // namespace ovk::dev
