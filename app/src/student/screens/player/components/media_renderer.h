#pragma once

#include "models/lookups/lesson_media.h"
#include "student/flows/media_messages.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace ovk {
class WebSurface;
}

namespace ovk::student {

// Shows one lesson medium in a web view: video and audio in a generated
// player page whose playback reports reach the progress callback, PDF notes
// in the PDF viewer. The web view, its start-up and its host mappings live as
// long as the renderer; a medium of another signature loads again in it.
class MediaRenderer : public QWidget {
  Q_OBJECT
 public:
  explicit MediaRenderer(QString profileId, QWidget* parent = nullptr);
  ~MediaRenderer() override;

  // The host's rebuild: loads `media` when its signature differs from the one
  // last loaded (or the last load failed); the callback is replaced always.
  void setMedia(std::optional<LessonMedia> media, MediaKind kind, MediaProgressCallback onProgress = {});

 private:
  QString _profileId;
  std::optional<LessonMedia> _media;
  MediaKind _kind = MediaKind::none;
  MediaProgressCallback _onProgress;
};

}  // namespace ovk::student
