/*
 * Queues one lesson's media and audio-notes files. addLesson refuses while paused, clears a
 * finished list, lets getDownloadables pick the files still to be fetched and passes them to
 * queueIfSpace. The subject queue uses lessonFileLabel too, so both name lesson files alike.
 */
#include "core/providers/lesson_download_provider.h"

#include "core/models/file_model.h"
#include "core/models/file_type.h"
#include "core/models/lesson.h"

#include <QPointer>

namespace ovk {

LessonDownloadProvider::LessonDownloadProvider(QObject* parent) : DownloadQueueProvider(parent) {}

QString LessonDownloadProvider::lessonFileLabel(const persisted::Lesson& lesson,
                                                const std::shared_ptr<FileModel>& file) {
  // A missing file, type or type name falls back to "file", as does an empty name. Title "Waves"
  // with type "Video" gives "Waves (video)".
  const std::optional<QString> type = file && file->fileType ? file->fileType->name : std::nullopt;
  const QString kind = type && !type->isEmpty() ? type->toLower() : QStringLiteral("file");
  return lesson.title.value_or(QString()) + QStringLiteral(" (") + kind + QStringLiteral(")");
}

// Skips the checks newItem makes: a null file or one already on disk still gives an item.
std::shared_ptr<Downloadable> LessonDownloadProvider::fileToDownloadable(QString label,
                                                                         std::shared_ptr<FileModel> file) {
  return Downloadable::of(std::move(label), std::move(file));
}

QCoro::Task<DownloadAnswer> LessonDownloadProvider::addLesson(std::shared_ptr<persisted::Lesson> lesson) {
  if (_paused) co_return DownloadAnswer{false, DownloadError::paused(), std::nullopt, std::nullopt};
  QPointer<LessonDownloadProvider> self(this);
  houseKeeping();
  Items newItems = co_await getDownloadables(std::move(lesson));
  if (!self) co_return DownloadAnswer{};
  co_return co_await queueIfSpace(std::move(newItems));
}

QCoro::Task<LessonDownloadProvider::Items> LessonDownloadProvider::getDownloadables(
    std::shared_ptr<persisted::Lesson> lesson) {
  Items items;
  if (!lesson) co_return items;
  const std::shared_ptr<FileModel> files[] = {lesson->media, lesson->audioNotes};
  for (const auto& file : files) {
    std::shared_ptr<Downloadable> item = co_await newItem(lessonFileLabel(*lesson, file), file);
    // Each item goes to the front, so the media file, handled first, ends up behind the audio
    // notes.
    if (item) items.insert(items.begin(), std::move(item));
  }
  co_return items;
}

}  // namespace ovk
