/*
 * Lists a profile's lesson history as cards in a grid of one to three columns, or an empty state
 * when there are none. The constructor hands the header, the flow and its load call to the base
 * page, and content() builds the view from the flow's entries. Cards know nothing of the flow:
 * their two buttons call back into the screen, which opens the lesson or has the flow remove the
 * entry. The helpers above the class turn an entry into texts and widgets.
 */
#include "ui/student/screens/history/history_screen.h"

#include "core/student/flows/history_flow.h"
#include "core/student/flows/lesson_opening.h"
#include "core/student/shared/formats.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/account/page_header.h"
#include "ui/student/shared/components/entry_page_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

// Lower limits of the page width in pixels, read by columnsFor().
constexpr int kThreeColumns = 1100;
constexpr int kTwoColumns = 760;
constexpr QRgb kGreyText = 0xFF6B7280;

// Empty parts are dropped before joining, so no separator stands alone: "PRIMARY" with an empty
// level stays "PRIMARY".
QString joined(const QStringList& parts, const QString& separator) {
  QStringList kept;
  for (const QString& p : parts)
    if (!p.isEmpty()) kept << p;
  return kept.join(separator);
}

QString kickerOf(const HistoryEntry& e) {
  return joined({e.programName.toUpper(), e.levelName.toUpper()}, QStringLiteral(" · "));
}

// Code "L1" and name "Addition" give "L1 : Addition"; if one is empty the other stands without the
// colon.
QString titleOf(const HistoryEntry& e) {
  if (e.lessonCode.isEmpty()) return e.lessonName;
  return e.lessonName.isEmpty() ? e.lessonCode : e.lessonCode + QStringLiteral(" : ") + e.lessonName;
}

// Empty when the topic has neither code nor name; the card then leaves the line out.
QString subtitleOf(const HistoryEntry& e) {
  if (e.topicCode.isEmpty()) return e.topicName;
  return e.topicName.isEmpty() ? e.topicCode : e.topicCode + u' ' + e.topicName;
}

// "Completed" in green, or "In progress · 38%" in amber, on a pale pill.
QWidget* statusPill(bool completed, double percent, QWidget* parent) {
  auto* pill = new QFrame(parent);
  pill->setObjectName(QStringLiteral("status-pill"));
  // One colour serves both icon and text, so the two can't drift apart.
  const QRgb ink = completed ? theme::kCompletedGreen : theme::kProgressAmber;
  pill->setStyleSheet(
      theme::panelSheet(pill->objectName(), completed ? theme::kPaleGreen : theme::kPaleAmber, 11));
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(8, 3, 10, 3);
  row->setSpacing(5);
  row->addWidget(new IconLabel(completed ? QStringLiteral("check_circle") : QStringLiteral("refresh"),
                               theme::color(ink), 14, pill));
  auto* text =
      pageText(completed ? QStringLiteral("Completed")
                         : QStringLiteral("In progress · ") + formats::roundedPercent(percent) + u'%',
               {12, QFont::DemiBold}, ink, pill);
  text->setObjectName(QStringLiteral("status-text"));
  row->addWidget(text);
  return pill;
}

// This page's thin amber bar: `percent` of 100 filled from the left.
class AmberBar final : public QWidget {
 public:
  // The clamp keeps the filled part within the bar: 38 gives 0.38, while 130 gives 1.0 and -5
  // gives 0.
  AmberBar(double percent, QWidget* parent)
      : QWidget(parent), _fraction(std::clamp(percent / 100.0, 0.0, 1.0)) {
    setObjectName(QStringLiteral("progress-bar"));
    setFixedHeight(3);
  }
  double fraction() const { return _fraction; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), theme::color(theme::kCardBorder));
    // Painted over the full-width grey. At a fraction of 0.38, a bar 200 pixels wide is filled for
    // 76.
    painter.fillRect(QRectF(0, 0, width() * _fraction, height()), theme::color(theme::kProgressAmber));
  }

 private:
  double _fraction;
};

