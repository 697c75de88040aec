#include "student/screens/topics/components/level_menu_button.h"

#include "shared/components/style/theme.h"

#include <QMenu>

namespace ovk::student {

namespace {

constexpr int kIconSize = 22;
constexpr int kCheckSize = 18;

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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
  });
}

void LevelMenuButton::setLevels(std::vector<ProgramLevel> levels, QString currentLevelId) {
  _levels = std::move(levels);
  _currentId = std::move(currentLevelId);
}

QMenu* LevelMenuButton::makeMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("level-menu"));
  menu->setFont(theme::font(theme::text::kMenu));
  menu->setStyleSheet(
      theme::menuSheet(theme::kWhite, theme::kNavy, theme::kPaleBlue) +
      QStringLiteral("QMenu::item:disabled { color: %1; }").arg(theme::css(theme::kBlackMedium)));
  // A transparent icon keeps the names of the other levels in line with the current one's.
  QPixmap blank(kCheckSize, kCheckSize);
  blank.fill(Qt::transparent);
  // The current level's entry is disabled, and a disabled entry would draw
  // its icon greyed: the check mark keeps its navy in both modes.
  QIcon check;
  for (const qreal ratio : {1.0, 2.0}) {
    const QPixmap mark =
        theme::iconPixmap(QStringLiteral("check"), theme::color(theme::kNavy), kCheckSize, ratio);
    check.addPixmap(mark, QIcon::Normal);
    check.addPixmap(mark, QIcon::Disabled);
  }
  for (const ProgramLevel& level : _levels) {
    const bool current = level.id == _currentId;
    QAction* action = menu->addAction(current ? check : QIcon(blank), level.name);
    action->setEnabled(!current);
    connect(action, &QAction::triggered, this, [this, level] {
      if (_onChosen) _onChosen(level);
    });
  }
  return menu;
}

}  // namespace ovk::student
