/*
 * Shows the neighbouring lessons as two clickable chips and turns a left-button release on one
 * into a call of its action. BottomNav::set() hands each chip a name and an action and hides a
 * chip that lacks either. A chip keeps its action until the next set() replaces it, and drops a
 * click that follows an accepted one too closely.
 */
#include "ui/student/screens/player/components/bottom_nav.h"

#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/student/screens/player/components/player_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

constexpr int kNavCircle = 36;
constexpr int kNameWidth = 320;

QLabel* arrowCircle(bool forward, QWidget* parent) {
  auto* circle = new QLabel(parent);
  circle->setPixmap(
      circleIcon(forward ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), kNavCircle, 20));
  return circle;
}

}  // namespace

NavChip::NavChip(Direction direction, QWidget* parent) : QFrame(parent), _direction(direction) {
  const bool next = direction == Direction::next;
  setObjectName(next ? QStringLiteral("nav-next") : QStringLiteral("nav-prev"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(10);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  const Qt::Alignment side = next ? Qt::AlignRight : Qt::AlignLeft;
  auto* label = playerLabel(next ? QStringLiteral("Next") : QStringLiteral("Previous"), theme::text::kCaption,
                            theme::kWindowGrey, this);
  label->setAlignment(side);
  _name = playerLabel(QString(), {14, QFont::DemiBold}, theme::kNavy, this);
  _name->setWordWrap(true);
  _name->setMaximumWidth(kNameWidth);
  _name->setAlignment(side | Qt::AlignVCenter);
  text->addWidget(label);
  text->addWidget(_name);
  // The chips mirror each other, so the arrow sits on the outer side of the text in both.
  if (next) {
    row->addLayout(text);
    row->addWidget(arrowCircle(true, this));
  } else {
    row->addWidget(arrowCircle(false, this));
    row->addLayout(text);
  }
}

void NavChip::setLesson(const QString& lessonName, std::function<void()> onTap) {
  // Two lines at most: a longer name ends in an ellipsis.
  const QFontMetrics metrics(_name->font());
  QString shown = lessonName;
  // The 1000 is only headroom for measuring. A name over two lines is cut to the width of two
  // lines less four average characters, as word wrap seldom fills the first line: at 8 pixels a
  // character, 640 - 32 = 608.
  if (metrics.boundingRect(QRect(0, 0, kNameWidth, 1000), Qt::TextWordWrap, lessonName).height() >
      2 * metrics.lineSpacing())
    shown = metrics.elidedText(lessonName, Qt::ElideRight, 2 * kNameWidth - metrics.averageCharWidth() * 4);
  _name->setText(shown);
  // Keeps the wrapping label from being squeezed narrower than its text: a 100-pixel name gets
  // 102, a 500-pixel one stops at 320.
  _name->setMinimumWidth(std::min(kNameWidth, metrics.horizontalAdvance(shown) + 2));
  // Set only for a cut name. lessonName() reads the full name back from here, so the tooltip is
  // state as well as a hint.
  setPlainToolTip(_name, shown == lessonName ? QString() : lessonName);
  _onTap = std::move(onTap);
}

QString NavChip::lessonName() const { return _name->toolTip().isEmpty() ? _name->text() : _name->toolTip(); }

// Taken, so the release comes back to the chip.
void NavChip::mousePressEvent(QMouseEvent* event) { event->accept(); }

void NavChip::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // Measured from the last accepted tap, as an ignored one does not restart the timer. With an
  // interval of 400 ms, clicks at 0, 300 and 500 ms act at 0 and 500.
  if (_lastTap.isValid() && _lastTap.elapsed() < QApplication::doubleClickInterval()) return;
  _lastTap.start();
  if (_onTap) _onTap();
}

BottomNav::BottomNav(QWidget* parent)
    : QFrame(parent),
      _prev(new NavChip(NavChip::Direction::prev, this)),
      _next(new NavChip(NavChip::Direction::next, this)) {
  setObjectName(QStringLiteral("bottom-nav"));
  setStyleSheet(QStringLiteral("#bottom-nav { background: %1; border-top: 1px solid %2; }")
                    .arg(theme::css(theme::kWhite), theme::css(theme::kCardBorder)));
  setMinimumHeight(64);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->addWidget(_prev, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(_next, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void BottomNav::set(const std::optional<catalogue::Lesson>& prevLesson,
                    const std::optional<catalogue::Lesson>& nextLesson, std::function<void()> onPrev,
                    std::function<void()> onNext) {
  // A chip needs both its lesson and its action.
  _prev->setVisible(prevLesson && onPrev);
  // Both visibility tests come before the moves below, which leave the two callbacks in an
  // unspecified state.
  _next->setVisible(nextLesson && onNext);
  _prev->setLesson(prevLesson ? prevLesson->name : QString(), std::move(onPrev));
  _next->setLesson(nextLesson ? nextLesson->name : QString(), std::move(onNext));
}

}  // namespace ovk::student
