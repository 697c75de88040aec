/*
 * Lays out the standard lesson pane once and then refills it from a PaneState each time the screen
 * syncs. The constructor makes the top bar, a stack holding the web-view renderer and a spinner,
 * and the bottom navigation. set() copies the state into those widgets and picks which side of the
 * stack shows; the renderer gets a medium only once the lessons have loaded. The download button
 * works from the medium kept by the last set(), so it follows the active lesson without being
 * connected again.
 */
#include "ui/student/screens/player/components/player_pane.h"

#include "ui/shared/components/loaders/default.h"
#include "ui/student/screens/player/components/bottom_nav.h"
#include "ui/student/screens/player/components/media_renderer.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

constexpr int kPlayerBadge = 36;

// Video and no kind at all share the play icon after the switch. There is no default case, so a
// compiler that checks enum switches can point here when a new kind is added.
QString badgeIconOf(MediaKind kind) {
  switch (kind) {
    case MediaKind::audio:
      return QStringLiteral("music_note");
    case MediaKind::notes:
    case MediaKind::readNotes:
      return QStringLiteral("description");
    case MediaKind::video:
    case MediaKind::none:
      break;
  }
  return QStringLiteral("play_circle");
}

}  // namespace

void openLessonDownload(QPointer<LessonDownloadDialog>& open, const QString& profileId,
                        const LessonMedia& media, QWidget* anchor) {
  // The guard and the delete-on-close attribute work together: closing the dialog deletes it,
  // which clears the QPointer, and the next click can open a new one. Without the deletion a
  // closed dialog would go on blocking its opener.
  if (open) return;
  // The anchor's top-level window is the parent, so the dialog does not depend on the lifetime of
  // the button or pane it was opened from.
  auto* dialog = new LessonDownloadDialog(profileId, media, anchor->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  open = dialog;
  dialog->showOver(anchor);
}

QString PlayerPane::captionOf(MediaKind kind) {
  switch (kind) {
    case MediaKind::video:
      return QStringLiteral("VIDEO LESSON");
    case MediaKind::audio:
      return QStringLiteral("AUDIO LESSON");
    case MediaKind::notes:
    case MediaKind::readNotes:
      return QStringLiteral("READ NOTES");
    case MediaKind::none:
      break;
  }
  // Reached for no kind, for instance when a lesson has no medium to name.
  return QStringLiteral("LESSON");
}

PlayerPane::PlayerPane(QString profileId, std::function<void()> onBack,
                       std::function<void()> onToggleBookmark, MediaProgressCallback onProgress,
                       QWidget* parent)
    : QWidget(parent), _profileId(std::move(profileId)), _onProgress(std::move(onProgress)) {
  setObjectName(QStringLiteral("player-pane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("player-top-bar"));
  bar->setStyleSheet(QStringLiteral("#player-top-bar { background: %1; border-bottom: 1px solid %2; }")
                         .arg(theme::css(theme::kWhite), theme::css(theme::kCardBorder)));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 8, 12, 8);
  row->setSpacing(10);
  row->addWidget(iconButton(QStringLiteral("arrow_back"), theme::kNavy, 24, QStringLiteral("Back"),
                            std::move(onBack), bar));
  _badge = new QLabel(bar);
  _badge->setObjectName(QStringLiteral("kind-badge"));
  row->addWidget(_badge);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  _caption = playerLabel(QString(), {11, QFont::DemiBold}, theme::kWindowGrey, bar);
  _caption->setObjectName(QStringLiteral("kind-caption"));
  _title = elidedLabel({17, QFont::DemiBold}, theme::kNavy, bar);
  _title->setObjectName(QStringLiteral("lesson-title"));
  titles->addWidget(_caption);
  titles->addWidget(_title);
  row->addLayout(titles, 1);
  _download = iconButton(
      QStringLiteral("download_for_offline"), theme::kDarkGrey, 26, QStringLiteral("Download lesson"),
      [this] {
        // Reads the medium at click time, not when the button was made. The check covers a click
        // before the first set() or on a lesson without a medium.
        if (_media) openLessonDownload(_dialog, _profileId, *_media, this);
      },
      bar);
  _download->setObjectName(QStringLiteral("download-lesson"));
  row->addWidget(_download);
  _bookmark = new BookmarkButton(26, theme::kWindowGrey, QStringLiteral("Remove bookmark"),
                                 QStringLiteral("Bookmark this lesson"), std::move(onToggleBookmark), bar);
  row->addWidget(_bookmark);
  column->addWidget(bar);

  auto* body = new QWidget(this);
  _body = new QStackedLayout(body);
  _loader = new QWidget(body);
  auto* centred = new QVBoxLayout(_loader);
  centred->addWidget(new DefaultLoaderWidget(_loader), 0, Qt::AlignCenter);
  _renderer = new MediaRenderer(_profileId, body);
  // The first widget added to a stacked layout becomes its current one, so the renderer is in
  // front until set() chooses.
  _body->addWidget(_renderer);
  _body->addWidget(_loader);
  column->addWidget(body, 1);

  _nav = new BottomNav(this);
  column->addWidget(_nav);
}

// Safe to repeat with an unchanged state: the renderer compares the medium's signature and kind
// with what it last loaded and does not load the same page again.
void PlayerPane::set(const PaneState& s) {
  _media = s.primaryMedia;
  _badge->setPixmap(circleIcon(badgeIconOf(s.kind), kPlayerBadge, 22));
  _caption->setText(captionOf(s.kind));
  _title->setFullText(s.lesson.name);
  // The button is disabled and its icon greyed from the same condition, so the look and the
  // behaviour cannot drift apart.
  _download->setEnabled(s.primaryMedia.has_value());
  _download->setIcon(theme::icon(QStringLiteral("download_for_offline"),
                                 theme::color(s.primaryMedia ? theme::kDarkGrey : theme::kChipGrey), 26));
  _bookmark->setState(s.bookmarked, s.bookmarkBusy);
  // While the lessons load, the renderer is left alone behind the spinner and receives the medium
  // in the first set() after loading ends.
  if (s.loadingLessons) {
    _body->setCurrentWidget(_loader);
  } else {
    _body->setCurrentWidget(_renderer);
    _renderer->setMedia(s.primaryMedia, s.kind, _onProgress);
  }
  _nav->set(s.prevLesson, s.nextLesson, s.onPrev, s.onNext);
}

// Clears the progress callback along with the medium. The next set() passes both again, so the
// pane needs no other step to come back into use.
void PlayerPane::release() { _renderer->setMedia(std::nullopt, MediaKind::none, {}); }

}  // namespace ovk::student
