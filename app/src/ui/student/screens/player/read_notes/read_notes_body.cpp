/*
 * Shows one of four pages of a stacked layout: loading, no notes, PDF or external. The set method
 * decides in that order, so the loading flag wins over a note that is already known. The PDF page
 * and its renderer live as long as the body, while the card for any other note is made when first
 * needed and replaced when the note changes. The current page and the cover's visibility are the
 * only record of what is shown, and shown reads its answer back from them.
 */
#include "ui/student/screens/player/read_notes/read_notes_body.h"

#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/student/screens/player/components/media_renderer.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/screens/player/read_notes/external_note_card.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

// A white panel with a large notes icon, a title and a line under it.
QWidget* notesPanel(const QString& name, const QString& title, const QString& text, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setStyleSheet(theme::panelSheet(name, theme::kWhite, 0));
  auto* column = new QVBoxLayout(panel);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(10);
  column->addWidget(new IconLabel(QStringLiteral("notes"), theme::color(theme::kTrackGrey), 72, panel), 0,
                    Qt::AlignHCenter);
  column->addWidget(playerLabel(title, {20, QFont::DemiBold}, theme::kNavy, panel), 0, Qt::AlignHCenter);
  auto* line = playerLabel(text, theme::text::kBody, theme::kWindowGrey, panel);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignCenter);
  line->setFixedWidth(340);
  column->addWidget(line, 0, Qt::AlignHCenter);
  return panel;
}

}  // namespace

// Copies the fields the two types share and sets the media type to a fixed text, whatever the note
// holds.
LessonMedia ReadNotesBody::mediumOf(const LessonNote& note) {
  LessonMedia m;
  m.id = note.id;
  m.mediaType = QStringLiteral("READ_NOTES");
  m.contentType = note.contentType;
  m.originalFilename = note.originalFilename;
  m.fileSize = note.fileSize;
  m.signedUrl = note.signedUrl;
  return m;
}

ReadNotesBody::ReadNotesBody(QString profileId, std::function<void()> onToggleNotes, QWidget* parent)
    : QWidget(parent), _profileId(std::move(profileId)) {
  setObjectName(QStringLiteral("read-notes-body"));
  _pages = new QStackedLayout(this);

  _loading = new QFrame(this);
  _loading->setObjectName(QStringLiteral("notes-loading"));
  _loading->setStyleSheet(theme::panelSheet(_loading->objectName(), theme::kSlateGrey, 0));
  auto* centred = new QVBoxLayout(_loading);
  centred->addWidget(SpinningRing::onTrack(theme::kWhite, 40, _loading), 0, Qt::AlignCenter);
  // The first page added becomes the current one, so the body reports "loading" until set is
  // called.
  _pages->addWidget(_loading);

  _none = notesPanel(QStringLiteral("no-notes"), QStringLiteral("No notes attached"),
                     QStringLiteral("This lesson ships with audio only — enjoy the narration."), this);
  _pages->addWidget(_none);

  _pdf = new QWidget(this);
  auto* stack = new QStackedLayout(_pdf);
  // The default mode hides every page but the current one. StackAll keeps the renderer visible
  // under the cover, so hiding the cover is enough to reveal the PDF.
  stack->setStackingMode(QStackedLayout::StackAll);
  _overlay =
      notesPanel(QStringLiteral("notes-available"), QStringLiteral("Notes available for this lesson"),
                 QStringLiteral("Click the \"Toggle Notes\" button above to open and view the notes."), _pdf);
  _overlayToggle = new QPushButton(QStringLiteral("Toggle Notes"), _overlay);
  _overlayToggle->setObjectName(QStringLiteral("overlay-toggle"));
  _overlayToggle->setIcon(theme::icon(QStringLiteral("notes"), theme::color(theme::kWhite), 18));
  _overlayToggle->setFixedHeight(theme::kDialogButtonHeight);
  _overlayToggle->setCursor(Qt::PointingHandCursor);
  _overlayToggle->setFont(theme::font(theme::text::kButton));
  _overlayToggle->setStyleSheet(
      theme::filledButtonSheet(theme::kRed, theme::kWhite, QStringLiteral("0 18px")));
  // The callback is moved into the slot, which is its only holder from here on. It may be empty,
  // and then a click does nothing.
  connect(_overlayToggle, &QPushButton::clicked, this, [onToggleNotes = std::move(onToggleNotes)] {
    if (onToggleNotes) onToggleNotes();
  });
  // The cast holds because notesPanel gives its panel a QVBoxLayout. A change of layout there has
  // to be followed here.
  static_cast<QVBoxLayout*>(_overlay->layout())->addWidget(_overlayToggle, 0, Qt::AlignHCenter);
  _renderer = new MediaRenderer(_profileId, _pdf);
  stack->addWidget(_renderer);
  stack->addWidget(_overlay);
  // The renderer was added first and is the stack's current widget, so the cover is raised to lie
  // over it.
  _overlay->raise();
  _pages->addWidget(_pdf);

  _externalPage = new QWidget(this);
  auto* external = new QVBoxLayout(_externalPage);
  external->setContentsMargins(0, 0, 0, 0);
  _pages->addWidget(_externalPage);
}

void ReadNotesBody::set(const std::optional<LessonNote>& note, bool notesOpen, bool loadingNotes) {
  // Empties the renderer in each case that does not end on the PDF page, so the last PDF does not
  // stay loaded behind another page.
  if (loadingNotes || !note || !note->isPdf()) _renderer->setMedia(std::nullopt, MediaKind::none, {});
  const bool external = !loadingNotes && note && !note->isPdf();
  // The card stays while the note's id and signed URL are the same, so repeated calls keep its
  // error line and an opening under way. A new URL for the same id makes a new card, as the old
  // one holds a copy of the note with the old URL.
  if (_card && (!external || _card->note().id != note->id || _card->note().signedUrl != note->signedUrl)) {
    // deleteLater keeps the card alive until control is back in the event loop, in case this call
    // began in one of its signals. Clearing the pointer at once lets the code below make the next
    // card.
    _card->deleteLater();
    _card = nullptr;
  }
  if (loadingNotes) {
    _pages->setCurrentWidget(_loading);
  } else if (!note) {
    _pages->setCurrentWidget(_none);
  } else if (note->isPdf()) {
    _renderer->setMedia(mediumOf(*note), MediaKind::notes, {});
    // Opening or closing the notes changes only the cover. The medium is handed over in both
    // cases.
    _overlay->setVisible(!notesOpen);
    _pages->setCurrentWidget(_pdf);
  } else {
    if (!_card) {
      _card = new ExternalNoteCard(*note, _profileId, _externalPage);
      _externalPage->layout()->addWidget(_card);
    }
    _pages->setCurrentWidget(_externalPage);
  }
}

QString ReadNotesBody::shown() const {
  QWidget* page = _pages->currentWidget();
  if (page == _loading) return QStringLiteral("loading");
  if (page == _none) return QStringLiteral("none");
  // isHidden tells whether the cover itself was hidden. isVisible would also be false while a
  // parent is not on screen, and a covered PDF would then be reported as open.
  if (page == _pdf) return !_overlay->isHidden() ? QStringLiteral("pdf-covered") : QStringLiteral("pdf");
  return QStringLiteral("external");
}

}  // namespace ovk::student
