/*
 * Shows one message at a time at the foot of a window, as a floating card or a plain full-width
 * bar. Each window gets a hidden SnackBar child on first use; the static functions find it through
 * any widget of the window and hand it new content, which replaces the old and restarts the timer.
 * Cards are placed by the window's size and moved up above widgets registered with keepClearOf. A
 * ClearWatch on each of those, and the host's own filter on the window, place the card again when
 * the layout changes.
 */
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/shared/components/style/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace ovk {
namespace {

// The host's object name, by which of and placeAgain find it among the window's children.
constexpr auto kHostName = "ovkSnackBarHost";
// The card's share of the window: a third of its width, an eighth of its height.
constexpr double kSideMargin = 0.33;
constexpr double kHeightShare = 0.125;
constexpr int kBottomGap = 16;
constexpr int kPadding = 24;  // the plain bar's text from its ends

// The widgets floating cards keep off, in every window.
QList<QPointer<QWidget>>& keptClear() {
  // One list for the whole program, made on first use. Entries turn null when their widget is
  // deleted, so readers must check them.
  static QList<QPointer<QWidget>> widgets;
  return widgets;
}

// The part of `w` its ancestors let show, in its window's coordinates.
QRect shownRect(const QWidget* w) {
  const QWidget* window = w->window();
  QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
  // Cuts the rectangle down by each ancestor below the window. A widget scrolled out of its
  // viewport ends up empty, and place then ignores it.
  for (const QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget())
    shown &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
  return shown;
}

// Watches a kept-clear widget and its ancestors: whenever one of them moves,
// changes size, shows, hides or gets a new parent, the card of its window is
// placed again.
class ClearWatch final : public QObject {
 public:
  // The watched widget owns its watch, so the two are deleted together and _widget can stay a raw
  // pointer.
  explicit ClearWatch(QWidget* widget) : QObject(widget), _widget(widget) { watchChain(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ParentChange:
        // The chain is rebuilt before placing, because the new ancestors carry no filter yet.
        watchChain();
        [[fallthrough]];
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        SnackBar::placeAgain(_widget);
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void watchChain() {
    // Former ancestors lose the filter first, or their moves would go on placing a card they no
    // longer affect.
    for (const QPointer<QWidget>& w : std::as_const(_chain))
      if (w) w->removeEventFilter(this);
    _chain.clear();
    // Up to the window, or to the top of a page not placed in one yet, whose
    // new parent then extends the chain.
    for (QWidget* w = _widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
      w->installEventFilter(this);
      _chain << w;
    }
  }

  QWidget* _widget;
  QList<QPointer<QWidget>> _chain;
};

}  // namespace

CustomSnackBarContent::CustomSnackBarContent(const QString& title, const QString& message,
                                             const CustomSnackBarType& type, QWidget* parent)
    : QWidget(parent), _title(title), _message(message), _type(type) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 10, 12, 10);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);

  // Titles and messages may come from the server: never read as markup.
  _titleLabel = new QLabel(title, this);
  _titleLabel->setTextFormat(Qt::PlainText);
  _titleLabel->setObjectName(QStringLiteral("snackTitle"));
  _titleLabel->setWordWrap(true);
  _messageLabel = new QLabel(message, this);
  _messageLabel->setTextFormat(Qt::PlainText);
  _messageLabel->setObjectName(QStringLiteral("snackMessage"));
  _messageLabel->setWordWrap(true);
  _messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (QLabel* label : {_titleLabel, _messageLabel}) {
    label->setStyleSheet(theme::textSheet(theme::kWhite));
  }
  _icon = new QLabel(this);
  _close = new QToolButton(this);
  _close->setObjectName(QStringLiteral("snackClose"));
  _close->setIcon(theme::icon(QStringLiteral("close"), theme::color(theme::kWhite), 18));
  _close->setIconSize(QSize(18, 18));
  _close->setAutoRaise(true);
  _close->setCursor(Qt::PointingHandCursor);
  _close->setStyleSheet(theme::iconButtonSheet());
  connect(_close, &QToolButton::clicked, this, &CustomSnackBarContent::closeRequested);

  grid->addWidget(_titleLabel, 0, 1);
  grid->addWidget(_close, 0, 2, Qt::AlignRight | Qt::AlignTop);
  // The message spans the close button's column as well, while the icon below spans both rows and
  // sits at the bottom left.
  grid->addWidget(_messageLabel, 1, 1, 1, 2);
  grid->addWidget(_icon, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
}

// Sizes follow the window down to a floor: a height of 800 gives a title of 20 and a message of
// 14, and a low window never gets less than 10 and 9.
void CustomSnackBarContent::fitTo(const QSize& window) {
  _titleLabel->setFont(theme::textFont(std::max(10, int(window.height() * 0.025)), QFont::DemiBold));
  _messageLabel->setFont(theme::textFont(std::max(9, int(window.height() * 0.018))));
  const int iconSize = std::max(16, int(window.width() * 0.03));
  _icon->setPixmap(theme::iconPixmap(_type.icon, theme::color(theme::kWhite), iconSize, devicePixelRatioF()));
  _icon->setFixedSize(iconSize, iconSize);
}

void CustomSnackBarContent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(rect(), 10, 10);
  painter.fillPath(path, theme::color(_type.color));
}

PlainSnackBarContent::PlainSnackBarContent(const QString& message, QWidget* parent)
    : QWidget(parent), _message(message) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFont(theme::font(theme::text::kBody));
  // The whole text stays readable when the line cuts it.
  setPlainToolTip(this, message);
}

