/*
 * Joins the header, the notes body and the bottom navigation to one ReadNotesFlow. Controls call
 * the flow, the flow signals a change, and sync copies its state into the header and the body.
 * What the flow does not hold, such as the bookmark and the loading of lessons, comes in through
 * set and is kept in _state, so sync can run from either side.
 */
#include "ui/student/screens/player/read_notes/read_notes_pane.h"

#include "ui/shared/components/loaders/default.h"
#include "ui/student/screens/player/components/bottom_nav.h"
#include "ui/student/screens/player/read_notes/read_notes_body.h"
#include "ui/student/screens/player/read_notes/read_notes_header.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace ovk::student {

// The factory is called once, here, so it must not be empty. The flow is given _profileId and not
// the parameter, which has been moved from by then; this relies on _profileId being declared
// before _flow.
ReadNotesPane::ReadNotesPane(QString profileId, const AudioPlayerFactory& makePlayer,
                             std::function<void()> onBack, std::function<void()> onToggleBookmark,
                             ReadNotesFlow::Report onProgress, QWidget* parent)
    : QWidget(parent),
      _profileId(std::move(profileId)),
      _flow(new ReadNotesFlow(makePlayer(), _profileId, std::move(onProgress), this)) {
  setObjectName(QStringLiteral("read-notes-pane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ReadNotesHeader::Actions actions;
  actions.onBack = std::move(onBack);
  actions.onToggleBookmark = std::move(onToggleBookmark);
  actions.onTogglePlay = [this] { _flow->togglePlay(); };
  actions.onCycleSpeed = [this] { _flow->cycleSpeed(); };
  actions.onToggleMute = [this] { _flow->toggleMute(); };
  actions.onToggleNotes = [this] { _flow->toggleNotes(); };
  actions.onSeek = [this](ReadNotesFlow::Duration to) { _flow->seek(to); };
  actions.onDownload = [this] {
    // Without a narration there is nothing to download and the click is dropped. _dialog is a
    // QPointer, so it reads null once its dialog is gone.
    if (_flow->narration()) openLessonDownload(_dialog, _profileId, *_flow->narration(), this);
  };
  _header = new ReadNotesHeader(std::move(actions), this);
  column->addWidget(_header);

  auto* middle = new QWidget(this);
  _middle = new QStackedLayout(middle);
  _body = new ReadNotesBody(
      _profileId, [this] { _flow->toggleNotes(); }, middle);
  _loader = new QWidget(middle);
  auto* centred = new QVBoxLayout(_loader);
  centred->addWidget(new DefaultLoaderWidget(_loader), 0, Qt::AlignCenter);
  _middle->addWidget(_body);
  _middle->addWidget(_loader);
  column->addWidget(middle, 1);

  _nav = new BottomNav(this);
  column->addWidget(_nav);
  // The constructor does not call sync, so the header and the body are first filled by set or by a
  // change in the flow.
  connect(_flow, &ReadNotesFlow::changed, this, &ReadNotesPane::sync);
}

void ReadNotesPane::set(const PaneState& state) {
  // Stored before the flow gets the lesson: if setLesson signals a change at once, sync already
  // reads the new name and bookmark.
  _state = state;
  _flow->setLesson(state.lesson, ReadNotesFlow::narrationOf(state.lesson));
  _nav->set(state.prevLesson, state.nextLesson, state.onPrev, state.onNext);
  // Needed even if the flow reports no change, since the bookmark or the loading flag may be all
  // that differs.
  sync();
}

void ReadNotesPane::sync() {
  const ReadNotesFlow& f = *_flow;
  ReadNotesHeader::State h;
  h.title = _state.lesson.name;
  h.playing = f.playing();
  h.muted = f.muted();
  h.speed = f.speed();
  h.position = f.position();
  h.duration = f.duration();
  h.audioError = f.audioError();
  h.audioUnavailable = f.audioUnavailable();
  h.notesToggle = f.hasNotes();
  h.notesOpen = f.showNotes();
  h.hasNotes = f.hasNotes();
  h.download = f.narration().has_value();
  h.bookmarked = _state.bookmarked;
  h.bookmarkBusy = _state.bookmarkBusy;
  _header->set(h);
  if (_state.loadingLessons) {
    _middle->setCurrentWidget(_loader);
    // The body is left as it was while the loader covers it, and catches up at the next sync after
    // loading.
    return;
  }
  _middle->setCurrentWidget(_body);
  std::optional<LessonNote> first;
  // An unset list means the notes are still loading, an empty one that the lesson has none. Of
  // several notes only the first is shown.
  if (f.notes() && !f.notes()->empty()) first = f.notes()->front();
  _body->set(first, f.showNotes(), !f.notes().has_value());
}

}  // namespace ovk::student
