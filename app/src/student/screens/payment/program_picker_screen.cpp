/*
 * Shows a two-panel page for choosing a programme and a plan, with a table of units that unfold
 * into topics. The flow holds the choices and the loaded data: the widgets pass user input to it,
 * and its changed() signal leads through schedule() to sync(), which copies the state back into
 * the widgets. The panels must be built before the first sync(), since that writes to the pickers,
 * button and scroll area they create. next() leads on to checkout and close() leaves the page.
 */
#include "student/screens/payment/program_picker_screen.h"

#include "shared/components/app_reload_button.h"
#include "shared/components/checkout/chooser_panels.h"
#include "shared/components/checkout/picker_kit.h"
#include "shared/components/loaders/spinner.h"
#include "shared/components/page_parts.h"
#include "shared/components/style/elided_label.h"
#include "shared/components/style/theme.h"
#include "student/flows/program_picker_flow.h"
#include "student/flows/route_args.h"
#include "student/screens/payment/components/about_us_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace ovk::student {

namespace {

constexpr int kRowHeight = 36;
// Against six media cells of one share each, the outline gets four tenths of the stretched width.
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

// The order must match kColumns, because mediaCells() pairs the two by index: entry 2 is audio in
// both.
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
  // Callers make the outline and cells without a parent; from here on the row owns them and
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
  // The icon only says that there is something; the number isn't shown. At zero the label stays
  // empty but keeps its share, so the columns line up.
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
  // Built by the same function as the body rows, so that titles and icons share one set of column
  // proportions.
  auto* row = tableRow(title, cells, false, parent);
  row->setObjectName(QStringLiteral("units-header"));
  // A minimum, not a fixed height, because a column title can take three lines, as in READ, NOTES,
  // AI.
  row->setMinimumHeight(48);
  return row;
}

