#pragma once

#include "shared/components/checkout/chooser_panels.h"
#include "student/student_context.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ovk {
class ChooserPage;
class PickerDropdown;
class PillButton;
}  // namespace ovk

namespace ovk::student {

class ProgramPickerFlow;

// "/payment": where a family chooses what to buy for a learner profile: the
// education track, certification, programme (or level) and plan, with the
// programme's course outline beside them. "Next" opens the checkout with the
// profile, the programme and the plan.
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
  QScrollArea* _unitsScroll = nullptr;
  QWidget* _unitsBody = nullptr;
  bool _scheduled = false;
};

}  // namespace ovk::student
