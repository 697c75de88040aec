/*
 * Shows an account's subscriptions as a paged table and rebuilds the view from a
 * BillingHistoryFlow, which holds the entries, the page and the loading or error state. The
 * constructor sets up the header and body, connects the flow's changed signal to rebuild(), and
 * then starts the load. rebuild() retires the old view and puts a loading ring, an error block or
 * the history in its place. The pager's controls call the flow and don't touch the table
 * themselves, so a new page reaches the screen through the same signal.
 */
#include "ui/student/screens/billing/billing_screen.h"

#include "core/student/flows/billing_history_flow.h"
#include "core/student/flows/subscription_panel_flow.h"
#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/screens/account/page_header.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

// An alpha of 97 out of 255 is about 38 % black. It marks page buttons that can't be used and
// statuses that statusColor() doesn't know.
constexpr QRgb kBlack38 = theme::withAlpha(theme::kBlack, 97);
const theme::TextStyle kBillingColumnTitle{11, QFont::Bold};

// The relative widths of the four columns.
constexpr std::array<int, 4> kColumnWidths{3, 5, 3, 4};

// A cell of at most two lines, cut with an ellipsis.
QLabel* twoLineCell(const QString& text, QWidget* parent) {
  // Wrapping and the height limit work together: with a line spacing of 18 pixels the label grows
  // to 36 and no further. The tooltip gets the whole text, so a long name can still be read.
  auto* label = pageText(text, theme::text::kBody, kBlack87, parent);
  label->setWordWrap(true);
  const QFontMetrics metrics(label->font());
  label->setMaximumHeight(metrics.lineSpacing() * 2);
  setPlainToolTip(label, text);
  return label;
}

// A small round mark in `color`.
class Dot final : public QWidget {
 public:
  Dot(QRgb color, QWidget* parent) : QWidget(parent), _color(color) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::color(_color));
    painter.drawEllipse(rect());
  }

 private:
  QRgb _color;
};

// Rows and titles start from this same margin. ScrollBarGutter adds the bar's width to it and
// returns to it when the bar goes, so a different value in either place would shift the titles off
// their columns.
constexpr int kRowMargin = 8;

// A row of four cells sized by the columns' widths alone, so that the
// titles and every data row share their column edges whatever the texts.
QWidget* tableRow(const std::array<QWidget*, 4>& cells, QWidget* parent) {
  // The cells may come without a parent, since the row adopts them here. Their order must match
  // kColumnWidths.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kRowMargin, 10, kRowMargin, 10);
  layout->setSpacing(12);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i]->setParent(row);
    QSizePolicy policy = cells[i]->sizePolicy();
    // Ignored takes the text's own width out of the reckoning, leaving the stretch factors to
    // share the space. They add up to 15: a row 652 wide loses 16 to margins and 36 to the three
    // gaps, and the remaining 600 gives columns of 120, 200, 120 and 160. With another policy a
    // long name could widen its column in one row and not in the next.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    policy.setHorizontalStretch(kColumnWidths[i]);
    cells[i]->setSizePolicy(policy);
    layout->addWidget(cells[i], kColumnWidths[i]);
  }
  return row;
}

// Keeps the titles over their columns: while the rows' scroll bar shows, the
// title row leaves the bar's width free on its right as the rows do.
class ScrollBarGutter final : public QObject {
 public:
  // The title row is the parent, so the filter goes away with the table it serves and needs no
  // other owner.
  ScrollBarGutter(QScrollArea* area, QWidget* titles)
      : QObject(titles), _area(area), _bar(area->verticalScrollBar()), _titles(titles) {
    _bar->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _bar &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize)) {
      QMargins margins = _titles->layout()->contentsMargins();
      // isVisibleTo() also counts hidden parents between the bar and the area, and doesn't need
      // the window to be on screen yet. A bar 10 wide makes the right margin 18; without a bar it
      // is 8 again.
      margins.setRight(kRowMargin + (_bar->isVisibleTo(_area) ? _bar->width() : 0));
      _titles->layout()->setContentsMargins(margins);
    }
    // The filter only watches: returning true would keep these events from the scroll bar itself.
    return false;
  }

 private:
  QScrollArea* _area;
  QScrollBar* _bar;
  QWidget* _titles;
};

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  // Makes the widget paint the background from its style sheet, which is all there is to see of
  // the line.
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(theme::fillSheet(theme::kDivider));
  return line;
}

