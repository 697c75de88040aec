/*
 * Draws one queued file as a row with its name, a status line and a single control at the right
 * end. The constructor makes all three controls, a done mark, a retry button and a ring, and sync
 * shows the one that the computed view asks for. The row listens to no transfer itself: its owner
 * calls sync whenever the item or its display has changed.
 */
#include "ui/student/shared/components/downloads/download_progress_widget.h"

#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr int kControlSize = 24;

// Plain leaves the switch and takes the dimmed white below it, as would a value outside the listed
// tones.
QRgb toneColor(student::DownloadRowView::Tone tone) {
  switch (tone) {
    case student::DownloadRowView::Tone::Green:
      return theme::kGreen;
    case student::DownloadRowView::Tone::Red:
      return theme::kBrightRed;
    case student::DownloadRowView::Tone::Plain:
      break;
  }
  return theme::kWhiteDimmed;
}

}  // namespace

DownloadProgressWidget::DownloadProgressWidget(std::shared_ptr<Downloadable> item, QWidget* parent)
    : QWidget(parent), _item(std::move(item)) {
  setObjectName(QStringLiteral("downloadRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  // Read through _item because the parameter has already been moved from; the item must not be
  // null.
  auto* name = new QLabel(_item->name, this);
  // Without this QLabel would guess the format, and a file name that looks like markup would be
  // rendered as rich text.
  name->setTextFormat(Qt::PlainText);
  name->setObjectName(QStringLiteral("name"));
  name->setWordWrap(true);
  name->setFont(theme::textFont(15, QFont::Medium));
  name->setStyleSheet(theme::textSheet(theme::kWhite));
  // A long error (a whole address in it) wraps, breaking inside the address
  // when it must, so the row's control stays in view.
  _status = new ElidedLabel(QString(), 4, this);
  _status->setObjectName(QStringLiteral("status"));
  _status->setFont(theme::font(theme::text::kBody));
  texts->addWidget(name);
  texts->addWidget(_status);
  row->addLayout(texts, 1);
  _done = new QLabel(this);
  _done->setPixmap(theme::iconPixmap(QStringLiteral("done"), theme::color(theme::kGreen), kControlSize));
  _retry = new QToolButton(this);
  _retry->setObjectName(QStringLiteral("retry"));
  _retry->setIcon(theme::icon(QStringLiteral("restart_alt"), theme::color(theme::kBrightRed), kControlSize));
  _retry->setIconSize(QSize(kControlSize, kControlSize));
  _retry->setStyleSheet(theme::iconButtonSheet(4));
  _retry->setCursor(Qt::PointingHandCursor);
  _ring = SpinningRing::onTrack(theme::kWhite, kControlSize, this);
  row->addWidget(_done);
  row->addWidget(_retry);
  row->addWidget(_ring);
  // onRetry is looked up at the moment of the click, so the owner can set it after construction;
  // while it is empty a click does nothing.
  connect(_retry, &QToolButton::clicked, this, [this] {
    if (onRetry) onRetry(_item->fileId);
  });
  // An empty display gives the row a valid state before its owner has passed one on.
  sync({});
}

void DownloadProgressWidget::sync(const student::TransferDisplay& display) {
  _view = student::DownloadRowView::of(*_item, display);
  _status->setFullText(_view.status);
  _status->setStyleSheet(theme::textSheet(toneColor(_view.tone)));
  // An empty status is hidden so that it takes no height under the name.
  _status->setVisible(!_view.status.isEmpty());
  using Control = student::DownloadRowView::Control;
  _done->setVisible(_view.control == Control::Done);
  _retry->setVisible(_view.control == Control::Retry);
  _ring->setVisible(_view.control == Control::Ring);
  // Without a known fraction the ring is given -1.
  if (_view.control == Control::Ring) _ring->setFraction(_view.ring.value_or(-1));
}

}  // namespace ovk
