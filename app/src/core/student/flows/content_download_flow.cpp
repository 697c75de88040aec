/*
 * Fetches the files of a whole class, or of one subject, with two coroutine flows that work in the
 * same order: refresh the class tree from the server, look the class up in the provider by id,
 * then fetch one file after another. The lookup follows the refresh so that it sees what the
 * refresh brought. The first flow counts progress by subject and writes the class back after each
 * file it obtains. The second keeps a flag per finished step, so a repeated run can pass over it,
 * and weighs file sizes against free space. Both tell their listeners as the state changes.
 */
#include "core/student/flows/content_download_flow.h"

#include "core/models/class_model.h"
#include "core/models/file_model.h"
#include "core/models/file_type.h"
#include "core/models/lesson.h"
#include "core/models/topic.h"
#include "core/platform/files/disk_space.h"
#include "core/platform/files/known_folders.h"
#include "core/platform/scope/app_env.h"
#include "core/providers/class_provider.h"
#include "core/services/class_service.h"
#include "core/services/file_service.h"
#include "core/services/store_boundary.h"
#include "core/shared/helpers/file_helper.h"
#include "core/vorn/boxes/boxes.h"

#include <algorithm>
#include <limits>

namespace ovk::student {

namespace {

// Returns a shared pointer, so the class stays alive for a caller that suspends, even if the
// provider lets go of it. Null stands for a missing provider as well as for an id that is not in
// the list.
std::shared_ptr<ClassModel> findClass(const ClassProvider* classes, qint64 classId) {
  if (!classes) return nullptr;
  const auto list = classes->classes();
  const auto it =
      std::find_if(list->begin(), list->end(), [classId](const auto& c) { return c && c->id == classId; });
  return it == list->end() ? nullptr : *it;
}

}  // namespace

ClassContentDownloadFlow::ClassContentDownloadFlow(ClassProvider& classes, qint64 classId, QObject* parent)
    : Notifier(parent),
      _classes(&classes),
      _classId(classId),
      _classService(std::make_shared<const ClassService>()),
      _fileService(std::make_shared<const FileService>()) {}

ClassContentDownloadFlow::~ClassContentDownloadFlow() = default;

// A failed refresh ends the run before any file is looked at, and _updateFailed then tells retry()
// where to begin.
QCoro::Task<void> ClassContentDownloadFlow::start() {
  QPointer<ClassContentDownloadFlow> self(this);
  const bool updated = co_await updateClasses();
  if (!self || !updated) co_return;
  co_await downloadFound();
}

// Only a failed refresh is repeated. After failed files the tree is already up to date, so the run
// goes over it again from the first subject and does not fetch files it finds on disk.
QCoro::Task<void> ClassContentDownloadFlow::retry() {
  QPointer<ClassContentDownloadFlow> self(this);
  if (_updateFailed) {
    const bool updated = co_await updateClasses();
    if (!self || !updated) co_return;
  }
  co_await downloadFound();
}

// Returns true only if the refresh went through and the flow still exists, so the caller may go on
// using its members.
QCoro::Task<bool> ClassContentDownloadFlow::updateClasses() {
  QPointer<ClassContentDownloadFlow> self(this);
  // The local copy keeps the service alive while the request is pending, even if the flow is
  // destroyed meanwhile.
  const std::shared_ptr<const ClassService> service = _classService;
  auto fetched = co_await service->getClassesWithSubjects();
  if (!self) co_return false;
  if (!fetched) {
    _updateFailed = true;
    notifyListeners();
    if (onError) onError(fetched.failed().error);
    co_return false;
  }
  _updateFailed = false;
  if (_classes) co_await _classes->updateClasses(std::move(fetched).value());
  // The provider's update is a second suspension, so the flow may have gone since the test above.
  co_return static_cast<bool>(self);
}

QCoro::Task<void> ClassContentDownloadFlow::downloadFound() {
  const std::shared_ptr<ClassModel> found = findClass(_classes, _classId);
  // An empty subject list has to stop here, because downloadContent() divides by the number of
  // subjects.
  _nothingToDownload = !found || !found->subjects || found->subjects->empty();
  if (_nothingToDownload) {
    notifyListeners();
    co_return;
  }
  co_await downloadContent(found);
}

// A failed file is counted and the walk goes on. The class is held by value, which keeps the
// subjects being iterated alive across the suspensions.
QCoro::Task<void> ClassContentDownloadFlow::downloadContent(std::shared_ptr<ClassModel> classModel) {
  QPointer<ClassContentDownloadFlow> self(this);
  // The counters start over on each run; a failure left from the last one would keep closePopUp()
  // from reporting success.
  _percent = 0;
  _subjectsDone = 0;
  _failures = 0;
  _subjectCount = static_cast<int>(classModel->subjects->size());
  _downloading = true;
  notifyListeners();
  for (const auto& subject : *classModel->subjects) {
    if (subject && subject->topics) {
      for (const auto& topic : *subject->topics) {
        if (!topic) continue;
        if (topic->notes) {
          // Captures the topic pointer by value, so the new record lands in the topic it was
          // fetched for.
          const std::function<void(std::shared_ptr<FileModel>)> keepNotes = [topic](auto f) {
            topic->notes = std::move(f);
          };
          co_await downloadFile(classModel, topic->notes, keepNotes);
          if (!self) co_return;
        }
        if (!topic->lessons) continue;
        for (const auto& lesson : *topic->lessons) {
          if (!lesson || !lesson->media) continue;
          const std::function<void(std::shared_ptr<FileModel>)> keepMedia = [lesson](auto f) {
            lesson->media = std::move(f);
          };
          co_await downloadFile(classModel, lesson->media, keepMedia);
          if (!self) co_return;
        }
      }
    }
    // Null subjects and subjects with failed files count too, so the count always ends at
    // _subjectCount. With 3 subjects the percentage goes 33.3, 66.7, 100.
    ++_subjectsDone;
    _percent = 100.0 * _subjectsDone / _subjectCount;
    notifyListeners();
  }
  // Cleared before closePopUp(), which does nothing while a download is marked as running.
  _downloading = false;
  notifyListeners();
  closePopUp();
}

// Gets one file onto the disk and passes its record to keep, which puts it in the tree. False
// means a failed download, already reported through onError, or a flow that went away during the
// download; downloadContent() ignores the result and tests its own guard.
QCoro::Task<bool> ClassContentDownloadFlow::downloadFile(
    std::shared_ptr<ClassModel> classModel, std::shared_ptr<FileModel> file,
    std::function<void(std::shared_ptr<FileModel>)> keep) {
  QPointer<ClassContentDownloadFlow> self(this);
  const std::shared_ptr<const FileService> files = _fileService;
  std::optional<ErrorModel> failure;
  const QString path = FileHelper::localPathNow(file->slug);
  const bool onDisk = co_await FileHelper::exists(path);
  // A file on disk only needs its path set on the existing record, while a download answers with a
  // record that takes its place.
  if (onDisk) {
    file->localPath = path;
  } else {
    auto downloaded = co_await files->download(file);
    if (!self) co_return false;
    if (downloaded)
      file = downloaded.value();
    else
      failure = downloaded.failed().error;
  }
  if (failure) {
    ++_failures;
    notifyListeners();
    if (onError) onError(*failure);
    co_return false;
  }
  // Has to come before the class is stored and the provider updated, so that both get a tree
  // holding the new record.
  keep(file);
  // The stored class keeps the record with its local path.
  if (classModel->id)
    service::fromStore([&] { (void)Boxes::classModels().put(vorn::Key(*classModel->id), classModel); });
  // Done for a class without an id as well; only the box needs the id, as its key.
  if (_classes) _classes->updateClass(classModel);
  co_return true;
}

// The exact comparison holds because the last subject gives 100.0 * n / n. Failures are tested
// separately, since the percentage reaches 100 with failed files too.
void ClassContentDownloadFlow::closePopUp() {
  if (!_downloading && _failures == 0 && _percent == 100 && onSucceeded) onSucceeded();
}

DownloadContentFlow::DownloadContentFlow(ClassProvider& classes, qint64 classId, qint64 subjectId,
                                         QObject* parent)
    : Notifier(parent),
      _classes(&classes),
      _classId(classId),
      _subjectId(subjectId),
      _classService(std::make_shared<const ClassService>()),
      _fileService(std::make_shared<const FileService>()) {}

DownloadContentFlow::~DownloadContentFlow() = default;

qint64 DownloadContentFlow::totalSize() const {
  qint64 total = 0;
  for (const auto& item : _items) total += item->size;
  return total;
}

qint64 DownloadContentFlow::downloadedSize() const {
  qint64 total = 0;
  // The status may also be unset, for an item not tried yet; that counts as not downloaded, just
  // as false does.
  for (const auto& item : _items)
    if (item->status == true) total += item->size;
  return total;
}

// The volume has to be read before process(), whose space test would otherwise compare the total
// with the initial 0.
QCoro::Task<void> DownloadContentFlow::start() {
  QPointer<DownloadContentFlow> self(this);
  if (!_classes) co_return;
  const bool local = co_await _classes->hasLessonsWithLocalFiles();
  if (!self) co_return;
  _hasLocalFiles = local;
  co_await readVolume();
  if (!self) co_return;
  co_await process();
}

QCoro::Task<void> DownloadContentFlow::tryAgain() {
  QPointer<DownloadContentFlow> self(this);
  co_await readVolume();
  if (!self) co_return;
  reset();
  co_await process();
}

// For a volume that cannot be read, the free space becomes the largest qint64, which no total can
// exceed, and the device name is empty.
QCoro::Task<void> DownloadContentFlow::readVolume() {
  QPointer<DownloadContentFlow> self(this);
  const std::shared_ptr<DiskSpace> disk = AppEnv::shared<DiskSpace>();
  const auto volume = co_await disk->volumeOf(KnownFolders::support());
  if (!self) co_return;
  // A volume that cannot be read counts as enough space, as for the download jobs.
  _availableSpace = volume ? volume->freeBytes : std::numeric_limits<qint64>::max();
  _disk = volume ? volume->device : QString();
}

// The step flags and _items are kept, so process() knows what has succeeded. The stats button
// comes back because a low-disk stop hides it.
void DownloadContentFlow::reset() {
  _stats.clear();
  _step.reset();
  _showStatsButton = true;
  notifyListeners();
}

void DownloadContentFlow::add(const QString& title, const QString& description, bool success) {
  _stats.push_back({title, description, success});
}

// Lists each topic's notes before its lesson media, which is also the order of fetching. The
// result is empty for a missing class or subject and for one without files, so process() checks
// for the subject itself.
DownloadContentFlow::Items DownloadContentFlow::subjectFiles() const {
  Items items;
  const std::shared_ptr<ClassModel> found = findClass(_classes, _classId);
  if (!found || !found->subjects) return items;
  const auto& subjects = *found->subjects;
  const auto subject = std::find_if(subjects.begin(), subjects.end(),
                                    [this](const auto& s) { return s && s->id == _subjectId; });
  if (subject == subjects.end() || !(*subject)->topics) return items;
  for (const auto& topic : *(*subject)->topics) {
    if (!topic) continue;
    if (topic->notes)
      items.push_back(Downloadable::of(topic->title.value_or(QString()) + QStringLiteral(" topic text notes"),
                                       topic->notes));
    if (!topic->lessons) continue;
    for (const auto& lesson : *topic->lessons) {
      if (!lesson || !lesson->media) continue;
      const auto& type = lesson->media->fileType;
      const QString title = lesson->title.value_or(QString());
      // A lesson "Fractions" whose type is named "Video" reads "Fractions video"; without a type
      // name it reads "Fractions (file)".
      const QString label = type && type->name && !type->name->isEmpty()
                                ? QString(title + QLatin1Char(' ') + type->name->toLower())
                                : QString(title + QStringLiteral(" (file)"));
      items.push_back(Downloadable::of(label, lesson->media));
    }
  }
  return items;
}

// Steps finished in an earlier run are not repeated but still add a success row, as reset() has
// emptied the list. A failed refresh does not end the run: the next steps use the tree the
// provider already has.
QCoro::Task<void> DownloadContentFlow::process() {
  QPointer<DownloadContentFlow> self(this);
  const std::shared_ptr<const ClassService> classService = _classService;
  const std::shared_ptr<const FileService> fileService = _fileService;
  const bool repeated = ++_runs > 1;

  const QString update = QStringLiteral("Update content");
  const QString updating = QStringLiteral("Updating content from server");
  if (_contentUpdated) {
    add(update, updating, true);
  } else {
    _step = QStringLiteral("update-content");
    notifyListeners();
    auto fetched = co_await classService->getClassesWithSubjects();
    if (!self) co_return;
    if (fetched && _classes) {
      co_await _classes->updateClasses(std::move(fetched).value());
      if (!self) co_return;
      _contentUpdated = true;
    }
    add(update, updating, _contentUpdated);
  }

  const QString retrieve = QStringLiteral("Retrieve files");
  const QString retrieving = QStringLiteral("Retrieving all downloadable files");
  if (_filesRetrieved) {
    add(retrieve, retrieving, true);
  } else {
    _step = QStringLiteral("retrieve-files");
    notifyListeners();
    const bool found = [this] {
      const auto c = findClass(_classes, _classId);
      return c && c->subjects && std::any_of(c->subjects->begin(), c->subjects->end(), [this](const auto& s) {
               return s && s->id == _subjectId;
             });
    }();
    if (found) {
      // Built once; later runs keep these items along with the file records they have gathered.
      _items = subjectFiles();
      _filesRetrieved = true;
    }
    add(retrieve, retrieving, found);
  }

  if (_availableSpace < totalSize()) {
    _showStatsButton = false;
    _step = QStringLiteral("available-space");
    notifyListeners();
    co_return;
  }
  if (repeated)
    add(QStringLiteral("Check available space"), QStringLiteral("Checking available free space on the disk"),
        true);
  _spaceChecked = true;

  const QString downloadFiles = QStringLiteral("Download files");
  const QString downloadingMedia = QStringLiteral("Downloading media");
  if (_filesDownloaded) {
    add(downloadFiles, downloadingMedia, true);
  } else {
    _step = QStringLiteral("download-files");
    notifyListeners();
    // Copies the pointers, so the loop does not depend on _items while it is suspended. The items
    // themselves are shared, so the page sees each status change.
    const Items items = _items;
    for (const auto& item : items) {
      item->status.reset();
      item->error.reset();
      const bool onDisk = co_await FileHelper::exists(FileHelper::localPathNow(item->file->slug));
      if (!self) co_return;
      if (onDisk) {
        item->status = true;
      } else {
        auto downloaded = co_await fileService->download(item->file);
        if (!self) co_return;
        add(QStringLiteral("File download"), item->name, downloaded.succeeded());
        if (downloaded) {
          item->status = true;
          item->file = downloaded.value();
        } else {
          item->error = downloaded.failed().error.title.value_or(QString());
          item->status = false;
          // The device filled up under the run (or cannot hold what is left):
          // the low-disk prompt, as when it was short before the run.
          co_await readVolume();
          if (!self) co_return;
          // Only what is still to come has to fit. With items of 300 and 200 bytes, the first one
          // done and 150 free, 150 < 500 - 300 stops the run; with 250 free it goes on to the next
          // item.
          if (_availableSpace < totalSize() - downloadedSize()) {
            _showStatsButton = false;
            _step = QStringLiteral("available-space");
            notifyListeners();
            co_return;
          }
        }
      }
      notifyListeners();
    }
    _filesDownloaded =
        std::all_of(items.begin(), items.end(), [](const auto& i) { return i->status == true; });
    add(downloadFiles, downloadingMedia, _filesDownloaded);
    // Unless space ran out, the other items were still tried after a failure, so the next run
    // finds their files on disk.
    if (!_filesDownloaded) _step = QStringLiteral("error");
  }
  notifyListeners();
  if (_filesDownloaded && onSucceeded) onSucceeded();
}

}  // namespace ovk::student
