/*
 * Builds the page where a programme and a plan are chosen, with the units table on the left and
 * the plan card on the right. One ProgramPickerFlow holds the state: picks and clicks call into
 * it, its changed signal queues a deferred sync(), and sync() copies the state back into the
 * pickers, the buttons and the table. The table is a lazy grid over _lines, a flat list of indices
 * into the flow's units and topics that syncUnits() rebuilds. Both panels have to exist before the
 * first sync(), which writes to their widgets.
 */
#include "ui/student/screens/payment/program_picker_screen.h"

#include "core/student/flows/program_picker_flow.h"
#include "core/student/flows/route_args.h"
#include "ui/shared/components/app_reload_button.h"
#include "ui/shared/components/checkout/chooser_panels.h"
#include "ui/shared/components/checkout/picker_kit.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/payment/components/about_us_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace ovk::student {

namespace {

// Both the grid's row height and the height of the toggle button laid over a unit row, so the two
// stay equal when this changes.
constexpr int kRowHeight = 36;
// Stretch against six media cells of 1 each: the outline gets 4 of 10 shares, so roughly 200 of
// 500 free pixels.
constexpr int kOutlineShare = 4;
constexpr QRgb kShadedRow = theme::withAlpha(theme::kWhite, 18);
const theme::TextStyle kColumnTitle{9, QFont::Bold};

// The six media columns: their titles, one word a line, and their icons.
struct MediaColumn {
  QStringList words;
  const char* icon;
};
const std::array<MediaColumn, 6> kColumns{{
    {{QStringLiteral("READ"), QStringLiteral("NOTES")}, "description"},
    {{QStringLiteral("READ"), QStringLiteral("NOTES"), QStringLiteral("AI")}, "description"},
    {{QStringLiteral("AUDIO")}, "music_note"},
    {{QStringLiteral("AUDIO"), QStringLiteral("AI")}, "music_note"},
    {{QStringLiteral("VIDEO")}, "videocam"},
    {{QStringLiteral("VIDEO"), QStringLiteral("AI")}, "videocam"},
}};

// Puts the named counters in the order of kColumns, because mediaCells() pairs the two by index
// alone: index 3 is audioAi and takes the icon of AUDIO AI. A column added or moved in one has to
// change in the other as well.
std::array<qint64, 6> counts(const MediaSummary& m) {
  return {m.readNotes, m.readNotesAi, m.audio, m.audioAi, m.video, m.videoAi};
}

// A row: the outline cell (four shares) and the six media cells.
QWidget* tableRow(QWidget* outline, const std::array<QWidget*, 6>& cells, bool shaded, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setAttribute(Qt::WA_StyledBackground);
  // Selected by the property, so the cells inside keep their own looks.
  row->setProperty("tableRow", true);
  row->setStyleSheet(
      QStringLiteral("QWidget[tableRow=\"true\"] { background: %1; border-bottom: 1px solid %2; }")
          .arg(theme::css(shaded ? kShadedRow : theme::kTransparent), theme::css(theme::kWhitePress)));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  // Narrow gaps: at 900 wide the panel is narrow and the outline cell takes
  // what the media columns leave.
  layout->setSpacing(2);
  // The outline and the cells arrive without a parent; the row adopts them here and below, and so
  // deletes them with itself.
  outline->setParent(row);
  layout->addWidget(outline, kOutlineShare);
  layout->addSpacing(2);
  for (QWidget* cell : cells) {
    cell->setParent(row);
    layout->addWidget(cell, 1);
  }
  return row;
}

QWidget* mediaCell(qint64 count, const char* icon) {
  auto* cell = new QLabel;
  cell->setAlignment(Qt::AlignCenter);
  cell->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  // A count below 1 leaves the label blank, yet it still takes its share of the row, so the
  // columns stay in line. The number itself is not shown: 1 and 50 give the same icon.
  if (count >= 1)
    cell->setPixmap(theme::iconPixmap(QString::fromLatin1(icon), theme::color(theme::kRed), 18));
  return cell;
}

std::array<QWidget*, 6> mediaCells(const MediaSummary& summary) {
  const auto n = counts(summary);
  std::array<QWidget*, 6> cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = mediaCell(n[i], kColumns[i].icon);
  return cells;
}

QWidget* headerRow(QWidget* parent) {
  auto* title = pageText(QStringLiteral("Course Outline | Units"), {13, QFont::Bold}, theme::kWhite, nullptr);
  title->setStyleSheet(theme::textSheet(theme::kWhite) + QStringLiteral("border: none;"));
  title->setWordWrap(true);  // on two lines in a narrow panel
  std::array<QWidget*, 6> cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    auto* label =
        pageText(kColumns[i].words.join(QLatin1Char('\n')), kColumnTitle, theme::kWhiteDimmed, nullptr);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(theme::textSheet(theme::kWhiteDimmed) + QStringLiteral("border: none;"));
    cells[i] = label;
  }
  auto* row = tableRow(title, cells, false, parent);
  row->setObjectName(QStringLiteral("units-header"));
  // A minimum and not a fixed height, so the header can grow when its outline title wraps or a
  // column title takes three lines.
  row->setMinimumHeight(48);
  return row;
}

