#pragma once

#include "core/models/profile_card.h"
#include "ui/student/student_context.h"

#include <QFrame>

#include <functional>

class QToolButton;

namespace ovk {
class ElidedLabel;
}  // namespace ovk

namespace ovk::student {

// The player's navy bar: the brand tile, "Back" (pops the page, or goes to
// "/" when nothing is under it), the programme and the profile's name, the
// reload button, "Home" and the account menu.
class PlayerHeader final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PlayerHeader)

 public:
  static constexpr int kHeight = 56;

  PlayerHeader(const StudentContext& context, const ProfileCard& card, std::function<void()> onHome,
               std::function<void()> onReload, QWidget* parent = nullptr);

  QString title() const;
  QToolButton* backButton() const { return _back; }
  QToolButton* homeLink() const { return _home; }

 private:
  ElidedLabel* _title;
  QToolButton* _back;
  QToolButton* _home;
};

}  // namespace ovk::student
