#pragma once

// The catalogue's education tracks, certifications, programmes and levels.

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

struct EducationTrack {
  QString id;
  QString code;
  QString name;

  static EducationTrack fromJson(const json::Json& json);
};

struct Certification {
  QString id;
  QString code;
  QString name;

  static Certification fromJson(const json::Json& json);
};

// One programme the catalogue offers, with the codes of the certification
// and the education track it sits under when the reply gives them.
struct ProgramOption {
  QString id;
  QString code;
  QString name;
  std::optional<QString> certificationCode;
  std::optional<QString> educationTrackCode;

  static ProgramOption fromJson(const json::Json& json);
};

struct ProgramLevel {
  QString id;
  QString code;
  QString name;
  std::optional<QString> programId;

  static ProgramLevel fromJson(const json::Json& json);
};

}  // namespace ovk
