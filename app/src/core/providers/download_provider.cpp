/*
 * Turns a class id and a subject id into queued downloads. addContentToDownload refuses while
 * paused, clears a finished list, refreshes the class tree if that has not succeeded yet, collects
 * the subject's files still to be fetched and hands them to queueIfSpace in the base class.
 * updateContent keeps the fetched tree in _classes, where getDownloadables looks the ids up, so
 * the refresh has to succeed before the lookup can find anything.
 */
#include "core/providers/download_provider.h"

#include "core/models/class_model.h"
#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "core/models/quizz.h"
#include "core/models/topic.h"
#include "core/providers/class_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "core/services/class_service.h"

#include <algorithm>
#include <cmath>

namespace ovk {

DownloadProvider::DownloadProvider(ClassProvider& classes, QObject* parent)
    : DownloadQueueProvider(parent),
      _classProvider(&classes),
      _classService(std::make_shared<const ClassService>()) {}

DownloadProvider::~DownloadProvider() = default;

// An empty status also differs from true, so pending items count as active just like failed ones.
bool DownloadProvider::isActive() const {
  return !_items.empty() &&
         std::any_of(_items.begin(), _items.end(), [](const auto& item) { return item->status != true; });
}

// Counts finished files only: with sizes 300 and 700 and the first one done it gives 30, however
// far the second has come. The early return also keeps a total of 0 out of the division.
int DownloadProvider::progressInPercentage() const {
  const qint64 done = totalDownloadedSize();
  const qint64 total = totalDownloadableSize();
  if (done < 1 || total < 1) return 0;
  return static_cast<int>(std::lround(static_cast<double>(done) / static_cast<double>(total) * 100));
}

QCoro::Task<DownloadAnswer> DownloadProvider::addContentToDownload(qint64 classId, qint64 subjectId) {
  if (_paused) co_return DownloadAnswer{false, DownloadError::paused(), std::nullopt, std::nullopt};
  QPointer<DownloadProvider> self(this);
  // houseKeeping comes before onShowWidget because it may call reset, which would hide the widget
  // again. That reset also clears _contentUpdated, so an addition after a finished list fetches
  // the tree anew.
  houseKeeping();
  onShowWidget();
  if (!_contentUpdated) {
    const bool updated = co_await updateContent();
    if (!self) co_return DownloadAnswer{};
    // A failed refresh leaves the flag false, so the next addition tries again.
    _contentUpdated = updated;
    if (!updated) co_return DownloadAnswer{false, _error, std::nullopt, std::nullopt};
  }
  notifyListeners();
  Items newItems = co_await getDownloadables(classId, subjectId);
  if (!self) co_return DownloadAnswer{};
  co_return co_await queueIfSpace(std::move(newItems));
}

void DownloadProvider::onShowWidget() {
  _widgetShown = true;
  notifyListeners();
}

void DownloadProvider::onHideWidget() {
  _widgetShown = false;
  notifyListeners();
}

void DownloadProvider::reset() {
  _contentUpdated = false;
  _widgetShown = false;
  _classes.clear();
  DownloadQueueProvider::reset();
}

QCoro::Task<bool> DownloadProvider::updateContent() {
  QPointer<DownloadProvider> self(this);
  // This copy keeps the service alive during the wait even if the provider is destroyed.
  const std::shared_ptr<const ClassService> service = _classService;
  auto fetched = co_await service->getClassesWithSubjects();
  if (!self) co_return false;
  notifyListeners();
  if (!fetched) {
    _error = fetched.error().sessionEnded ? DownloadError::sessionEnded() : DownloadError::updateContent();
    co_return false;
  }
  _classes = std::move(fetched).value();
  if (_classProvider) _classProvider->setClasses(_classes);
  co_return true;
}

// An unknown class or subject gives an empty list, which queueIfSpace then accepts without looking
// at the disk.
QCoro::Task<DownloadProvider::Items> DownloadProvider::getDownloadables(qint64 classId, qint64 subjectId) {
  const auto classIt = std::find_if(_classes.begin(), _classes.end(),
                                    [classId](const auto& c) { return c && c->id == classId; });
  if (classIt == _classes.end() || !(*classIt)->subjects) co_return Items{};
  const auto& subjects = *(*classIt)->subjects;
  const auto subjectIt = std::find_if(subjects.begin(), subjects.end(),
                                      [subjectId](const auto& s) { return s && s->id == subjectId; });
  if (subjectIt == subjects.end()) co_return Items{};
  co_return co_await getSubjectFiles(*subjectIt);
}

QCoro::Task<DownloadProvider::Items> DownloadProvider::getSubjectFiles(std::shared_ptr<Subject> subject) {
  struct Wanted {
    QString label;
    std::shared_ptr<FileModel> file;
    bool first;  // audio notes go to the front, the last one found first
  };
  // The tree is walked completely before the first wait, and the entries hold their files by
  // shared pointer. Null files may go in, since newItem drops them below.
  std::vector<Wanted> wanted;
  if (subject && subject->topics) {
    for (const auto& topic : *subject->topics) {
      if (!topic) continue;
      const QString title = topic->title.value_or(QString());
      wanted.push_back(Wanted{title + QStringLiteral(" (topic text notes)"), topic->notes, false});
      wanted.push_back(
          Wanted{title + QStringLiteral(" (topic quiz)"), topic->quiz ? topic->quiz->file : nullptr, false});
      wanted.push_back(Wanted{title + QStringLiteral(" (topic syllabus)"), topic->syllabus, false});
      if (!topic->lessons) continue;
      for (const auto& lesson : *topic->lessons) {
        if (!lesson) continue;
        wanted.push_back(
            Wanted{LessonDownloadProvider::lessonFileLabel(*lesson, lesson->media), lesson->media, false});
        wanted.push_back(Wanted{LessonDownloadProvider::lessonFileLabel(*lesson, lesson->audioNotes),
                                lesson->audioNotes, true});
      }
    }
  }
  Items items;
  for (const Wanted& w : wanted) {
    std::shared_ptr<Downloadable> item = co_await newItem(w.label, w.file);
    // Inserting at the front reverses the audio notes: one topic with media m1, m2 and audio notes
    // a1, a2 gives a2, a1, then the topic's notes, quiz and syllabus, then m1, m2.
    if (item) items.insert(w.first ? items.begin() : items.end(), std::move(item));
  }
  co_return items;
}

}  // namespace ovk