QString PlainSnackBarContent::shownText() const {
  // One line: breaks become blanks.
  QString line = _message;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // The padding is taken off both ends: 500 pixels leave 452 for text. The floor of 0 covers a bar
  // narrower than its padding.
  return fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, width() - 2 * kPadding));
}

void PlainSnackBarContent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::color(theme::kDarkGrey));
  painter.setPen(theme::color(theme::kWhite));
  painter.setFont(font());
  painter.drawText(rect().adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

SnackBar::SnackBar(QWidget* window) : QWidget(window) {
  setObjectName(QLatin1String(kHostName));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, &SnackBar::dismiss);
  // The filter lets the host follow the window's resizing and stay above children added later.
  window->installEventFilter(this);
  hide();
}

SnackBar* SnackBar::of(QWidget* anyWidget) {
  QWidget* window = anyWidget->window();
  // Only direct children are searched, which keeps one host per window and reuses it for every
  // message.
  if (auto* host = window->findChild<SnackBar*>(QLatin1String(kHostName), Qt::FindDirectChildrenOnly))
    return host;
  return new SnackBar(window);
}

void SnackBar::show(QWidget* anyWidget, const QString& title, const QString& message,
                    const CustomSnackBarType& type, std::chrono::seconds duration) {
  auto* host = of(anyWidget);
  host->present(new CustomSnackBarContent(title, message, type, host), duration);
}

void SnackBar::showError(QWidget* anyWidget, const ErrorModel& model, std::chrono::seconds defaultDuration) {
  // Whatever the model leaves out is filled in: the caller's duration, empty texts and the danger
  // type.
  const auto duration = model.duration ? std::chrono::seconds(*model.duration) : defaultDuration;
  show(anyWidget, model.title.value_or(QString()), model.message.value_or(QString()),
       model.type.value_or(CustomSnackBarType::danger()), duration);
}

void SnackBar::showPlain(QWidget* anyWidget, const QString& message, std::chrono::seconds duration) {
  auto* host = of(anyWidget);
  host->present(new PlainSnackBarContent(message, host), duration);
}

// In a window without a host this makes one, and dismissing it while empty changes nothing on
// screen.
void SnackBar::hideCurrent(QWidget* anyWidget) { of(anyWidget)->dismiss(); }

void SnackBar::keepClearOf(QWidget* widget) {
  keptClear().removeAll(nullptr);
  // A widget registered twice would get a second watch and place the card twice for each event.
  if (keptClear().contains(widget)) return;
  keptClear() << widget;
  new ClearWatch(widget);
}

void SnackBar::placeAgain(QWidget* anyWidget) {
  QWidget* window = anyWidget->window();
  // Looks for the host without creating one, since this runs on every move of a watched widget. A
  // plain bar isn't placed again: its place doesn't depend on those widgets.
  auto* host = window->findChild<SnackBar*>(QLatin1String(kHostName), Qt::FindDirectChildrenOnly);
  if (host && host->current()) host->place();
}

void SnackBar::present(QWidget* content, std::chrono::seconds duration) {
  if (_current) {
    _current->hide();
    _current->deleteLater();
  }
  _current = content;
  if (auto* card = qobject_cast<CustomSnackBarContent*>(content))
    connect(card, &CustomSnackBarContent::closeRequested, this, &SnackBar::dismiss);
  // Placed before it is shown, so the content first appears at its final size and position.
  place();
  content->show();
  QWidget::show();
  raise();
  // Starting a running timer restarts it, so new content gets its full time, whatever was left of
  // the old one's.
  _timer.start(duration);
}

void SnackBar::dismiss() {
  _timer.stop();
  if (_current) {
    _current->hide();
    // Deleted later, not at once: the call may come from the card's own close button, whose signal
    // is still being handled.
    _current->deleteLater();
  }
  _current = nullptr;
  hide();
}

void SnackBar::place() {
  const QSize window = parentWidget()->size();
  if (currentPlain()) {
    setGeometry(0, window.height() - PlainSnackBarContent::kHeight, window.width(),
                PlainSnackBarContent::kHeight);
    _current->setGeometry(rect());
    return;
  }
  const int margin = int(window.width() * kSideMargin);
  const int height = std::max(48, int(window.height() * kHeightShare));
  // In a window of 1000 by 800 the card is 340 wide and 100 high, starts at x 330 and covers rows
  // 684 to 783, leaving 16 below.
  QRect area(margin, window.height() - height - kBottomGap, std::max(0, window.width() - 2 * margin), height);
  // Above what it must keep off, lowest first, where the window has room.
  std::vector<QRect> clear;
  for (const QPointer<QWidget>& w : std::as_const(keptClear())) {
    if (w && w->isVisible() && w->window() == parentWidget()) clear.push_back(shownRect(w));
  }
  // With the lowest first, moving above one widget can only bring the card onto those still to be
  // checked, so one pass is enough.
  std::sort(clear.begin(), clear.end(), [](const QRect& a, const QRect& b) { return a.top() > b.top(); });
  for (const QRect& r : clear) {
    // A widget whose top is at 700 moves a card 100 high to rows 584 to 683, since QRect's bottom
    // is inclusive, and leaves 16 rows free. Where that would pass the window's top, the card
    // stays and overlaps.
    if (!r.isEmpty() && r.intersects(area) && r.top() - kBottomGap - height >= 0)
      area.moveBottom(r.top() - kBottomGap - 1);
  }
  setGeometry(area);
  if (auto* card = current()) {
    card->fitTo(window);
    card->setGeometry(rect());
  }
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && _current) place();
  // Qt stacks a new child on top of its siblings, so a visible host is raised again to stay in
  // front.
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) raise();
  return QWidget::eventFilter(watched, event);
}

}  // namespace ovk
