#pragma once

#include "core/errors/result_error.h"
#include "core/models/lookups/lookups.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

// The back end's read-only catalogue. The bearer goes along only when the
// session has a non-empty token; without one the request still goes out and
// the server decides.
class LookupsService final {
 public:
  LookupsService() = default;
  Q_DISABLE_COPY_MOVE(LookupsService)
  QCoro::Task<ResultError<std::vector<EducationTrack>>> getEducationTracks() const;
  QCoro::Task<ResultError<std::vector<Certification>>> getCertifications(QString educationTrackId) const;
  QCoro::Task<ResultError<std::vector<ProgramOption>>> getPrograms(QString certificationId) const;
  QCoro::Task<ResultError<std::vector<ProgramLevel>>> getProgramLevels(QString programId) const;
  QCoro::Task<ResultError<std::vector<ProgramLevel>>> getProgramLevelsByCertification(
      QString certificationCode) const;
  QCoro::Task<ResultError<std::vector<Unit>>> getUnits(QString programId) const;
  QCoro::Task<ResultError<std::vector<Unit>>> getUnitsByLevel(QString programLevelId) const;
  QCoro::Task<ResultError<std::vector<catalogue::Topic>>> getTopics(QString unitId) const;
  // The individual price schedules of a programme (its three codes).
  QCoro::Task<ResultError<std::vector<SubscriptionPlanLookup>>> getPricesForProgram(
      QString certificationCode, QString educationTrackCode, QString programCode) const;
  QCoro::Task<ResultError<std::vector<catalogue::Topic>>> getUnitTopicsWithProgress(QString profileId,
                                                                                    QString unitId) const;
  QCoro::Task<ResultError<std::vector<catalogue::Lesson>>> getTopicLessons(QString topicId) const;
  QCoro::Task<ResultError<std::vector<LessonNote>>> getLessonNotes(QString lessonId) const;

 private:
  SessionAccess _session = SessionAccess::standard();
};

}  // namespace ovk