// A name on one line, cut with an ellipsis.
QLabel* elidedName(const QString& name, int indent) {
  auto* label = new ElidedLabel(name, 1);
  label->setFont(theme::font(theme::text::kBody));
  label->setStyleSheet(theme::textSheet(theme::kWhite) + QStringLiteral("border: none;"));
  label->setContentsMargins(indent, 0, 0, 0);
  // The indent is a contents margin and counts within this minimum: a topic name indented by 30
  // keeps at least 10 pixels for its text.
  label->setMinimumWidth(40);
  return label;
}

}  // namespace

ProgramPickerScreen::ProgramPickerScreen(StudentContext context, std::optional<QString> profileId,
                                         QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _profileId(std::move(profileId)),
      _flow(new ProgramPickerFlow(this)) {
  setObjectName(QStringLiteral("program-picker"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // C++ leaves the order of these two panel calls open. Either order works, since they fill
  // different members and need only _flow, which the initialiser list has already made.
  _page = new ChooserPage(leftPanel(), rightPanel(), kStackedLeftHeight, this);
  layout->addWidget(_page);
  // Connected before loadTracks(), so a change signalled during that call is not missed. The
  // direct sync() afterwards draws the starting state without waiting for a signal.
  connect(_flow, &ProgramPickerFlow::changed, this, &ProgramPickerScreen::schedule);
  _flow->loadTracks();
  sync();
}

QWidget* ProgramPickerScreen::leftPanel() {
  auto left = chooserLeftPanel(_flow);
  _pickers = left.pickers;
  QWidget* panel = left.panel;
  QVBoxLayout* column = left.column;

  auto* table = new QWidget(panel);
  table->setObjectName(QStringLiteral("units-table"));
  auto* tableColumn = new QVBoxLayout(table);
  tableColumn->setContentsMargins(0, 6, 0, 0);
  tableColumn->setSpacing(0);
  tableColumn->addWidget(headerRow(table));
  _unitsWait = new QWidget(table);
  auto* wait = new QVBoxLayout(_unitsWait);
  wait->setContentsMargins(0, 0, 0, 0);
  auto* spinner = new SpinningRing(theme::color(theme::kWhite), 28, 3, _unitsWait);
  spinner->setMargin(0.5);
  spinner->setObjectName(QStringLiteral("units-loading"));
  wait->addStretch(1);
  wait->addWidget(spinner, 0, Qt::AlignCenter);
  wait->addStretch(1);
  // The wait and the list have the same stretch and fill the same space below the header;
  // syncUnits() shows one and hides the other.
  tableColumn->addWidget(_unitsWait, 1);
  // Rows made only near the view: a programme of any number of units and
  // topics shows at once.
  LazyGrid::Shape shape;
  shape.rowHeight = kRowHeight;
  _unitsList = new LazyGrid(std::move(shape), table);
  _unitsList->setObjectName(QStringLiteral("units-body"));
  tableColumn->addWidget(_unitsList, 1);
  column->addWidget(table, 1);

  auto* about = new PillButton(QStringLiteral("About us"), theme::kRed, theme::kRed, panel);
  about->setObjectName(QStringLiteral("about-us"));
  about->setTrailingIcon(QStringLiteral("arrow_forward"));
  connect(about, &QPushButton::clicked, this, &ProgramPickerScreen::openAboutUs);
  column->addWidget(about, 0, Qt::AlignHCenter);
  return panel;
}

QWidget* ProgramPickerScreen::rightPanel() {
  const auto right = chooserRightPanel(
      [this](QWidget* panel) {
        auto* reload = new AppReloadButton(
            theme::color(theme::kNavy), [this] { _flow->reloadPage(); }, 22, QStringLiteral("Reload page"),
            panel);
        reload->setObjectName(QStringLiteral("reload"));
        return reload;
      },
      [this] { close(); });
  QFrame* card = right.card;
  card->setMaximumWidth(kPlanCardWidth);
  card->setMinimumWidth(kPlanCardWidth);  // one width whatever the hint or plan shown
  // With a fixed vertical policy the card keeps the height its content asks for and is not
  // stretched down the panel.
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QVBoxLayout* cardColumn = right.column;
  _planPicker = new PickerDropdown(QString(), card);
  _planPicker->setObjectName(QStringLiteral("plan-picker"));
  // Smaller text, so the longest hint fits the card.
  _planPicker->setFont(theme::font(theme::text::kMenu));
  connect(_planPicker, &PickerDropdown::picked, this, [this](int i) {
    // The items date from the last sync(), which runs a turn after the flow changes, so the index
    // is checked against the plans of this moment. This also turns away a negative index.
    if (i >= 0 && i < static_cast<int>(_flow->plans().size())) _flow->selectPlan(_flow->plans()[i]);
  });
  cardColumn->addWidget(_planPicker);
  _next = new PillButton(QStringLiteral("Next"), theme::kGreen, theme::kDisabledGreen, card);
  _next->setObjectName(QStringLiteral("next"));
  connect(_next, &QPushButton::clicked, this, &ProgramPickerScreen::next);
  cardColumn->addWidget(_next);
  return right.panel;
}

void ProgramPickerScreen::schedule() {
  // One re-sync per event-loop turn, never inside the flow's own signal.
  if (_scheduled) return;
  _scheduled = true;
  // Passing this as the context drops the call if the screen is destroyed before the timer fires.
  QTimer::singleShot(0, this, [this] {
    // Cleared before sync(), so a change signalled while it runs queues another turn and is not
    // lost. Three signals within one turn still give one sync().
    _scheduled = false;
    sync();
  });
}

// Writes the whole state each time without tracking what changed, so it can be called again at no
// risk of adding anything twice.
void ProgramPickerScreen::sync() {
  const ProgramPickerFlow& f = *_flow;
  _pickers.sync(f, QStringLiteral("Choose Level e.g Form 1"),
                QStringLiteral("Choose Course e.g Bsc in Computer Science"));

  QStringList prices;
  // Kept in the order of plans(), the same order by which the picked handler turns an index back
  // into a plan.
  for (const auto& plan : f.plans()) prices << plan.displayPrice();
  _planPicker->setHint(f.program() ? QStringLiteral("Choose a plan")
                                   : QStringLiteral("Complete your program selection first"));
  _planPicker->setItems(pickerNames(f.plans()), pickerIndex(f.plans(), f.plan()), prices);
  _planPicker->setEnabled(f.program() && !f.loadingPrices());
  _planPicker->setLoading(f.loadingPrices());
  _next->setEnabled(f.canProceed());
  syncUnits();
}

void ProgramPickerScreen::syncUnits() {
  const ProgramPickerFlow& f = *_flow;
  _unitsWait->setVisible(f.loadingUnits());
  _unitsList->setVisible(!f.loadingUnits());
  _lines.clear();
  if (f.loadingUnits()) {
    // With _lines now empty, the old rows go too, together with the callback that read them.
    _unitsList->reset(0, {});
    return;
  }
  if (f.units().empty()) {
    // Without units the table shows kEmptyRows blank rows with the usual stripes: row 0 plain, row
    // 1 shaded. The count of 0 means the empty icon name is not looked up.
    _unitsList->reset(kEmptyRows, [](std::size_t index, QWidget* parent) -> QWidget* {
      std::array<QWidget*, 6> cells{};
      for (auto& cell : cells) cell = mediaCell(0, "");
      auto* row = tableRow(elidedName(QString(), 0), cells, index % 2 == 1, parent);
      row->setObjectName(QStringLiteral("empty-row"));
      return row;
    });
    return;
  }
  // A line per unit, then per topic of an expanded one (or its wait).
  for (std::size_t u = 0; u < f.units().size(); ++u) {
    // Example: unit 0 expanded with two topics and unit 1 closed give {0, kUnit}, {0, 0}, {0, 1},
    // {1, kUnit}, so four rows. While the topics of unit 0 load, {0, kWait} stands in place of its
    // two topic lines. An expanded unit with no topic list adds only its own line.
    _lines.push_back({u, Line::kUnit});
    const QString& id = f.units()[u].id;
    if (!f.isExpanded(id)) continue;
    if (f.isLoadingTopics(id)) {
      _lines.push_back({u, Line::kWait});
    } else if (const auto* topics = f.topicsOf(id)) {
      for (std::size_t t = 0; t < topics->size(); ++t) _lines.push_back({u, t});
    }
  }
  // The grid may ask for a row long after this call, so the callback looks the line up by index at
  // that time and checks the range first.
  _unitsList->reset(_lines.size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    return index < _lines.size() ? lineRow(_lines[index], parent) : nullptr;
  });
}

QWidget* ProgramPickerScreen::lineRow(const Line& line, QWidget* parent) {
  const ProgramPickerFlow& f = *_flow;
  // Lines hold indices, not copies, and the flow can change between a change signal and the sync()
  // that follows. Unit and topic indices are therefore checked again before use, and a stale one
  // gives no row.
  if (line.unit >= f.units().size()) return nullptr;
  const Unit& unit = f.units()[line.unit];
  // Shaded by unit and not by row, so the topics of an expanded unit carry the same stripe as the
  // unit.
  const bool shaded = line.unit % 2 == 1;
  if (line.topic == Line::kWait) {
    auto* wait = new QWidget(parent);
    wait->setObjectName(QStringLiteral("topics-loading"));
    auto* waitRow = new QHBoxLayout(wait);
    auto* ring = new SpinningRing(theme::color(theme::kWhite), 16, 2, wait);
    ring->setMargin(0.5);
    waitRow->addWidget(ring, 0, Qt::AlignCenter);
    return wait;
  }
  // kUnit and kWait are the two largest size_t values, not positions. Both have to be ruled out
  // before topic is used as an index.
  if (line.topic != Line::kUnit) {
    const auto* topics = f.topicsOf(unit.id);
    if (!topics || line.topic >= topics->size()) return nullptr;
    const catalogue::Topic& topic = (*topics)[line.topic];
    auto* topicName = elidedName(topic.name, 30);
    topicName->setObjectName(QStringLiteral("topic-name"));
    auto* topicRow = tableRow(topicName, mediaCells(topic.mediaSummary), shaded, parent);
    topicRow->setObjectName(QStringLiteral("topic-row"));
    return topicRow;
  }
  const bool expanded = f.isExpanded(unit.id);
  auto* outline = new QWidget;
  auto* outlineRow = new QHBoxLayout(outline);
  outlineRow->setContentsMargins(0, 0, 0, 0);
  outlineRow->setSpacing(6);
  auto* chevron = new QLabel(outline);
  chevron->setStyleSheet(QStringLiteral("border: none;"));
  chevron->setPixmap(
      theme::iconPixmap(expanded ? QStringLiteral("expand_less") : QStringLiteral("chevron_right"),
                        theme::color(theme::kWhite), 18));
  outlineRow->addWidget(chevron);
  auto* name = elidedName(unit.name, 0);
  name->setObjectName(QStringLiteral("unit-name"));
  outlineRow->addWidget(name, 1);
  auto* row = tableRow(outline, mediaCells(unit.mediaSummary), shaded, parent);
  row->setObjectName(QStringLiteral("unit-row"));
  row->setProperty("unitId", unit.id);
  row->setCursor(Qt::PointingHandCursor);
  // A flat button over the row takes the press.
  auto* hit = new QPushButton(row);
  hit->setObjectName(QStringLiteral("unit-toggle"));
  hit->setFlat(true);
  hit->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  hit->setCursor(Qt::PointingHandCursor);
  // A copy, because the button can outlive the flow's current list of units, and a reference into
  // that list would then dangle.
  const Unit tapped = unit;
  connect(hit, &QPushButton::clicked, this, [this, tapped] { _flow->toggleUnit(tapped); });
  // Far wider than the row on purpose: a child is clipped to its parent, so the button covers the
  // row at any width up to 4000 without following resizes.
  hit->setGeometry(0, 0, 4000, kRowHeight);
  return row;
}

void ProgramPickerScreen::openAboutUs() {
  auto* dialog = new AboutUsDialog(window());
  // open() returns at once, so no code here is left to delete the dialog; it deletes itself when
  // closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void ProgramPickerScreen::next() {
  // Also guards the dereferences below, which need both a programme and a plan to be set.
  if (!_flow->canProceed()) return;
  _context.pushNamed(QStringLiteral("checkout"), CheckoutArgs{_profileId, *_flow->program(), *_flow->plan()});
}

// Goes back when there is a page beneath, otherwise to the root route. It hides QWidget::close(),
// which is not virtual: a call through a QWidget pointer closes the widget and does not navigate.
void ProgramPickerScreen::close() {
  if (_context.router && _context.router->canPop()) {
    _context.router->pop();
  } else {
    _context.go(QStringLiteral("/"));
  }
}

}  // namespace ovk::student
