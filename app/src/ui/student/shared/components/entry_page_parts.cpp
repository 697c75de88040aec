/*
 * Gives pages that list entries their frame, along with a width-limited column and an empty-state
 * view. A derived page calls start, which lays out the page, connects the list's signals, runs the
 * load and draws at once. From then on a change goes through scheduleRebuild to rebuild, which
 * swaps the body's widget for a ring, an error view or the derived page's content. Lessons open
 * beside this: open hands the crumb to _opening, whose ready signal pushes the player route.
 */
#include "ui/student/shared/components/entry_page_parts.h"

#include "core/student/flows/entry_list_flow.h"
#include "core/student/flows/lesson_opening.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/shared/components/opening_ring.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk::student {

EntryListPage::EntryListPage(const QString& name, StudentContext context, ProfileCard card, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _card(std::move(card)),
      _opening(new LessonOpening(this)),
      _body(new TiledBackground(TiledBackground::kLightOpacity, this)) {
  // The page's own layout and first drawing wait for start, because rebuild calls the pure virtual
  // content, which the derived class cannot answer during this constructor.
  setObjectName(name);
  auto* bodyLayout = new QVBoxLayout(_body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  showRingWhileOpening(_opening, this);
  connect(_opening, &LessonOpening::ready, this, [ctx = _context](const LessonPlayerArgs& args) {
    ctx.pushNamed(QStringLiteral("lesson-player"), args);
  });
}

void EntryListPage::start(QWidget* header, EntryListSignals* list, std::function<void()> load,
                          QString refusalPrefix) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(header);
  page->addWidget(_body, 1);
  _list = list;
  _load = std::move(load);
  connect(_list, &EntryListSignals::changed, this, &EntryListPage::scheduleRebuild);
  connect(_list, &EntryListSignals::removalRefused, this, [this, refusalPrefix](const ErrorModel& error) {
    SnackBar::showPlain(this, refusalPrefix + error.message.value_or(QString()));
  });
  // The signals are connected by now, so a change emitted during the load itself still schedules a
  // rebuild.
  _load();
  rebuild();
}

void EntryListPage::open(const LessonBreadcrumb& crumb) { _opening->open(_card, crumb); }

void EntryListPage::goHome() const { _context.go(QStringLiteral("/student-home"), _card); }

void EntryListPage::scheduleRebuild() {
  if (_rebuildPending) return;
  // Three changes in one turn start one timer; the flag drops before rebuild runs, so a change
  // made during it schedules another.
  _rebuildPending = true;
  QTimer::singleShot(0, this, [this] {
    _rebuildPending = false;
    rebuild();
  });
}

void EntryListPage::rebuild() {
  // A list made again after a removal stays where the learner was.
  std::optional<LazyGrid::Position> place;
  // The place is read before the old view is retired, and only from a list: after a ring or an
  // error view the cast gives null and startAt is skipped.
  if (auto* list = qobject_cast<LazyGrid*>(_shown)) place = list->position();
  _replaced.retire(_shown);
  auto* layout = static_cast<QVBoxLayout*>(_body->layout());
  if (_list->loading()) {
    _shown = loadingRing(QStringLiteral("list-loading"), _body);
    layout->addWidget(_shown, 1, Qt::AlignCenter);
  } else if (_list->error()) {
    _shown = loadErrorView(*_list->error(), _load, _body);
    _shown->setObjectName(QStringLiteral("list-error"));
    layout->addWidget(_shown, 1, Qt::AlignCenter);
  } else {
    _shown = content(_body);
    if (auto* list = qobject_cast<LazyGrid*>(_shown); list && place) list->startAt(*place);
    layout->addWidget(_shown, 1);
  }
}

CentredColumn::CentredColumn(int maxWidth, QWidget* parent) : QWidget(parent), _maxWidth(maxWidth) {}

void CentredColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!layout()) return;
  // With a maximum of 600, a width of 1000 gives margins of 200 on both sides; a width of 500
  // gives -50, raised to 0.
  const int side = std::max(0, (width() - _maxWidth) / 2);
  const QMargins now = layout()->contentsMargins();
  if (now.left() != side) layout()->setContentsMargins(side, now.top(), side, now.bottom());
}

QWidget* emptyStateView(const QString& objectName, const QString& icon, const QString& heading,
                        const QString& line, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(objectName);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(8);
  column->addStretch(1);
  auto* mark = new QLabel(box);
  mark->setPixmap(theme::iconPixmap(icon, theme::color(theme::kChipGrey), 64));
  column->addWidget(mark, 0, Qt::AlignHCenter);
  auto* title = pageText(heading, theme::text::kPanelHeading, kBlack87, box);
  title->setObjectName(QStringLiteral("empty-heading"));
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* text = pageText(line, theme::text::kBody, theme::kBlackMedium, box);
  text->setObjectName(QStringLiteral("empty-line"));
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return box;
}

}  // namespace ovk::student
