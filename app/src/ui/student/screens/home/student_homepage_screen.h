#pragma once

#include "core/models/last_activity.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/unit.h"
#include "core/models/profile_card.h"
#include "core/student/flows/student_home_flow.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/student_context.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ovk::student {

class HomeHeader;
class LessonOpening;
class LevelsMegaMenu;
class WelcomeBody;

// The home page of one learner profile ("/student-home"): the header with
// the levels-and-units menu it opens, and the welcome area offering to
// continue the last lesson. Its loads are its flow's (StudentHomeFlow), the
// continue card's opening the one LessonOpening's; the page keeps the menu's
// state. A press on the page outside the menu closes it.
class StudentHomepageScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StudentHomepageScreen)

 public:
  static constexpr QPoint kMenuOffset{60, 64};

  StudentHomepageScreen(StudentContext context, ProfileCard card, QWidget* parent = nullptr);
  ~StudentHomepageScreen() override;

  const std::vector<ProgramLevel>& levels() const { return _flow->levels(); }
  bool levelsLoading() const { return _flow->levelsLoading(); }
  bool menuOpen() const { return _menuOpen; }
  const std::optional<ProgramLevel>& selectedLevel() const { return _selectedLevel; }
  const std::optional<LastActivity>& lastActivity() const { return _flow->lastActivity(); }
  HomeHeader* header() const { return _header; }
  LevelsMegaMenu* menu() const { return _menu; }
  WelcomeBody* welcome() const { return _welcome; }

  void toggleLevelsMenu();
  void closeMenus();
  void selectLevel(const ProgramLevel& level);
  void onUnitTap(const Unit& unit);
  void reloadPage();
  void continueFromLastActivity();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void syncMenu();
  void syncWelcome();

  StudentContext _context;
  StudentHomeFlow* _flow;  // children: they go with the page
  LessonOpening* _opening;
  std::optional<ProgramLevel> _selectedLevel;
  bool _menuOpen = false;
  // Set from a navigating action until the page shows again, so a double
  // click opens one page.
  bool _navigating = false;

  HomeHeader* _header;
  WelcomeBody* _welcome;
  LevelsMegaMenu* _menu;
};

// The levels column and, for a selected level, its units column; presses
// inside it never reach the page.
class LevelsMegaMenu final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LevelsMegaMenu)

 public:
  static constexpr int kLevelsWidth = 170;
  static constexpr int kUnitsWidth = 230;
  static constexpr int kUnitsMaxHeight = 480;

  struct State {
    std::vector<ProgramLevel> levels;
    bool levelsLoading = false;
    std::optional<ProgramLevel> selected;
    std::vector<Unit> units;
    bool unitsLoading = false;
  };

  LevelsMegaMenu(std::function<void(const ProgramLevel&)> onLevel, std::function<void(const Unit&)> onUnit,
                 QWidget* parent = nullptr);
  void sync(const State& state);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void(const ProgramLevel&)> _onLevel;
  std::function<void(const Unit&)> _onUnit;
  State _state;  // what the columns' rows are made from
  QWidget* _levelsColumn;
  QWidget* _unitsColumn;
};

// The tiled welcome area: the continue card for a last activity, else the
// logo with the welcome text.
class WelcomeBody final : public TiledBackground {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(WelcomeBody)

 public:
  explicit WelcomeBody(std::function<void()> onContinue, QWidget* parent = nullptr);
  void sync(const std::optional<LastActivity>& activity, const QString& programName);

 private:
  QWidget* welcomeText();
  QWidget* continueCard(const LastActivity& activity, const QString& programName);

  std::function<void()> _onContinue;
  QWidget* _content = nullptr;
  QWidget* _column;
};

}  // namespace ovk::student