QWidget* metaRow(const QString& icon, const QString& label, const QString& value, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new IconLabel(icon, theme::color(kGreyText), 15, box));
  row->addWidget(pageText(label, theme::text::kCaption, kGreyText, box));
  auto* shown = new ElidedLabel(value, 1, {12, QFont::Bold}, kBlack87, box);
  shown->setObjectName(QStringLiteral("meta-value"));
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The value takes all the width left by icon and label, so it is the part that gets shortened
  // when the card is narrow.
  row->addWidget(shown, 1);
  return box;
}

// One history entry: white, a thin grey border, corners rounded 8.
QWidget* historyCard(const HistoryEntry& entry, std::function<void()> onOpen, std::function<void()> onRemove,
                     QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("history-card"));
  // The rule names this one frame. A bare QFrame rule would put the border around the labels
  // inside as well, because QLabel is a QFrame.
  card->setStyleSheet(
      QStringLiteral("QFrame#history-card { background: %1; border: 1px solid %2; border-radius: 8px; }")
          .arg(theme::color(theme::kWhite).name(), theme::color(theme::kCardBorder).name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 12, 16);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  auto* kicker = new ElidedLabel(kickerOf(entry), 1, {11, QFont::DemiBold}, kGreyText, card);
  kicker->setObjectName(QStringLiteral("kicker"));
  // The spacing is set on a copy of the label's font, which keeps the size and weight given above,
  // and the copy is then put back.
  QFont spaced = kicker->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  kicker->setFont(spaced);
  top->addWidget(kicker, 1);
  auto* close = new QToolButton(card);
  close->setObjectName(QStringLiteral("remove-entry"));
  close->setIcon(theme::icon(QStringLiteral("close"), theme::color(kGreyText), 16));
  close->setIconSize(QSize(16, 16));
  close->setStyleSheet(theme::iconButtonSheet(2));
  close->setCursor(Qt::PointingHandCursor);
  // The card is the context of the connection, so the handler goes when the card does.
  QObject::connect(close, &QToolButton::clicked, card, std::move(onRemove));
  top->addWidget(close);
  column->addLayout(top);

  auto* title = new ElidedLabel(titleOf(entry), 2, card);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(theme::font({16, QFont::Bold}));
  title->setStyleSheet(theme::textSheet(kBlack87));
  column->addWidget(title);
  if (const QString subtitle = subtitleOf(entry); !subtitle.isEmpty()) {
    auto* sub = new ElidedLabel(subtitle, 1, theme::text::kBody, kGreyText, card);
    sub->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(sub);
  }

  // Pill and bar share this one value, so the number and the filled length always match.
  const double percent = formats::lessonPercent(entry.percent, entry.completed);
  column->addWidget(statusPill(entry.completed, percent, card), 0, Qt::AlignLeft);
  // A completed lesson has no bar; its pill says enough.
  if (!entry.completed) column->addWidget(new AmberBar(percent, card));

  // Finished entries are dated by `at`, the others by their last activity.
  column->addWidget(entry.completed ? metaRow(QStringLiteral("calendar_today"), QStringLiteral("Completed"),
                                              formats::historyDate(entry.at), card)
                                    : metaRow(QStringLiteral("calendar_today"), QStringLiteral("Last active"),
                                              formats::historyDate(entry.lastActivityAt), card));
  column->addWidget(metaRow(QStringLiteral("calendar_today"), QStringLiteral("Started"),
                            formats::historyDate(entry.startedAt), card));
  column->addWidget(metaRow(QStringLiteral("schedule"), QStringLiteral("Time spent"),
                            formats::timeSpent(entry.timeSpentSeconds), card));
  // Spare height collects here, which keeps the button at the bottom edge of a card that is taller
  // than its content.
  column->addStretch(1);

  auto* open =
      new ActionButton(entry.completed ? QStringLiteral("Review lesson") : QStringLiteral("Resume lesson"),
                       theme::kNavy, theme::kWhite, 38, theme::text::kButton.pixelSize, card);
  open->setObjectName(QStringLiteral("open-lesson"));
  open->setLeadingIcon(QStringLiteral("visibility"), 18);
  QObject::connect(open, &BusyButton::triggered, card, std::move(onOpen));
  column->addWidget(open);
  return card;
}

}  // namespace

