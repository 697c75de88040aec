#pragma once

#include "core/providers/download_queue_provider.h"

#include <QPointer>

namespace ovk {

class ClassProvider;
class ClassService;
struct ClassModel;
struct Subject;

// The subject queue of the legacy flow: a subject's files (each topic's
// notes, quiz and syllabus, each lesson's media and audio notes) that are
// not on disk yet, after one refresh of the class tree. The app root makes
// a new one each time the class tree changes.
class DownloadProvider final : public DownloadQueueProvider {
  Q_OBJECT

 public:
  explicit DownloadProvider(ClassProvider& classes, QObject* parent = nullptr);
  ~DownloadProvider() override;

  bool contentUpdated() const { return _contentUpdated; }
  bool widgetShown() const { return _widgetShown; }
  const std::vector<std::shared_ptr<ClassModel>>& classes() const { return _classes; }

  // Some items, and some pending or failed.
  bool isActive() const;
  // The downloaded share of the sizes, rounded to a whole percent.
  int progressInPercentage() const;

  QCoro::Task<DownloadAnswer> addContentToDownload(qint64 classId, qint64 subjectId);
  void onShowWidget();
  void onHideWidget();
  void reset() override;

  QCoro::Task<bool> updateContent();
  QCoro::Task<Items> getDownloadables(qint64 classId, qint64 subjectId);
  // A subject or topic without its list counts as empty.
  QCoro::Task<Items> getSubjectFiles(std::shared_ptr<Subject> subject);

 private:
  QPointer<ClassProvider> _classProvider;
  std::shared_ptr<const ClassService> _classService;
  bool _contentUpdated = false;
  bool _widgetShown = false;
  std::vector<std::shared_ptr<ClassModel>> _classes;
};

}  // namespace ovk
