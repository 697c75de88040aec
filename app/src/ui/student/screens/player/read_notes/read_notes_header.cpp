/*
 * Builds the bar once and afterwards changes it through set, which writes a whole State into the
 * widgets. Clicks and seeks go out through the Actions callbacks and alter nothing here; the owner
 * answers with a new State. The time label has two modes: a fixed slot while the time runs, or an
 * error text whose least width follows the room in the row. _errorWidth tells the modes apart and
 * decides whether a resize has to fit the error again.
 */
#include "ui/student/screens/player/read_notes/read_notes_header.h"

#include "core/student/flows/read_notes_flow.h"
#include "ui/student/screens/player/components/player_widgets.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace ovk::student {

namespace {

// The play button's width and height. Half of it, 17, is the corner radius that makes the button
// round.
constexpr int kHeaderCircle = 34;
constexpr QRgb kOffWhite = theme::withAlpha(theme::kWhite, 97);    // 38 %: a control that cannot act
constexpr QRgb kFaintWhite = theme::withAlpha(theme::kWhite, 61);  // 24 %

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedSize(1, 28);
  line->setStyleSheet(theme::fillSheet(theme::kWhiteLine));
  return line;
}

// The widest the name grows before it is cut with an ellipsis, and the least
// it keeps when the row is short.
constexpr int kTitleRoom = 240;
constexpr int kTitleFloor = 32;

// The time's slot for a lesson of this length: every digit counted as the
// widest one, so the slot does not change while the time runs and the
// controls beside it stay put.
int timeSlotWidth(const QFontMetrics& metrics, const QString& duration) {
  // Finds the widest digit of this font, since digits need not share one width.
  QChar widest = QLatin1Char('0');
  for (char c = '0'; c <= '9'; ++c)
    if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest))
      widest = QLatin1Char(c);
  // The duration stands in for the position too, as the position's text is not expected to be
  // longer. If 0 is the widest digit, "12:34" is measured as "00:00 / 00:00", with 4 pixels to
  // spare.
  QString text = duration + QStringLiteral(" / ") + duration;
  for (QChar& c : text)
    if (c.isDigit()) c = widest;
  return metrics.horizontalAdvance(text) + 4;
}

// The handle is 12 pixels high on a groove of 4, so a margin of -4 above and below centres it: 4 +
// 4 + 4 = 12. When disabled, the played part and the handle take the groove's colour, which hides
// how far the narration has come.
QString sliderSheet() {
  return QStringLiteral(
             "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
             "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
             "QSlider::handle:horizontal { background: %3; width: 12px; height: 12px; margin: -4px 0;"
             " border-radius: 6px; }"
             "QSlider::sub-page:horizontal:disabled { background: %1; }"
             "QSlider::handle:horizontal:disabled { background: %1; }")
      .arg(theme::css(kFaintWhite), theme::css(theme::kRed), theme::css(theme::kWhite));
}

// A slot that runs `f` when it is set.
std::function<void()> run(const std::function<void()>& f) {
  // Calling an empty std::function throws, so the check makes a control without an action do
  // nothing. The function is copied into the slot and does not depend on the caller's variable.
  return [f] {
    if (f) f();
  };
}

}  // namespace

ReadNotesHeader::ReadNotesHeader(Actions actions, QWidget* parent)
    : QFrame(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("read-notes-header"));
  setStyleSheet(QStringLiteral("#read-notes-header { background: %1; border-top: 1px solid %2; }")
                    .arg(theme::css(theme::kNavy), theme::css(theme::kWhiteLine)));
  setMinimumHeight(60);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 12, 6);
  row->setSpacing(6);
  row->addWidget(iconButton(QStringLiteral("arrow_back"), theme::kWhite, 24, QStringLiteral("Back"),
                            run(_actions.onBack), this));
  _title = elidedLabel({16, QFont::Bold}, theme::kWhite, this);
  _title->setObjectName(QStringLiteral("read-notes-title"));
  _title->setMaximumWidth(kTitleRoom);
  row->addWidget(_title);
  row->addWidget(divider(this));

  // The controls are appended to the row, so the place of this call sets where they stand in the
  // bar.
  addPlaybackControls(row);
  row->addWidget(divider(this));

  _notes = new QToolButton(this);
  _notes->setObjectName(QStringLiteral("notes-toggle"));
  _notes->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  _notes->setIconSize(QSize(20, 20));
  _notes->setFont(theme::font({11, QFont::DemiBold}));
  _notes->setCursor(Qt::PointingHandCursor);
  connect(_notes, &QToolButton::clicked, this, run(_actions.onToggleNotes));
  row->addWidget(_notes);

  _download = iconButton(QStringLiteral("download_for_offline"), theme::kWhite, 24,
                         QStringLiteral("Download lesson"), run(_actions.onDownload), this);
  _download->setObjectName(QStringLiteral("download-lesson"));
  row->addWidget(_download);

  _bookmark = new BookmarkButton(28, theme::kWhiteDimmed, QStringLiteral("Remove bookmark"),
                                 QStringLiteral("Bookmark"), run(_actions.onToggleBookmark), this);
  row->addWidget(_bookmark);
}

