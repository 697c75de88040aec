#pragma once

#include "core/providers/download_queue_provider.h"

namespace ovk {

namespace persisted {
struct Lesson;
}

// The lesson queue of the legacy flow: one lesson's media and audio-notes
// files that are not on disk yet. One lives as long as the process.
class LessonDownloadProvider final : public DownloadQueueProvider {
  Q_OBJECT

 public:
  explicit LessonDownloadProvider(QObject* parent = nullptr);

  QCoro::Task<DownloadAnswer> addLesson(std::shared_ptr<persisted::Lesson> lesson);
  // Audio notes first, then the media file.
  QCoro::Task<Items> getDownloadables(std::shared_ptr<persisted::Lesson> lesson);
  static std::shared_ptr<Downloadable> fileToDownloadable(QString label, std::shared_ptr<FileModel> file);

  // "<title> (<type in lower case>)", or "<title> (file)" for a file without a type.
  static QString lessonFileLabel(const persisted::Lesson& lesson, const std::shared_ptr<FileModel>& file);
};

}  // namespace ovk
