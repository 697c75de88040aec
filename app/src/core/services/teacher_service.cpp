#include "core/services/teacher_service.h"

#include "core/shared/i10n/app_locales.h"

namespace ovk {

namespace {

QString withLeadingZero(const QString& phone) {
  if (phone.startsWith(QLatin1Char('0')) || phone.startsWith(QLatin1Char('+'))) return phone;
  return QLatin1Char('0') + phone;
}

}  // namespace

SchoolPeopleKind TeacherService::kind() {
  return {QStringLiteral("/api/school/teachers/"),
          QStringLiteral("/api/create-teacher"),
          QStringLiteral("/api/teachers/delete/"),
          QStringLiteral("/api/teachers/status/"),
          "teacher",
          5,
          [](const QStringList& f, const QString& schoolId) {
            // The file usually holds the number without its leading zero; one
            // written with it, or in international form, is sent as written.
            return json::Json{
                {"first_name", json::toStd(f[0])},    {"last_name", json::toStd(f[1])},
                {"school_id", json::toStd(schoolId)}, {"phone", json::toStd(withLeadingZero(f[2]))},
                {"email", json::toStd(f[3])},         {"password", json::toStd(f[4])}};
          },
          csvColumnsOf(AppLocales::teachersTH())};
}

TeacherService::TeacherService(SessionAccess session) : _service(kind(), std::move(session)) {}

}  // namespace ovk
