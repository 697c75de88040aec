#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace ovk {

namespace persisted {
struct Lesson;
}

// Questions about the downloaded media file of a lesson of the legacy flow.
class LessonHelper {
 public:
  // The lesson has a media record and its file is in the download folder.
  static QCoro::Task<bool> hasLocalFile(std::shared_ptr<persisted::Lesson> lesson);
  // The size the media record announces (absent counts as 0) when the file
  // is there; 0 otherwise.
  static QCoro::Task<double> space(std::shared_ptr<persisted::Lesson> lesson);
};

}  // namespace ovk
