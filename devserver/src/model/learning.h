#pragma once

// Demo data of the learner's road: the catalogue above the demo level
// (education track, certification, programme), each profile's lesson
// progress (which is also its history), bookmarks, chosen qualifications and
// PIN attempts. Levels, units, topics, lessons and profiles are the demo
// model's own.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovk::dev {

struct DemoEducationTrack {
  int id = 0;
  std::string code, name;
};

struct DemoCertification {
  int id = 0;
  int educationTrackId = 0;
  std::string code, name;
};

struct DemoProgram {
  int id = 0;
  int certificationId = 0;
  std::string code, name;
  std::vector<int> levelIds;
};

// One profile's progress through one lesson; a history row.
struct DemoLessonProgress {
  std::string id;  // "h-<n>"
  std::string profileId;
  int lessonId = 0;
  std::string mediaId;
  double position = 0;
  std::string positionUnit;
  std::optional<double> duration;
  bool completed = false;
  std::string startedAt, lastActivityAt, completedAt;  // ISO-8601; completedAt empty until completed
  long long touched = 0;                               // order of the last report
};

struct DemoBookmark {
  std::string id;  // "b-<n>"
  std::string profileId;
  int lessonId = 0;
  std::string createdAt;
};

struct DemoQualification {
  std::string id;  // "pq-<n>" for profile "p-<n>", as the payment routes link them
  std::string profileId;
  std::optional<std::string> educationTrackCode, certificationCode;
  std::string programCode;
};

struct DemoPinAttempts {
  int failures = 0;
  long long lockedUntil = 0;  // seconds since the epoch
};

struct DemoLearning {
  DemoLearning();  // the demo catalogue and Amani's first steps

  static constexpr int kPinAttempts = 5;
  static constexpr int kPinLockSeconds = 60;

  std::vector<DemoEducationTrack> educationTracks;
  std::vector<DemoCertification> certifications;
  std::vector<DemoProgram> programs;
  std::vector<DemoLessonProgress> progress;
  std::vector<DemoBookmark> bookmarks;
  std::vector<DemoQualification> qualifications;
  std::map<std::string, DemoPinAttempts> pinAttempts;  // by profile id
  long long reports = 0;
  int nextId = 1;
};

}  // namespace ovk::dev
