#pragma once

#include "core/models/student.h"
#include "core/services/school_people_service.h"

namespace ovk {

// The students of the administrator's school.
class StudentService final {
 public:
  Q_DISABLE_COPY_MOVE(StudentService)
  using Service = SchoolPeopleService<Student>;
  using Page = Service::Page;
  using Progress = Service::Progress;

  explicit StudentService(SessionAccess session = SessionAccess::standard());

  // One page of the school's students, 15 to a page: the quick list at
  // "/api/students/quick-list/<school id>/", with `page` sent as currentPage.
  QCoro::Task<ResultError<Page>> schoolStudents(int page) const { return _service.list(page); }
  QCoro::Task<ResultError<Student>> createStudent(QString jsonText) const {
    return _service.create(std::move(jsonText));
  }
  QCoro::Task<ResultError<std::vector<Student>>> createStudents(std::vector<QString> jsonTexts) const {
    return _service.createMany(std::move(jsonTexts));
  }
  QCoro::Task<std::optional<ResultError<std::vector<Student>>>> createFromCSV(
      Progress onProgress = {}) const {
    return _service.createFromCSV(std::move(onProgress));
  }
  QCoro::Task<ResultError<bool>> deleteStudent(QString id) const { return _service.remove(std::move(id)); }
  QCoro::Task<ResultError<bool>> updateStatus(QString id, bool status) const {
    return _service.updateStatus(std::move(id), status);
  }
  QCoro::Task<std::optional<ResultError<std::vector<QString>>>> getDataFromCSV() const {
    return _service.getDataFromCSV();
  }

  // The paths, reply key and CSV columns of students.
  static SchoolPeopleKind kind();
  const Service& service() const { return _service; }

 private:
  Service _service;
};

}  // namespace ovk
