/*
 * Answers from the lesson's media record and the download folder whether a lesson is stored
 * locally, and builds the size answer on that check.
 */
#include "core/shared/helpers/lesson_helper.h"

#include "core/models/lesson.h"
#include "core/shared/helpers/file_helper.h"

namespace ovk {

QCoro::Task<bool> LessonHelper::hasLocalFile(std::shared_ptr<persisted::Lesson> lesson) {
  if (!lesson || !lesson->media) co_return false;
  // Without a slug, localPath names a fresh file, so the check below gives false.
  const QString path = co_await FileHelper::localPath(lesson->media->slug);
  co_return co_await FileHelper::exists(path);
}

QCoro::Task<double> LessonHelper::space(std::shared_ptr<persisted::Lesson> lesson) {
  const bool present = co_await hasLocalFile(lesson);
  if (!present) co_return 0.0;
  // Present implies that lesson and media passed the null checks; the size comes from the record,
  // not from the disk.
  co_return static_cast<double>(lesson->media->size.value_or(0));
}

}  // namespace ovk