// The speed, play or pause, mute, the position slider and the time.
void ReadNotesHeader::addPlaybackControls(QHBoxLayout* row) {
  _speed = new QToolButton(this);
  _speed->setObjectName(QStringLiteral("speed"));
  _speed->setToolTip(QStringLiteral("Playback speed"));
  _speed->setFont(theme::font({14, QFont::Bold}));
  _speed->setCursor(Qt::PointingHandCursor);
  connect(_speed, &QToolButton::clicked, this, run(_actions.onCycleSpeed));
  row->addWidget(_speed);

  _play = new QToolButton(this);
  _play->setObjectName(QStringLiteral("play"));
  _play->setFixedSize(kHeaderCircle, kHeaderCircle);
  _play->setIconSize(QSize(22, 22));
  _play->setCursor(Qt::PointingHandCursor);
  connect(_play, &QToolButton::clicked, this, run(_actions.onTogglePlay));
  row->addWidget(_play);

  _mute = iconButton(QStringLiteral("volume_up"), theme::kRed, 22, QStringLiteral("Mute"),
                     run(_actions.onToggleMute), this);
  _mute->setObjectName(QStringLiteral("mute"));
  row->addWidget(_mute);

  _slider = new QSlider(Qt::Horizontal, this);
  _slider->setObjectName(QStringLiteral("position"));
  _slider->setStyleSheet(sliderSheet());
  // Short in a narrow window, so the time or the error keeps its room.
  _slider->setMinimumWidth(40);
  // The slider counts in milliseconds, so a handle at 90000 seeks to one and a half minutes.
  // sliderPosition is where the handle stands, even during a drag.
  const auto seek = [this] {
    if (_actions.onSeek) _actions.onSeek(Duration(_slider->sliderPosition()));
  };
  // A drag seeks once, when the handle is let go, and not at every step on the way.
  connect(_slider, &QSlider::sliderReleased, this, seek);
  // Covers the keyboard, the wheel and clicks on the groove. The signal comes before the slider
  // has taken its new value, so the seek is queued until it has. SliderMove is the drag itself,
  // which the release handles. The setValue call in set emits neither signal, so showing the
  // position does not cause a seek.
  connect(_slider, &QSlider::actionTriggered, this, [this, seek](int action) {
    if (action != QAbstractSlider::SliderMove) QMetaObject::invokeMethod(this, seek, Qt::QueuedConnection);
  });
  // The slider is the only item with a stretch, so it takes the spare width of the row.
  row->addWidget(_slider, 1);

  _time = elidedLabel({13, QFont::Medium}, theme::kWhite, this);
  _time->setObjectName(QStringLiteral("time"));
  row->addWidget(_time);
}