// Builds the cells in the order of the titles in billingHeaderRow() and hands them to tableRow(),
// which becomes their parent. The object names tell the cells apart.
QWidget* dataRow(const SubscriptionListEntry& entry, QWidget* parent) {
  auto* code = new QWidget;
  auto* codeRow = new QHBoxLayout(code);
  codeRow->setContentsMargins(0, 0, 0, 0);
  codeRow->setSpacing(6);
  auto* codeText = pageText(entry.transactionCode(), theme::text::kBody, kBlack87, code);
  codeText->setObjectName(QStringLiteral("code"));
  codeRow->addWidget(codeText);
  codeRow->addWidget(new Dot(BillingScreen::statusColor(entry.status), code));
  // Takes up the rest of the cell, so the dot stays next to the code and doesn't drift to the
  // column's far edge.
  codeRow->addStretch(1);
  auto* name = twoLineCell(entry.displayItemName(), nullptr);
  name->setObjectName(QStringLiteral("item"));
  auto* amount =
      pageText(format::amount(entry.currency, entry.amount), theme::text::kBody, kBlack87, nullptr);
  amount->setObjectName(QStringLiteral("amount"));
  auto* date = twoLineCell(BillingScreen::formatDate(entry.createdAt), nullptr);
  date->setObjectName(QStringLiteral("date"));
  auto* row = tableRow({code, name, amount, date}, parent);
  row->setObjectName(QStringLiteral("billing-row"));
  return row;
}

// The titles go through the same tableRow() as the data, which is what lines them up. A new column
// needs a title here, a cell in dataRow() and a width in kColumnWidths.
QWidget* billingHeaderRow(QWidget* parent) {
  std::array<QWidget*, 4> cells{};
  const std::array<QString, 4> titles{QStringLiteral("TRANSACTION CODE"), QStringLiteral("ITEM NAME"),
                                      QStringLiteral("AMOUNT"), QStringLiteral("DATE CREATED")};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto* title = pageText(titles[i], kBillingColumnTitle, theme::kBlackMedium, nullptr);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(font);
    title->setObjectName(QStringLiteral("column-title"));
    cells[i] = title;
  }
  return tableRow(cells, parent);
}

QWidget* emptyState(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("billing-empty"));
  auto* column = new QVBoxLayout(box);
  // This stretch and the equal one at the end share the spare height, which keeps the message in
  // the middle.
  column->addStretch(1);
  auto* icon = new QLabel(box);
  icon->setPixmap(theme::iconPixmap(QStringLiteral("receipt_long"), theme::color(theme::kBlackMedium), 48));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(
      pageText(QStringLiteral("No billing records yet."), theme::text::kPanelHeading, kBlack87, box), 0,
      Qt::AlignHCenter);
  column->addWidget(pageText(QStringLiteral("Subscriptions you create will show up here."),
                             theme::text::kCaption, theme::kBlackMedium, box),
                    0, Qt::AlignHCenter);
  column->addStretch(1);
  return box;
}

// The colour, cursor and enabled state are set once, from `enabled`. Nothing here updates them
// later, so another page needs a newly built pager.
QToolButton* pagerIcon(const QString& name, const QString& icon, bool enabled, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(theme::icon(icon, theme::color(enabled ? kBlack87 : kBlack38), 22));
  button->setIconSize(QSize(22, 22));
  button->setStyleSheet(theme::iconButtonSheet(4));
  button->setEnabled(enabled);
  button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  return button;
}

}  // namespace

