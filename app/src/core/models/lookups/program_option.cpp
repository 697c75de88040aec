/*
 * Reads tracks, certifications, programmes and levels from JSON, each checking that it was given
 * an object before it reads a field. Ids, codes and names are plain texts, while a parent's code
 * or id stays optional.
 */
#include "core/models/lookups/program_option.h"

namespace ovk {

EducationTrack EducationTrack::fromJson(const json::Json& json) {
  json::requireObject(json, "education track");
  return {json::textOr(json, "id"), json::textOr(json, "code"), json::textOr(json, "name")};
}

Certification Certification::fromJson(const json::Json& json) {
  json::requireObject(json, "certification");
  return {json::textOr(json, "id"), json::textOr(json, "code"), json::textOr(json, "name")};
}

ProgramOption ProgramOption::fromJson(const json::Json& json) {
  json::requireObject(json, "program");
  ProgramOption option{
      json::textOr(json, "id"), json::textOr(json, "code"), json::textOr(json, "name"), {}, {}};
  if (const json::Json* certification = json::object(json, "certification")) {
    option.certificationCode = json::textOf(*certification, "code");
    // The track is looked up inside the certification, so a programme without a certification has
    // neither code, even if "education_track" stands beside it.
    if (const json::Json* track = json::object(*certification, "education_track"))
      option.educationTrackCode = json::textOf(*track, "code");
  }
  return option;
}

ProgramLevel ProgramLevel::fromJson(const json::Json& json) {
  json::requireObject(json, "program level");
  return {json::textOr(json, "id"), json::textOr(json, "code"), json::textOr(json, "name"),
          json::textOf(json, "program_id")};
}

}  // namespace ovk
