#pragma once

#include "core/models/lookups/lesson_media.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace ovk::student {

// The layout the lesson player picks for its main medium: the PDF viewer for
// `notes`, the player page's audio layout for `audio`, the read-along pane
// for `readNotes`, and the video layout for anything else.
enum class MediaKind { video, audio, notes, readNotes, none };

// One playback report of a player page, checked and tagged with the medium
// the page was loaded for (a report that arrives after a switch names the
// old medium, so the player can drop it).
struct MediaProgress {
  QString mediaId;
  QString type;  // "progress" or "completed"
  double position = 0;
  std::optional<double> duration;  // finite and above 0, else absent
  QString unit;                    // "seconds" unless the page says otherwise

  bool completed() const { return type == QLatin1String("completed"); }
};

using MediaProgressCallback = std::function<void(const MediaProgress&)>;

// The signature of a medium: its id and signed URL joined by "|"; none for no
// medium. Only equality matters: another signature means another load.
std::optional<QString> mediaSignature(const std::optional<LessonMedia>& media);

// Reads one page message (a map, or the JSON text of an object) for the
// medium `mediaId`. Nothing for anything that is not a well-formed report:
// another type, a position that is not a finite number at least 0, a
// duration or unit of the wrong kind, text that is not JSON.
std::optional<MediaProgress> readMediaMessage(const QVariant& message, const QString& mediaId);

// `text` with the query and fragment of every http(s) or local address in it cut off:
// error texts are shown, and a signed address carries its secret there.
QString withoutAddressQueries(QString text);

}  // namespace ovk::student
