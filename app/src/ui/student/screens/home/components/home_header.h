#pragma once

#include "core/models/profile_card.h"
#include "ui/student/student_context.h"

#include <QWidget>

#include <functional>

namespace ovk {
class ElidedLabel;
}

namespace ovk::student {

// The navy bar over the home page and the topic-lessons browser: the logo,
// a menu button ("Browse program"), the programme label and the profile's
// name joined by `separator`, optionally the subscription's days left, the
// reload button, "Home" and the account menu.
class HomeHeader final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HomeHeader)

 public:
  static constexpr int kHeight = 56;

  struct Options {
    QString separator;
    bool showDays = false;
    std::function<void()> onBrowse;
    std::function<void()> onReload;
    std::function<void()> onHome;
  };

  HomeHeader(StudentContext context, const ProfileCard& card, Options options, QWidget* parent = nullptr);

  // The card's programme name; without one "Covered by your school" when the
  // school pays, else "No program set".
  static QString programLabel(const ProfileCard& card);
  QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ElidedLabel* _title;
};

}  // namespace ovk::student
