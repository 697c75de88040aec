/*
 * Describes teachers to a generic people service: the endpoints, the noun and a function that
 * turns one row of fields into the JSON for a new teacher, all handed over once at construction.
 */
#include "services/teacher_service.h"

namespace ovk {

SchoolPeopleKind TeacherService::kind() {
  // The row function reads f[0] to f[4] by index, so a row needs at least five fields.
  return {QStringLiteral("/api/school/teachers/"),
          QStringLiteral("/api/create-teacher"),
          QStringLiteral("/api/teachers/delete/"),
          QStringLiteral("/api/teachers/status/"),
          "teacher",
          5,
          [](const QStringList& f, const QString& schoolId) {
            // The file holds the phone number without its leading zero.
            return json::Json{
                {"first_name", json::toStd(f[0])},    {"last_name", json::toStd(f[1])},
                {"school_id", json::toStd(schoolId)}, {"phone", json::toStd(QLatin1Char('0') + f[2])},
                {"email", json::toStd(f[3])},         {"password", json::toStd(f[4])}};
          }};
}

TeacherService::TeacherService(SessionAccess session) : _service(kind(), std::move(session)) {}

}  // namespace ovk
