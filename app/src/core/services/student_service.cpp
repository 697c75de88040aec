/*
 * Describes students to the shared SchoolPeopleService: kind() supplies the paths, the reply key,
 * the body builder and the CSV columns, and the constructor hands them over with the session.
 */
#include "core/services/student_service.h"

#include "core/shared/i10n/app_locales.h"

namespace ovk {

// The builder reads f[0] to f[3] in the order first name, last name, admission number, password,
// so a row needs those four fields.
SchoolPeopleKind StudentService::kind() {
  return {QStringLiteral("/api/students/quick-list/"),
          QStringLiteral("/api/students/quick-create"),
          QStringLiteral("/api/students/delete/"),
          QStringLiteral("/api/students/status/"),
          "student",
          4,
          [](const QStringList& f, const QString& schoolId) {
            // The admission number goes under both keys, as the add forms send it.
            return json::Json{{"first_name", json::toStd(f[0])},     {"last_name", json::toStd(f[1])},
                              {"school_id", json::toStd(schoolId)},  {"admission_number", json::toStd(f[2])},
                              {"student_number", json::toStd(f[2])}, {"password", json::toStd(f[3])}};
          },
          csvColumnsOf(AppLocales::studentsTH())};
}

StudentService::StudentService(SessionAccess session) : _service(kind(), std::move(session)) {}

}  // namespace ovk