// The body and its layout have to exist before the flow starts, because rebuild() uses both. The
// callbacks hold copies of the context and card and so don't depend on the screen's members.
BillingScreen::BillingScreen(StudentContext context, ProfileCard card, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _card(std::move(card)),
      _flow(new BillingHistoryFlow(this)) {
  setObjectName(QStringLiteral("billing"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  const StudentContext ctx = _context;
  const ProfileCard shown = _card;
  // Stays empty when the school pays, and the header then leaves out its renewal button.
  std::function<void()> onRenew;
  if (StudentPageHeader::offersRenewal(_card)) {
    onRenew = [ctx, shown] { ctx.pushNamed(QStringLiteral("payment"), shown.profile.id); };
  }
  page->addWidget(new StudentPageHeader(
      _context, _card, [ctx, shown] { ctx.go(QStringLiteral("/student-home"), shown); }, onRenew, this));
  _body = new TiledBackground(TiledBackground::kLightOpacity, this);
  auto* bodyLayout = new QVBoxLayout(_body);
  bodyLayout->setContentsMargins(24, 24, 24, 24);
  page->addWidget(_body, 1);
  connect(_flow, &BillingHistoryFlow::changed, this, &BillingScreen::rebuild);
  // Comes after the connection, so that a change signalled during the call itself also reaches
  // rebuild().
  _flow->load();
}

// Loading is tested before the error, so a ring wins if both are set. The error block is built
// only when an error exists, as errorBlock() reads it unchecked.
void BillingScreen::rebuild() {
  // The old view can contain the very button or list whose signal led here, so it is handed to
  // _replaced and not deleted on the spot. On the first call _shown is still null.
  _replaced.retire(_shown);
  auto* layout = static_cast<QVBoxLayout*>(_body->layout());
  if (_flow->loading()) {
    auto* spinner = loadingRing(QStringLiteral("billing-loading"), _body);
    _shown = spinner;
    layout->addWidget(spinner, 1, Qt::AlignCenter);
  } else if (_flow->error()) {
    _shown = errorBlock();
    layout->addWidget(_shown, 1, Qt::AlignCenter);
  } else {
    _shown = history();
    layout->addWidget(_shown, 1);
  }
}

QWidget* BillingScreen::errorBlock() {
  // The retry holds the flow's pointer alone; the flow is a child of the screen, as is the view
  // with the retry.
  auto* box = loadErrorView(
      *_flow->error(), [flow = _flow] { flow->load(); }, _body);
  box->setObjectName(QStringLiteral("billing-error"));
  return box;
}

QWidget* BillingScreen::history() {
  auto* box = new QWidget(_body);
  box->setObjectName(QStringLiteral("billing-history"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(pageText(QStringLiteral("Billing"), kPageHeading, theme::kNavy, box));
  // Tests the whole list and not the visible page. An account without entries gets the heading and
  // a message, with neither table nor pager.
  if (_flow->entries().empty()) {
    column->addWidget(emptyState(box), 1);
    return box;
  }
  column->addWidget(historyTable(box), 1);
  column->addWidget(paginator(box));
  return box;
}

// The visible page's rows under the column titles; only the rows scroll.
QWidget* BillingScreen::historyTable(QWidget* box) {
  auto* table = new QWidget(box);
  table->setObjectName(QStringLiteral("billing-table"));
  auto* tableLayout = new QVBoxLayout(table);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(0);
  QWidget* titles = billingHeaderRow(table);
  tableLayout->addWidget(titles);
  tableLayout->addWidget(divider(table));
  auto* scroll = clearScrollArea(table);
  // Needs no variable, since the title row owns it.
  new ScrollBarGutter(scroll, titles);
  auto* rows = new QWidget;
  rows->setStyleSheet(theme::fillSheet(theme::kTransparent));
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(0);
  for (const auto& entry : _flow->visibleEntries()) {
    rowsLayout->addWidget(dataRow(entry, rows));
    rowsLayout->addWidget(divider(rows));
  }
  // With few rows the spare height gathers below them; without this stretch the rows would spread
  // over the whole area.
  rowsLayout->addStretch(1);
  // The scroll area takes ownership of the rows, which were made without a parent.
  scroll->setWidget(rows);
  tableLayout->addWidget(scroll, 1);
  return table;
}

// "Items per page", the range shown and the four page buttons, at the right.
QWidget* BillingScreen::paginator(QWidget* box) {
  auto* pager = new QWidget(box);
  pager->setObjectName(QStringLiteral("paginator"));
  auto* pagerRow = new QHBoxLayout(pager);
  pagerRow->setContentsMargins(0, 0, 0, 0);
  pagerRow->setSpacing(8);
  pagerRow->addStretch(1);
  pagerRow->addWidget(pageText(QStringLiteral("Items per page:"), theme::text::kBody, kBlack87, pager));
  auto* sizes = new QComboBox(pager);
  sizes->setObjectName(QStringLiteral("page-size"));
  // Each size is stored as the item's data as well as its text, so the lookup below and the
  // handler work with numbers and not with labels.
  for (int size : BillingHistoryFlow::kPageSizes) sizes->addItem(QString::number(size), size);
  sizes->setCurrentIndex(sizes->findData(_flow->pageSize()));
  // The activated signal comes from a choice by the user and not from setCurrentIndex(), so
  // building the pager can't set the page size and cause another rebuild.
  connect(sizes, &QComboBox::activated, this,
          [this, sizes](int index) { _flow->setPageSize(sizes->itemData(index).toInt()); });
  pagerRow->addWidget(sizes);
  auto* range = pageText(QStringLiteral("%1–%2 of %3")
                             .arg(_flow->rangeStart())
                             .arg(_flow->rangeEnd())
                             .arg(_flow->entries().size()),
                         theme::text::kBody, kBlack87, pager);
  range->setObjectName(QStringLiteral("range"));
  pagerRow->addSpacing(12);
  pagerRow->addWidget(range);
  // Pages count from 1. On page 1 of 3 the two back buttons are off and the two forward ones on;
  // with a single page all four are off.
  const bool back = _flow->page() > 1;
  const bool on = _flow->page() < _flow->totalPages();
  auto* first = pagerIcon(QStringLiteral("first-page"), QStringLiteral("first_page"), back, pager);
  auto* previous = pagerIcon(QStringLiteral("previous-page"), QStringLiteral("chevron_left"), back, pager);
  auto* next = pagerIcon(QStringLiteral("next-page"), QStringLiteral("chevron_right"), on, pager);
  auto* last = pagerIcon(QStringLiteral("last-page"), QStringLiteral("last_page"), on, pager);
  connect(first, &QToolButton::clicked, _flow, &BillingHistoryFlow::first);
  connect(previous, &QToolButton::clicked, _flow, &BillingHistoryFlow::previous);
  connect(next, &QToolButton::clicked, _flow, &BillingHistoryFlow::next);
  connect(last, &QToolButton::clicked, _flow, &BillingHistoryFlow::last);
  for (QToolButton* b : {first, previous, next, last}) pagerRow->addWidget(b);
  return pager;
}

// Statuses are compared exactly, so "Active" with a capital gets the grey of an unknown status.
QRgb BillingScreen::statusColor(const QString& status) {
  if (status == QStringLiteral("active")) return theme::kActiveGreen;
  if (status == QStringLiteral("pending")) return theme::kAmber;
  if (status == QStringLiteral("expired") || status == QStringLiteral("cancelled") ||
      status == QStringLiteral("suspended"))
    return theme::kRed;
  return kBlack38;
}

QString BillingScreen::formatDate(const std::optional<json::DateTime>& date) {
  return format::longDateTime(date);
}

}  // namespace ovk::student
