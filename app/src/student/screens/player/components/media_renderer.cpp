/*
 * Holds the profile id and the latest medium, kind and progress callback; a call to setMedia
 * replaces all three, an empty callback included.
 */
#include "student/screens/player/components/media_renderer.h"

namespace ovk::student {

MediaRenderer::MediaRenderer(QString profileId, QWidget* parent)
    : QWidget(parent), _profileId(std::move(profileId)) {}

MediaRenderer::~MediaRenderer() = default;

void MediaRenderer::setMedia(std::optional<LessonMedia> media, MediaKind kind, MediaProgressCallback onProgress) {
  _media = std::move(media);
  _kind = kind;
  _onProgress = std::move(onProgress);
}

}  // namespace ovk::student
