/*
 * A tool button that opens a menu of levels and reports the one chosen. Each click builds a new
 * menu from the levels last given to setLevels, and the menu is deleted when it closes. Its
 * entries sit in a LazyGrid inside a single widget action, so the code here does its own sizing,
 * hover colour and mouse handling. An entry closes the menu before it calls the callback.
 */
#include "ui/student/screens/topics/components/level_menu_button.h"

#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWidgetAction>

#include <algorithm>

namespace ovk::student {

namespace {

constexpr int kIconSize = 22;
constexpr int kLevelCheckSize = 18;
constexpr int kEntryHeight = 48;
constexpr int kEntryPadding = 16;
constexpr int kCheckGap = 8;
constexpr int kEntryWidth = 160;  // at least
constexpr int kMenuPadding = 4;   // the menu's own, above and below the entries

// A level's entry: the check mark (or its empty space) and the name; pale
// blue under the pointer; the current level's name greyed, and a press on
// it chooses nothing (the menu stays open, as at a disabled entry).
class LevelEntry final : public QWidget {
 public:
  LevelEntry(const ProgramLevel& level, bool current, std::function<void()> onChosen, QWidget* parent)
      : QWidget(parent), _current(current), _onChosen(std::move(onChosen)) {
    setObjectName(QStringLiteral("level-entry"));
    setProperty("levelId", level.id);
    // Makes Qt repaint the entry when the pointer enters or leaves, which paintEvent needs to draw
    // and clear the hover colour.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kEntryHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kEntryPadding, 0, kEntryPadding, 0);
    row->setSpacing(kCheckGap);
    auto* check = new QLabel(this);
    check->setObjectName(QStringLiteral("level-check"));
    // The fixed size holds the space even without a mark, so all names start at the same place.
    check->setFixedSize(kLevelCheckSize, kLevelCheckSize);
    if (current)
      check->setPixmap(theme::iconPixmap(QStringLiteral("check"), theme::color(theme::kNavy), kLevelCheckSize,
                                         devicePixelRatioF()));
    row->addWidget(check);
    _name = new ElidedLabel(level.name, 1, this);
    _name->setObjectName(QStringLiteral("level-name"));
    _name->setFont(theme::font(theme::text::kMenu));
    _name->setStyleSheet(theme::textSheet(current ? theme::kBlackMedium : theme::kNavy));
    row->addWidget(_name, 1);
  }

  bool current() const { return _current; }
  QString name() const { return _name->fullText(); }
  // What the entry asks for to show its whole name.
  int wantedWidth() const {
    // Both paddings, the check, the gap and 2 spare pixels come to 60. A name of 100 pixels thus
    // asks for 160, just the least width of an entry.
    return 2 * kEntryPadding + kLevelCheckSize + kCheckGap + _name->fontMetrics().horizontalAdvance(name()) +
           2;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_current || !underMouse()) return;
    QPainter painter(this);
    painter.fillRect(rect(), theme::color(theme::kPaleBlue));
  }
  // An ignored press would pass on to the parent widgets. Accepting it keeps it here, so a press
  // on the current level does not reach the menu.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // The choice is made on release and only inside the entry, so dragging off it before letting
    // go cancels.
    if (!_current && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        _onChosen)
      _onChosen();
  }

 private:
  bool _current;
  std::function<void()> _onChosen;
  ElidedLabel* _name;
};

}  // namespace

LevelMenuButton::LevelMenuButton(std::function<void(const ProgramLevel&)> onChosen, QWidget* parent)
    : QToolButton(parent), _onChosen(std::move(onChosen)) {
  setObjectName(QStringLiteral("change-level"));
  setToolTip(QStringLiteral("Change level"));
  setIcon(theme::icon(QStringLiteral("menu"), theme::color(theme::kNavy), kIconSize));
  setIconSize(QSize(kIconSize, kIconSize));
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  setStyleSheet(theme::iconButtonSheet(4));
  connect(this, &QToolButton::clicked, this, [this] {
    QMenu* menu = makeMenu();
    // popup returns at once, so the menu has to free itself. Without this each click would leave
    // another menu behind as a child of the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
  });
}

void LevelMenuButton::setLevels(std::vector<ProgramLevel> levels, QString currentLevelId) {
  // A new list replaces the old one and does not alter it. A menu still open shares the old list
  // and keeps valid entries.
  _levels = std::make_shared<const std::vector<ProgramLevel>>(std::move(levels));
  _currentId = std::move(currentLevelId);
}

QMenu* LevelMenuButton::makeMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("level-menu"));
  menu->setFont(theme::font(theme::text::kMenu));
  menu->setStyleSheet(theme::menuSheet(theme::kWhite, theme::kNavy, theme::kPaleBlue) +
                      QStringLiteral("QMenu { padding: %1px 0; }").arg(kMenuPadding));
  if (_levels->empty()) return menu;
  // The entries are made only near the view: a programme of any number of
  // levels opens at once. As many show as the screen has room for below.
  const QScreen* screen = this->screen();
  // The room from the button's lower edge to the end of the usable screen. With no screen known,
  // 480 pixels are assumed.
  const int below = screen ? screen->availableGeometry().bottom() - mapToGlobal(QPoint(0, height())).y()
                           : 10 * kEntryHeight;
  // With 300 pixels below, (300 - 8) / 48 gives 6 rows. Four levels bring that down to 4, and too
  // little room still leaves 1 row.
  const int fit = (below - 2 * kMenuPadding) / kEntryHeight;
  const int rows = static_cast<int>(std::clamp<qsizetype>(fit, 1, static_cast<qsizetype>(_levels->size())));
  LazyGrid::Shape shape;
  shape.rowHeight = kEntryHeight;
  auto* list = new LazyGrid(std::move(shape), menu);
  list->setObjectName(QStringLiteral("level-list"));
  const QPointer<QMenu> open = menu;
  // Captures the list and the current id by value, since the grid may ask for entries after
  // setLevels has replaced both.
  const auto make = [this, open, levels = _levels, current = _currentId](std::size_t index,
                                                                         QWidget* parent) -> QWidget* {
    if (index >= levels->size()) return nullptr;
    const ProgramLevel& level = (*levels)[index];
    return new LevelEntry(
        level, level.id == current,
        [this, open, level] {
          if (open) open->close();
          if (_onChosen) _onChosen(level);
        },
        parent);
  };
  // As wide as the entries shown at first need.
  int width = kEntryWidth;
  for (int i = 0; i < rows; ++i) {
    // A temporary entry without a parent, made only to be measured and freed at the end of each
    // turn. Since rows is at most the number of levels, make does not return null here and the
    // cast below holds.
    const std::unique_ptr<QWidget> entry(make(static_cast<std::size_t>(i), nullptr));
    width = std::max(width, static_cast<const LevelEntry*>(entry.get())->wantedWidth());
  }
  // When some levels do not fit, the scroll bar's width is added so that it does not cut into the
  // names.
  if (_levels->size() > static_cast<std::size_t>(rows))
    width += list->verticalScrollBar()->sizeHint().width();
  // Longer names further down do not widen the list, as only the first rows were measured.
  list->setFixedSize(width, rows * kEntryHeight);
  list->reset(_levels->size(), make);
  auto* action = new QWidgetAction(menu);
  // A QMenu takes actions, not widgets, so the list goes in through one. The action owns the list
  // and the menu owns the action, so both go with the menu.
  action->setDefaultWidget(list);
  menu->addAction(action);
  return menu;
}

}  // namespace ovk::student
