/*
 * Finds or fetches a local copy of a lesson note and hands it to the desktop to open. open()
 * starts locate(), which answers with either a path or an error text, and a second coroutine turns
 * that answer into the flow's state. changed() is emitted when an attempt begins and again when it
 * ends, so the page can read opening() and error() each time.
 */
#include "core/student/flows/external_note_flow.h"

#include "core/platform/files/desktop_files.h"
#include "core/services/offline_media/medium_fetch.h"
#include "core/services/offline_media/offline_cache.h"

#include <QPointer>

namespace ovk::student {

namespace {

// The path of a complete copy to open, or the text of why there is none.
struct Located {
  std::optional<QString> path;
  QString error;
};

// Takes its arguments by value, since a coroutine's references could dangle once it suspends. The
// cache is tried before the URL is looked at, so a complete copy opens even when the note has no
// signed URL.
QCoro::Task<Located> locate(LessonNote note, QString profileId) {
  LessonMedia media;
  media.id = note.id;
  media.contentType = note.contentType;
  media.originalFilename = note.originalFilename;
  media.fileSize = note.fileSize;
  media.signedUrl = note.signedUrl;
  const auto cache = AppEnv::shared<OfflineCache>();
  const auto found = cache->findMedia(profileId, note.id);
  if (found && offline::MediumFetch::isComplete(*found, offline::expectedSize(media)))
    co_return Located{found, {}};
  // The name comes from the cache (a safe stem and extension), never from the server's file name.
  const auto target = cache->mediaFile(profileId, note.id, note.contentType, note.originalFilename);
  if (!note.signedUrl || note.signedUrl->isEmpty())
    co_return Located{std::nullopt, QStringLiteral("No download URL for this note.")};
  if (!target) co_return Located{std::nullopt, QStringLiteral("The note cannot be stored on this device.")};
  auto fetch = offline::MediumFetch::run(
      media, *target, [] { return false; }, {}, std::make_shared<QPointer<downloads::FileTransfer>>());
  const offline::MediumFetch::Outcome outcome = co_await std::move(fetch);
  using Result = offline::MediumFetch::Result;
  // A target that turned out to be complete already is as good as a finished download.
  if (outcome.result == Result::Done || outcome.result == Result::AlreadyComplete)
    co_return Located{target, {}};
  co_return Located{std::nullopt,
                    outcome.error.isEmpty() ? QStringLiteral("Download failed") : outcome.error};
}

}  // namespace

ExternalNoteFlow::ExternalNoteFlow(LessonNote note, QString profileId, QObject* parent)
    : QObject(parent), _note(std::move(note)), _profileId(std::move(profileId)) {}

void ExternalNoteFlow::open() {
  if (_opening) return;
  _opening = true;
  _error.reset();
  Q_EMIT changed();
  auto located = locate(_note, _profileId);
  // The guard and the task are parameters, not captures: parameters live in the coroutine's frame,
  // while captures would die with the temporary lambda at the first suspension.
  [](QPointer<ExternalNoteFlow> self, decltype(located) pending) -> QCoro::Task<void> {
    const Located file = co_await std::move(pending);
    if (!self) co_return;
    if (!file.path) {
      // The order matters: the type is checked before the call that opens the file, which is
      // itself the last condition.
      self->_error = file.error;
    } else if (!isOpenableDocument(*file.path)) {
      self->_error = QStringLiteral("This note type cannot be opened here.");
    } else if (!AppEnv::get<DesktopFiles>().openWithAssociatedApp(*file.path)) {
      // The name the card shows, not the cache's own name for the copy.
      self->_error = QStringLiteral("No application could open ") + self->_note.displayFilename();
    }
    // Reached after success and failure alike; otherwise the test at the top of open() would
    // refuse further attempts.
    self->_opening = false;
    Q_EMIT self->changed();
  }(this, std::move(located));
}

// Only the end of the name counts, so "Plan.doc.XLSX" gets the table icon.
ExternalNoteFlow::Icon ExternalNoteFlow::iconFor(const LessonNote& note) {
  const QString name = note.originalFilename.value_or(QString()).toLower();
  const auto endsWith = [&](const char* a, const char* b) {
    return name.endsWith(QLatin1String(a)) || name.endsWith(QLatin1String(b));
  };
  if (endsWith(".docx", ".doc")) return Icon::Document;
  if (endsWith(".pptx", ".ppt")) return Icon::Slideshow;
  if (endsWith(".xlsx", ".xls")) return Icon::Table;
  return Icon::File;
}

}  // namespace ovk::student