void ReadNotesHeader::set(const State& s) {
  _title->setFullText(s.title);
  // A short name asks only for its own width: one of 20 pixels gets a minimum of 22, while a long
  // one gets 32. Without this minimum a tight row could squeeze the name away.
  _title->setMinimumWidth(std::min(kTitleFloor, _title->fontMetrics().horizontalAdvance(s.title) + 2));
  // Whether the controls work depends on this flag alone. Whether an error replaces the time
  // depends on audioError, so the two can differ.
  const bool live = !s.audioUnavailable;
  const QRgb accent = live ? theme::kRed : kOffWhite;

  _speed->setText(ReadNotesFlow::speedLabel(s.speed));
  _speed->setEnabled(live);
  _speed->setStyleSheet(theme::textToolButtonSheet(accent));

  _play->setEnabled(live);
  _play->setIcon(theme::icon(s.playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                             theme::color(theme::kWhite), 22));
  _play->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }")
                           .arg(kHeaderCircle / 2)
                           .arg(theme::css(live ? theme::kRed : kFaintWhite)));

  _mute->setEnabled(live);
  _mute->setIcon(theme::icon(s.muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up"),
                             theme::color(accent), 22));
  _mute->setToolTip(s.muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));

  // An unknown duration of 0 still gives a range of 0 to 1, with the slider disabled below.
  const int maximum = s.duration.count() > 0 ? int(s.duration.count()) : 1;
  _slider->setEnabled(live && s.duration.count() >= 1);
  _slider->setMaximum(maximum);
  // While the handle is held, the running position is not written, or it would pull the handle
  // away from the pointer. The maximum is set first because the slider limits values to its range.
  // A position of 61000 in a lesson of 60000 shows as 60000.
  if (!_slider->isSliderDown()) _slider->setValue(int(std::clamp<qint64>(s.position.count(), 0, maximum)));

  if (s.audioError) {
    // Cut with an ellipsis where the row leaves too little, the whole of it
    // in the tooltip.
    _time->setFullText(*s.audioError);
    // Read after the text is set, as the hint depends on it. It becomes the label's maximum, and
    // fitError then sets the minimum, which replaces the fixed width left by the time.
    _errorWidth = _time->sizeHint().width();
    _time->setMaximumWidth(_errorWidth);
    fitError();
    _time->setStyleSheet(theme::textSheet(theme::kErrorOnDark));
  } else {
    // Zero stops resizeEvent from fitting an error, and setFixedWidth below replaces both limits
    // the error left behind.
    _errorWidth = 0;
    const QString duration = ReadNotesFlow::fmt(s.duration);
    _time->setFixedWidth(timeSlotWidth(_time->fontMetrics(), duration));
    _time->setFullText(ReadNotesFlow::fmt(s.position) + QStringLiteral(" / ") + duration);
    _time->setStyleSheet(theme::textSheet(theme::kWhite));
  }

  _notes->setEnabled(s.notesToggle);
  const QRgb notesColor = s.notesToggle ? theme::kWhite : kOffWhite;
  _notes->setIcon(theme::icon(QStringLiteral("notes"), theme::color(notesColor), 20));
  _notes->setStyleSheet(theme::textToolButtonSheet(notesColor));
  // The wording follows hasNotes, while the enabled state and the colour above follow notesToggle.
  if (s.hasNotes) {
    _notes->setText(s.notesOpen ? QStringLiteral("Hide Notes") : QStringLiteral("Show Notes"));
    _notes->setToolTip(s.notesOpen ? QStringLiteral("Hide the notes panel")
                                   : QStringLiteral("Show the notes panel"));
  } else {
    _notes->setText(QStringLiteral("No Notes"));
    _notes->setToolTip(QStringLiteral("This lesson has no notes attached"));
  }

  _download->setEnabled(s.download);
  _download->setIcon(theme::icon(QStringLiteral("download_for_offline"),
                                 theme::color(s.download ? theme::kWhite : kOffWhite), 24));
  _bookmark->setState(s.bookmarked, s.bookmarkBusy);
}

void ReadNotesHeader::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // A new width changes the room for the error. The time has a fixed slot and needs nothing here.
  if (_errorWidth > 0) fitError();
}

// Sets the error's minimum width to what is left when every other item is at its smallest. In 800
// pixels, with 620 for margins and other items and 10 gaps of 6, the room is 120: an error of 200
// gets a minimum of 120, one of 90 keeps its 90. Negative room counts as 0.
void ReadNotesHeader::fitError() {
  QLayout* row = layout();
  const QMargins margins = row->contentsMargins();
  int others = margins.left() + margins.right();
  int gaps = 0;
  for (int i = 0; i < row->count(); ++i) {
    QLayoutItem* item = row->itemAt(i);
    // A hidden item takes neither width nor spacing in the layout, so it is left out of both sums.
    if (item->widget() == _time || item->isEmpty()) continue;
    others += item->minimumSize().width();
    ++gaps;
  }
  // The label and n other items have n gaps between them, which is why each other item counts one.
  const int room = contentsRect().width() - others - gaps * row->spacing();
  _time->setMinimumWidth(std::clamp(room, 0, _errorWidth));
}

}  // namespace ovk::student