// A name on one line, cut with an ellipsis.
QLabel* elidedName(const QString& name, int indent) {
  auto* label = new ElidedLabel(name, 1);
  label->setFont(theme::font(theme::text::kBody));
  label->setStyleSheet(theme::textSheet(theme::kWhite) + QStringLiteral("border: none;"));
  // Unit names use an indent of 0 and topic names 30, which is what shows a topic as belonging to
  // the unit above it.
  label->setContentsMargins(indent, 0, 0, 0);
  // Lets the name shrink to 40 and be cut there, instead of a long one forcing the panel wider.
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
  // C++ doesn't fix which of the two panel arguments is built first, so neither builder may rely
  // on members the other one sets.
  _page = new ChooserPage(leftPanel(), rightPanel(), kStackedLeftHeight, this);
  layout->addWidget(_page);
  // Connected before loading starts, so no change is missed. The direct sync() below fills the
  // widgets at once instead of on a later turn.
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
  // The header sits outside the scroll area, so it stays in view while the units scroll.
  tableColumn->addWidget(headerRow(table));
  _unitsScroll = new QScrollArea(table);
  _unitsScroll->setWidgetResizable(true);
  _unitsScroll->setFrameShape(QFrame::NoFrame);
  _unitsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _unitsScroll->setStyleSheet(theme::fillSheet(theme::kTransparent));
  tableColumn->addWidget(_unitsScroll, 1);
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
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QVBoxLayout* cardColumn = right.column;
  _planPicker = new PickerDropdown(QString(), card);
  _planPicker->setObjectName(QStringLiteral("plan-picker"));
  // Smaller text, so the longest hint fits the card.
  _planPicker->setFont(theme::font(theme::text::kMenu));
  connect(_planPicker, &PickerDropdown::picked, this, [this](int i) {
    // The dropdown is refreshed a turn after the flow changes, so a picked index may belong to an
    // older list and is checked against the current plans.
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
  QTimer::singleShot(0, this, [this] {
    // Cleared before sync(), so a change raised during the sync schedules another pass instead of
    // being lost. With this object as the timer's context, nothing runs once the screen is
    // deleted.
    _scheduled = false;
    sync();
  });
}

// Copies the full state each time rather than tracking what changed, so it can be called at any
// point after the panels exist.
void ProgramPickerScreen::sync() {
  const ProgramPickerFlow& f = *_flow;
  _pickers.sync(f, QStringLiteral("Choose Level e.g Form 1"),
                QStringLiteral("Choose Course e.g Bsc in Computer Science"));

  // Names, prices and the selected index all follow the order of plans(), so entry i means the
  // same plan in each.
  QStringList prices;
  for (const auto& plan : f.plans()) prices << plan.displayPrice();
  _planPicker->setHint(f.program() ? QStringLiteral("Choose a plan")
                                   : QStringLiteral("Complete your program selection first"));
  _planPicker->setItems(pickerNames(f.plans()), pickerIndex(f.plans(), f.plan()), prices);
  // The picker is closed to input both before a programme is chosen and while its prices load.
  _planPicker->setEnabled(f.program() && !f.loadingPrices());
  _planPicker->setLoading(f.loadingPrices());
  _next->setEnabled(f.canProceed());
  syncUnits();
}

// Replaces the whole table body on each sync with one of three forms: a spinner while loading,
// blank rows when there are no units, or the units with their unfolded topics.
void ProgramPickerScreen::syncUnits() {
  // Read before the body is replaced, so that unfolding a unit doesn't throw the reader back to
  // the top.
  const int scrolled = _unitsScroll->verticalScrollBar()->value();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("units-body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const ProgramPickerFlow& f = *_flow;
  if (f.loadingUnits()) {
    auto* spinner = new Spinner(theme::color(theme::kWhite), 28, 3, body);
    spinner->setObjectName(QStringLiteral("units-loading"));
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addStretch(1);
  } else if (f.units().empty()) {
    for (int i = 0; i < kEmptyRows; ++i) {
      std::array<QWidget*, 6> cells{};
      // With a count of 0 the icon name isn't used, so an empty one will do.
      for (auto& cell : cells) cell = mediaCell(0, "");
      auto* row = tableRow(elidedName(QString(), 0), cells, i % 2 == 1, body);
      row->setObjectName(QStringLiteral("empty-row"));
      row->setFixedHeight(kRowHeight);
      column->addWidget(row);
    }
    column->addStretch(1);
  } else {
    int index = 0;
    for (const Unit& unit : f.units()) {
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
      auto* row = tableRow(outline, mediaCells(unit.mediaSummary), index % 2 == 1, body);
      row->setObjectName(QStringLiteral("unit-row"));
      row->setProperty("unitId", unit.id);
      row->setFixedHeight(kRowHeight);
      row->setCursor(Qt::PointingHandCursor);
      // A flat button over the row takes the press.
      auto* hit = new QPushButton(row);
      hit->setObjectName(QStringLiteral("unit-toggle"));
      hit->setFlat(true);
      hit->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
      hit->setCursor(Qt::PointingHandCursor);
      // The loop variable refers to the flow's own list, which may be replaced before the click,
      // so the handler keeps a copy.
      const Unit tapped = unit;
      connect(hit, &QPushButton::clicked, this, [this, tapped] { _flow->toggleUnit(tapped); });
      // The button is outside the row's layout and doesn't follow its width. The row clips it, so
      // 4000 covers any row up to that width.
      hit->setGeometry(0, 0, 4000, kRowHeight);
      column->addWidget(row);
      // An unfolded unit shows a spinner row while its topics load, then one row for each topic.
      // If it is neither loading nor has a topic list, nothing is added.
      if (expanded) {
        if (f.isLoadingTopics(unit.id)) {
          auto* wait = new QWidget(body);
          wait->setObjectName(QStringLiteral("topics-loading"));
          wait->setFixedHeight(kRowHeight);
          auto* waitRow = new QHBoxLayout(wait);
          waitRow->addWidget(new Spinner(theme::color(theme::kWhite), 16, 2, wait), 0, Qt::AlignCenter);
          column->addWidget(wait);
        } else if (const auto* topics = f.topicsOf(unit.id)) {
          for (const auto& topic : *topics) {
            auto* topicName = elidedName(topic.name, 30);
            topicName->setObjectName(QStringLiteral("topic-name"));
            // The index moves on only after the whole unit, so topics share its shade: unit 1 and
            // all its topics are shaded, unit 2 and its topics are not.
            auto* topicRow = tableRow(topicName, mediaCells(topic.mediaSummary), index % 2 == 1, body);
            topicRow->setObjectName(QStringLiteral("topic-row"));
            topicRow->setFixedHeight(kRowHeight);
            column->addWidget(topicRow);
          }
        }
      }
      ++index;
    }
    column->addStretch(1);
  }
  _unitsBody = body;
  _unitsScroll->setWidget(body);  // the old body is deleted by the scroll area
  // The scroll bar limits the value to its current range, so an old position past the end of a
  // shorter list does no harm.
  _unitsScroll->verticalScrollBar()->setValue(scrolled);
}

void ProgramPickerScreen::openAboutUs() {
  // A new dialog for each click, deleted when it closes, so no filter or opened item carries over.
  // open() returns at once and blocks only the parent window.
  auto* dialog = new AboutUsDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void ProgramPickerScreen::next() {
  // The button's state lags a turn behind the flow, so the condition is tested again here. The
  // dereferences below need both a programme and a plan, and canProceed() is the only check made
  // for them.
  if (!_flow->canProceed()) return;
  _context.pushNamed(QStringLiteral("checkout"), CheckoutArgs{_profileId, *_flow->program(), *_flow->plan()});
}

// Hides QWidget::close(), so a call on this class leaves the page instead of closing the widget.
// If there is no page to go back to, it goes to the root route.
void ProgramPickerScreen::close() {
  if (_context.router && _context.router->canPop()) {
    _context.router->pop();
  } else {
    _context.go(QStringLiteral("/"));
  }
}

}  // namespace ovk::student
