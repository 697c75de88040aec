#pragma once

#include "core/platform/scope/notifier.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

struct ClassModel;

namespace persisted {
struct Lesson;
}

// The legacy content tree (every class with its subjects, topics and lessons)
// and the class the user works in. The tree is shared by every screen: it is
// never changed in place but replaced as a whole, so code that walks a
// snapshot across waits never sees it half-updated.
class ClassProvider final : public Notifier {
  Q_OBJECT

 public:
  using ClassList = std::vector<std::shared_ptr<ClassModel>>;
  using LessonList = std::vector<std::shared_ptr<persisted::Lesson>>;

  // Starts with every class of the box "classes", in key order.
  explicit ClassProvider(QObject* parent = nullptr);
  explicit ClassProvider(SessionAccess session, QObject* parent = nullptr);
  ~ClassProvider() override;

  std::shared_ptr<const ClassList> classes() const { return _classes; }
  // Puts a freshly fetched tree in place without telling anyone.
  void setClasses(ClassList classes);
  std::shared_ptr<ClassModel> activeClass() const { return _activeClass; }

  // Restores the user's remembered class: none remembered gives the first
  // class, a remembered one that is gone gives none. Notifies.
  QCoro::Task<void> startUp();
  // Remembers the class for the user and makes it active; notifies.
  QCoro::Task<void> setClass(std::shared_ptr<ClassModel> classModel);
  QCoro::Task<void> updateClasses(ClassList classes);
  // Puts the class in place of the listed class with its id; notifies.
  void updateClass(std::shared_ptr<ClassModel> classModel);

  // Every lesson of the tree, in tree order (a lesson held twice is listed twice).
  LessonList getAllLessons() const;
  // The lessons whose media file is on disk, each given its size and its
  // class name.
  QCoro::Task<LessonList> getAllLessonsWithFilesLocally() const;
  QCoro::Task<bool> hasLessonsWithLocalFiles() const;
  // Deletes the media files of those of the lessons that have one on disk,
  // one after another; notifies once at the end.
  QCoro::Task<void> deleteLocalFiles(std::vector<qint64> lessonIds);

 private:
  SessionAccess _session;
  std::shared_ptr<const ClassList> _classes;
  std::shared_ptr<ClassModel> _activeClass;
};

}  // namespace ovk