HistoryScreen::HistoryScreen(StudentContext context, ProfileCard card, QWidget* parent)
    : EntryListPage(QStringLiteral("history"), std::move(context), std::move(card), parent),
      _flow(new HistoryFlow(_card.profile.id, this)) {
  // Stays an empty function when no renewal is offered, and the header receives it in that state.
  std::function<void()> onRenew;
  if (StudentPageHeader::offersRenewal(_card)) onRenew = [this] { onRenewTap(); };
  start(
      new StudentPageHeader(
          _context, _card, [this] { goHome(); }, onRenew, this),
      _flow, [flow = _flow] { flow->load(); }, QStringLiteral("Could not remove entry: "));
}

// Each limit belongs to the wider layout: 1100 gives three columns, 1099 and 760 give two, 759
// gives one.
int HistoryScreen::columnsFor(int width) {
  if (width >= kThreeColumns) return 3;
  return width >= kTwoColumns ? 2 : 1;
}

QWidget* HistoryScreen::content(QWidget* body) {
  // Made without a parent because its place depends on the branch: the empty page adopts it,
  // otherwise the grid takes it as its header.
  auto* heading = pageText(QStringLiteral("Lesson History"), kPageHeading, theme::kNavy, nullptr);
  if (_flow->entries().empty()) {
    auto* scroll = clearScrollArea(body);
    scroll->setObjectName(QStringLiteral("history-page"));
    auto* content = new QWidget;
    content->setStyleSheet(theme::fillSheet(theme::kTransparent));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kTopMargin);
    column->setSpacing(kCardSpacing);
    heading->setParent(content);
    column->addWidget(heading);
    column->addWidget(emptyStateView(QStringLiteral("history-empty"), QStringLiteral("history"),
                                     QStringLiteral("No lesson history yet."),
                                     QStringLiteral("Lessons you complete will show up here."), content),
                      1);
    // The scroll area takes ownership of the content, which was made without a parent.
    scroll->setWidget(content);
    return scroll;
  }
  // Cards in rows that wrap, made only near the view: a history of any length opens at once.
  LazyGrid::Shape shape;
  shape.margins = QMargins(kSideMargin, kTopMargin, kSideMargin, kTopMargin);
  shape.columnGap = shape.rowGap = shape.headerGap = kCardSpacing;
  // Passed as a plain function, which is possible because it is static and needs only the width.
  shape.columns = &HistoryScreen::columnsFor;
  auto* grid = new LazyGrid(std::move(shape), body);
  grid->setObjectName(QStringLiteral("history-page"));
  grid->setHeader(heading);
  // The grid is told the count now but asks for cards later, as they come near the view. The
  // builder therefore reads the flow's entries afresh at each call.
  grid->reset(_flow->entries().size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    const auto& entries = _flow->entries();
    // The list may have become shorter since the count was given; such an index yields no card.
    if (index >= entries.size()) return nullptr;
    const HistoryEntry& entry = entries[index];
    // Both handlers capture a copy of the entry. The reference points into the flow's list and
    // would dangle once that list changes, while the card can still be clicked.
    return historyCard(
        entry, [this, entry] { onView(entry); }, [this, entry] { onDelete(entry); }, parent);
  });
  return grid;
}

void HistoryScreen::onDelete(const HistoryEntry& entry) { _flow->remove(entry); }

// The entry is turned into a breadcrumb first, the form in which the base page's open() takes a
// lesson.
void HistoryScreen::onView(const HistoryEntry& entry) { open(LessonBreadcrumb::of(entry)); }

// The profile's id goes along, so the payment page concerns the learner shown here.
void HistoryScreen::onRenewTap() { _context.pushNamed(QStringLiteral("payment"), _card.profile.id); }

}  // namespace ovk::student
