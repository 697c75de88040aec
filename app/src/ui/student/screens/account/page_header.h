#pragma once

#include "core/models/profile_card.h"
#include "ui/shared/components/page_parts.h"
#include "ui/student/student_context.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace ovk::student {

// The navy bar over the account, billing and history pages: the logo, with
// a card "<days> Days to go" (red at 7 or fewer) and, when `onRenew` is
// given, "Renew subscription"; then "Home" and the account menu. A page with
// a title (bookmarks) shows it in place of the days.
class StudentPageHeader final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StudentPageHeader)

 public:
  static constexpr int kHeight = 48;
  static constexpr int kFewDays = 7;

  StudentPageHeader(StudentContext context, std::optional<ProfileCard> card, std::function<void()> onHome,
                    std::function<void()> onRenew, QWidget* parent = nullptr);
  StudentPageHeader(StudentContext context, ProfileCard card, const QString& title,
                    std::function<void()> onHome, QWidget* parent = nullptr);

  // Renewal is offered for a card unless the school pays for it.
  static bool offersRenewal(const std::optional<ProfileCard>& card);
  // The days left as the server tells them now (a payment since the card was read).
  void showDays(int days);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QHBoxLayout* startRow();
  QLabel* _days = nullptr;
  void endRow(QHBoxLayout* row, StudentContext context, std::optional<ProfileCard> card,
              std::function<void()> onHome);
};

}  // namespace ovk::student
