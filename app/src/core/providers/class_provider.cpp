/*
 * Keeps the list of classes, with their subjects, topics and lessons, and the class the user is
 * working in. The list is an unchangeable snapshot behind a shared pointer: an update puts a new
 * list in its place, and a coroutine still walking the old one keeps it alive. The model objects
 * inside are shared between snapshots, though, so a change to one shows in both. The constructor
 * loads the stored classes; startUp() then picks the active one.
 */
#include "core/providers/class_provider.h"

#include "core/models/class_model.h"
#include "core/models/id_tracker.h"
#include "core/providers/remembered_choice.h"
#include "core/services/store_boundary.h"
#include "core/shared/helpers/file_helper.h"
#include "core/shared/helpers/lesson_helper.h"
#include "core/vorn/boxes/boxes.h"

#include <QPointer>

#include <algorithm>

namespace ovk {

namespace {

// Walks class, subject, topic and lesson in list order. A missing level is skipped with what lies
// under it.
ClassProvider::LessonList lessonsOf(const ClassProvider::ClassList& classes) {
  ClassProvider::LessonList lessons;
  for (const auto& classModel : classes) {
    if (!classModel || !classModel->subjects) continue;
    for (const auto& subject : *classModel->subjects) {
      if (!subject || !subject->topics) continue;
      for (const auto& topic : *subject->topics) {
        if (!topic || !topic->lessons) continue;
        lessons.insert(lessons.end(), topic->lessons->begin(), topic->lessons->end());
      }
    }
  }
  return lessons;
}

// Works on the snapshot it is given, so a tree replaced meanwhile does not
// disturb the walk.
QCoro::Task<ClassProvider::LessonList> lessonsWithFilesLocally(
    std::shared_ptr<const ClassProvider::ClassList> classes) {
  ClassProvider::LessonList found;
  for (const auto& lesson : lessonsOf(*classes)) {
    const bool present = co_await LessonHelper::hasLocalFile(lesson);
    if (!present) continue;
    // Size and class name are written into the shared lesson itself, so they also show up in the
    // provider's own tree.
    lesson->localSize = co_await LessonHelper::space(lesson);
    const auto& classSubject = lesson->classSubject;
    lesson->className =
        classSubject && classSubject->classModel ? classSubject->classModel->name : std::nullopt;
    found.push_back(lesson);
  }
  co_return found;
}

ClassProvider::ClassList storedClasses() {
  return service::fromStore([] {
    ClassProvider::ClassList classes;
    for (auto& classModel : Boxes::classModels().values()) classes.push_back(std::move(classModel));
    return classes;
  });
}

}  // namespace

ClassProvider::ClassProvider(QObject* parent) : ClassProvider(SessionAccess::standard(), parent) {}

ClassProvider::ClassProvider(SessionAccess session, QObject* parent)
    : Notifier(parent),
      _session(std::move(session)),
      _classes(std::make_shared<const ClassList>(storedClasses())) {}

ClassProvider::~ClassProvider() = default;

void ClassProvider::setClasses(ClassList classes) {
  // Neither notifies nor touches _activeClass; that is left to the callers.
  _classes = std::make_shared<const ClassList>(std::move(classes));
}

QCoro::Task<void> ClassProvider::startUp() {
  QPointer<ClassProvider> self(this);
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  if (!self) co_return;
  const std::shared_ptr<IdTracker> record = remembered_choice::read(remembered_choice::kClass, userId);
  // This reference into the snapshot holds only because nothing below suspends, so the list cannot
  // be replaced meanwhile.
  const ClassList& classes = *_classes;
  _activeClass = nullptr;
  // With classes 4, 7 and 9: no record picks 4, a record of 7 picks 7, and a record of 5, no
  // longer listed, picks none. A record without an id also picks none.
  if (!record) {
    if (!classes.empty()) _activeClass = classes.front();
  } else if (record->id) {
    for (const auto& classModel : classes) {
      if (classModel && classModel->id == record->id) {
        _activeClass = classModel;
        break;
      }
    }
  }
  notifyListeners();
}

QCoro::Task<void> ClassProvider::setClass(std::shared_ptr<ClassModel> classModel) {
  QPointer<ClassProvider> self(this);
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  if (!self) co_return;
  // Passing null clears the active class but leaves the record alone, so the next startUp() goes
  // by the earlier choice.
  if (classModel) remembered_choice::write(remembered_choice::kClass, userId, classModel->id);
  _activeClass = std::move(classModel);
  notifyListeners();
}

QCoro::Task<void> ClassProvider::updateClasses(ClassList classes) {
  setClasses(std::move(classes));
  notifyListeners();
  co_return;
}

void ClassProvider::updateClass(std::shared_ptr<ClassModel> classModel) {
  if (classModel && classModel->id) {
    const auto it = std::find_if(_classes->begin(), _classes->end(),
                                 [&](const auto& listed) { return listed && listed->id == classModel->id; });
    // When the very same object is passed, the list already shows its changes and only the
    // notification is needed.
    if (it != _classes->end() && *it != classModel) {
      ClassList replaced = *_classes;
      replaced[static_cast<std::size_t>(it - _classes->begin())] = classModel;
      // Must come before setClasses(), which may free the old list that the iterator points into.
      if (_activeClass == *it) _activeClass = classModel;
      setClasses(std::move(replaced));
    }
  }
  notifyListeners();
}

ClassProvider::LessonList ClassProvider::getAllLessons() const { return lessonsOf(*_classes); }

QCoro::Task<ClassProvider::LessonList> ClassProvider::getAllLessonsWithFilesLocally() const {
  // The snapshot's pointer is copied into the coroutine, so the walk does not depend on the
  // provider staying alive.
  return lessonsWithFilesLocally(_classes);
}

QCoro::Task<bool> ClassProvider::hasLessonsWithLocalFiles() const {
  const LessonList lessons = co_await lessonsWithFilesLocally(_classes);
  co_return !lessons.empty();
}

QCoro::Task<void> ClassProvider::deleteLocalFiles(std::vector<qint64> lessonIds) {
  QPointer<ClassProvider> self(this);
  // Found once, before the first deletion. Ids without a local file or without media are skipped.
  const LessonList present = co_await lessonsWithFilesLocally(_classes);
  for (const qint64 id : lessonIds) {
    const auto it =
        std::find_if(present.begin(), present.end(), [id](const auto& lesson) { return lesson->id == id; });
    if (it == present.end() || !(*it)->media) continue;
    // Copied, so that the name does not hang on a shared lesson that may change while the removal
    // is awaited.
    const std::optional<QString> slug = (*it)->media->slug;
    co_await FileHelper::remove(slug);
  }
  // The deletions run to the end even when the provider is gone; only the notification needs it.
  if (self) self->notifyListeners();
}

}  // namespace ovk
