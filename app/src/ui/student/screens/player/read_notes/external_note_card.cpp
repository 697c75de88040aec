/*
 * Lays out a note's icon, file name, hint, error line and button in one centred column, and leaves
 * the opening itself to a flow object that is a child of the card. A click goes straight to the
 * flow. The flow's changed signal comes back into sync, which reads the flow again and sets the
 * button, the ring and the error line from it. The note is held by the flow, so the card reads it
 * from there.
 */
#include "ui/student/screens/player/read_notes/external_note_card.h"

#include "core/student/flows/external_note_flow.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/student/screens/player/components/player_widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

QString iconName(ExternalNoteFlow::Icon icon) {
  switch (icon) {
    case ExternalNoteFlow::Icon::Document:
      return QStringLiteral("description");
    case ExternalNoteFlow::Icon::Slideshow:
      return QStringLiteral("slideshow");
    case ExternalNoteFlow::Icon::Table:
      return QStringLiteral("table_chart");
    case ExternalNoteFlow::Icon::File:
      break;
  }
  // File breaks out to this line, which also serves a value outside the enumerators. With no
  // default label, a compiler can warn when a new icon kind is left out of the switch.
  return QStringLiteral("insert_drive_file");
}

}  // namespace

// Both arguments are moved into the flow, so the body has to read the note through _flow->note()
// and not from the parameter.
ExternalNoteCard::ExternalNoteCard(LessonNote note, QString profileId, QWidget* parent)
    : QFrame(parent), _flow(new ExternalNoteFlow(std::move(note), std::move(profileId), this)) {
  setObjectName(QStringLiteral("external-note"));
  // The sheet is built from the object name, so the name has to be set before this.
  setStyleSheet(theme::panelSheet(objectName(), theme::kWhite, 0));
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(12);
  _icon =
      new IconLabel(iconName(ExternalNoteFlow::iconFor(_flow->note())), theme::color(theme::kNavy), 64, this);
  column->addWidget(_icon, 0, Qt::AlignHCenter);
  auto* name = playerLabel(_flow->note().displayFilename(), {18, QFont::Bold}, theme::kNavy, this);
  name->setObjectName(QStringLiteral("note-name"));
  column->addWidget(name, 0, Qt::AlignHCenter);
  auto* hint =
      playerLabel(QStringLiteral("This note can't be previewed here. Open it in your default app for this "
                                 "file type."),
                  theme::text::kBody, theme::kWindowGrey, this);
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignCenter);
  hint->setFixedWidth(340);
  column->addWidget(hint, 0, Qt::AlignHCenter);
  _error = playerLabel(QString(), theme::text::kBody, theme::kRed, this);
  _error->setObjectName(QStringLiteral("note-error"));
  _error->setWordWrap(true);
  _error->setAlignment(Qt::AlignCenter);
  _error->setFixedWidth(340);
  column->addWidget(_error, 0, Qt::AlignHCenter);
  _open = new QPushButton(this);
  _open->setObjectName(QStringLiteral("open-note"));
  _open->setFixedHeight(theme::kDialogButtonHeight);
  _open->setCursor(Qt::PointingHandCursor);
  _open->setFont(theme::font(theme::text::kButton));
  _open->setStyleSheet(theme::filledButtonSheet(theme::kRed, theme::kWhite, QStringLiteral("0 18px")));
  connect(_open, &QPushButton::clicked, _flow, &ExternalNoteFlow::open);
  auto* action = new QHBoxLayout;
  action->setSpacing(8);
  action->addWidget(_open);
  _ring = SpinningRing::onTrack(theme::kRed, 18, this);
  action->addWidget(_ring);
  column->addLayout(action);
  // addLayout takes no alignment, and setAlignment finds the row only once it is in the column.
  // Hence the order.
  column->setAlignment(action, Qt::AlignHCenter);
  connect(_flow, &ExternalNoteFlow::changed, this, &ExternalNoteCard::sync);
  // No change has been signalled yet, so this first call gives the button its text and hides the
  // ring and, without a failure, the error line.
  sync();
}

const LessonNote& ExternalNoteCard::note() const { return _flow->note(); }

void ExternalNoteCard::sync() {
  const bool opening = _flow->opening();
  // Disabling the button while a note opens keeps a second click from starting another opening.
  _open->setEnabled(!opening);
  _open->setText(opening ? QStringLiteral("Opening…") : QStringLiteral("Open note"));
  _ring->setVisible(opening);
  _open->setIcon(opening ? QIcon()
                         : theme::icon(QStringLiteral("open_in_new"), theme::color(theme::kWhite), 18));
  _error->setText(_flow->error().value_or(QString()));
  _error->setVisible(_flow->error().has_value());
}

}  // namespace ovk::student
