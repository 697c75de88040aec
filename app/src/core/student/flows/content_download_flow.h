#pragma once

#include "core/errors/error_model.h"
#include "core/platform/scope/notifier.h"
#include "core/providers/downloadable.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovk {

class ClassProvider;
class ClassService;
class FileService;
struct ClassModel;
struct FileModel;

namespace student {

// One result row of the content download page.
struct DownloadStats {
  QString title;
  QString description;
  bool success = false;
};

// Downloads all the content of one class: it first brings the class tree up
// to date, then goes through the class's subjects in turn and fetches, one
// file at a time, each topic's notes and each lesson's media file, storing
// the class record after every file. A file already on disk is skipped.
class ClassContentDownloadFlow final : public Notifier {
  Q_OBJECT

 public:
  ClassContentDownloadFlow(ClassProvider& classes, qint64 classId, QObject* parent = nullptr);
  ~ClassContentDownloadFlow() override;

  bool downloading() const { return _downloading; }
  int subjectCount() const { return _subjectCount; }
  int subjectsDone() const { return _subjectsDone; }
  double percent() const { return _percent; }
  int failures() const { return _failures; }
  bool updateFailed() const { return _updateFailed; }
  // The class is not in the tree or has no subjects: nothing to do.
  bool nothingToDownload() const { return _nothingToDownload; }

  // Each failed refresh or file (the screen's snack bar).
  std::function<void(const ErrorModel&)> onError;
  // Every file is on disk: the screen closes with the success snack bar.
  std::function<void()> onSucceeded;

  QCoro::Task<void> start();
  QCoro::Task<void> retry();

 private:
  QCoro::Task<bool> updateClasses();
  QCoro::Task<void> downloadFound();
  QCoro::Task<void> downloadContent(std::shared_ptr<ClassModel> classModel);
  QCoro::Task<bool> downloadFile(std::shared_ptr<ClassModel> classModel, std::shared_ptr<FileModel> file,
                                 std::function<void(std::shared_ptr<FileModel>)> keep);
  void closePopUp();

  QPointer<ClassProvider> _classes;
  qint64 _classId;
  std::shared_ptr<const ClassService> _classService;
  std::shared_ptr<const FileService> _fileService;
  bool _downloading = false;
  int _subjectCount = 0;
  int _subjectsDone = 0;
  double _percent = 0;
  int _failures = 0;
  bool _updateFailed = false;
  bool _nothingToDownload = false;
};

// What the "/download" page runs for one subject, in four steps: bring the
// class tree up to date, gather the files the subject needs, make sure the
// disk has room for them, then fetch them. Each step adds its result to a
// list, and "Try Again" runs again only the steps that did not succeed.
class DownloadContentFlow final : public Notifier {
  Q_OBJECT

 public:
  using Items = std::vector<std::shared_ptr<Downloadable>>;

  DownloadContentFlow(ClassProvider& classes, qint64 classId, qint64 subjectId, QObject* parent = nullptr);
  ~DownloadContentFlow() override;

  // None, "update-content", "retrieve-files", "available-space", "download-files" or "error".
  const std::optional<QString>& step() const { return _step; }
  const Items& items() const { return _items; }
  const std::vector<DownloadStats>& stats() const { return _stats; }
  bool hasLocalFiles() const { return _hasLocalFiles; }
  const QString& disk() const { return _disk; }
  qint64 availableSpace() const { return _availableSpace; }
  bool showStatsButton() const { return _showStatsButton; }
  qint64 totalSize() const;
  qint64 downloadedSize() const;  // the items marked downloaded

  // Every file is on disk: the page closes with the success snack bar.
  std::function<void()> onSucceeded;

  QCoro::Task<void> start();
  // Reads the free space again and repeats what had not succeeded.
  QCoro::Task<void> tryAgain();

 private:
  QCoro::Task<void> readVolume();
  QCoro::Task<void> process();
  void reset();
  void add(const QString& title, const QString& description, bool success);
  Items subjectFiles() const;

  QPointer<ClassProvider> _classes;
  qint64 _classId;
  qint64 _subjectId;
  std::shared_ptr<const ClassService> _classService;
  std::shared_ptr<const FileService> _fileService;
  std::optional<QString> _step;
  Items _items;
  std::vector<DownloadStats> _stats;
  bool _contentUpdated = false;
  bool _filesRetrieved = false;
  bool _spaceChecked = false;
  bool _filesDownloaded = false;
  bool _showStatsButton = true;
  bool _hasLocalFiles = false;
  int _runs = 0;  // of process: the space row is added from the second on
  qint64 _availableSpace = 0;
  QString _disk;
};

}  // namespace student
}  // namespace ovk
