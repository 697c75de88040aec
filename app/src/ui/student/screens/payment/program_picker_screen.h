#pragma once

#include "ui/shared/components/checkout/chooser_panels.h"
#include "ui/student/student_context.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ovk {
class ChooserPage;
class LazyGrid;
class PickerDropdown;
class PillButton;
}  // namespace ovk

namespace ovk::student {

class ProgramPickerFlow;

// "/payment": the page on which a family picks a purchase for one learner
// profile (education track, certification, programme or level, and plan),
// with the chosen programme's course outline beside the choices. "Next" opens
// the checkout with the profile, the programme and the plan.
class ProgramPickerScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProgramPickerScreen)

 public:
  static constexpr int kStackedLeftHeight = 480;
  static constexpr int kPlanCardWidth = 420;
  static constexpr int kEmptyRows = 8;

  ProgramPickerScreen(StudentContext context, std::optional<QString> profileId, QWidget* parent = nullptr);

  ProgramPickerFlow* flow() const { return _flow; }
  ChooserPage* page() const { return _page; }

 private:
  void schedule();
  void sync();
  void syncUnits();
  QWidget* leftPanel();
  QWidget* rightPanel();
  void openAboutUs();
  void next();
  void close();

  StudentContext _context;
  std::optional<QString> _profileId;
  ProgramPickerFlow* _flow;
  ChooserPage* _page = nullptr;
  CataloguePickers _pickers;
  PickerDropdown* _planPicker = nullptr;
  PillButton* _next = nullptr;
  // A row of the units table: a unit, one of its topics, or its topics' wait.
  struct Line {
    static constexpr std::size_t kUnit = static_cast<std::size_t>(-1);
    static constexpr std::size_t kWait = static_cast<std::size_t>(-2);
    std::size_t unit = 0;
    std::size_t topic = kUnit;
  };
  QWidget* lineRow(const Line& line, QWidget* parent);

  QWidget* _unitsWait = nullptr;
  LazyGrid* _unitsList = nullptr;
  std::vector<Line> _lines;
  bool _scheduled = false;
};

}  // namespace ovk::student
