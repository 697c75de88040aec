/*
 * Gives administrators' code the teacher operations by forwarding each one to a single
 * SchoolPeopleService<Teacher> held by value. Tasks, pages and errors come back from it unchanged,
 * and the JSON texts and ids are moved on, not parsed here.
 */
#pragma once

#include "core/models/teacher.h"
#include "core/services/school_people_service.h"

namespace ovk {

// The teachers of the administrator's school.
class TeacherService final {
 public:
  Q_DISABLE_COPY_MOVE(TeacherService)
  using Service = SchoolPeopleService<Teacher>;
  using Page = Service::Page;
  using Progress = Service::Progress;

  // Explicit, so a SessionAccess does not turn into a TeacherService by itself.
  explicit TeacherService(SessionAccess session = SessionAccess::standard());

  // GET /api/school/teachers/{school id}/?itemsPerPage=15&currentPage={page}
  QCoro::Task<ResultError<Page>> teachers(int page) const { return _service.list(page); }
  QCoro::Task<ResultError<Teacher>> createTeacher(QString jsonText) const {
    return _service.create(std::move(jsonText));
  }
  QCoro::Task<ResultError<std::vector<Teacher>>> createTeachers(std::vector<QString> jsonTexts) const {
    return _service.createMany(std::move(jsonTexts));
  }
  // Two layers to unwrap: test the outer optional first, then whether the result inside succeeded.
  // getDataFromCSV returns the same shape.
  QCoro::Task<std::optional<ResultError<std::vector<Teacher>>>> createFromCSV(
      Progress onProgress = {}) const {
    return _service.createFromCSV(std::move(onProgress));
  }
  QCoro::Task<ResultError<bool>> deleteTeacher(QString id) const { return _service.remove(std::move(id)); }
  QCoro::Task<ResultError<bool>> updateStatus(QString id, bool status) const {
    return _service.updateStatus(std::move(id), status);
  }
  QCoro::Task<std::optional<ResultError<std::vector<QString>>>> getDataFromCSV() const {
    return _service.getDataFromCSV();
  }

  // The paths, reply key and CSV columns of teachers.
  static SchoolPeopleKind kind();
  const Service& service() const { return _service; }

 private:
  Service _service;
};

}  // namespace ovk
