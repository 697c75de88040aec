#pragma once

#include "core/models/lookups/lesson.h"

#include <QElapsedTimer>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;

namespace ovk::student {

// One side of the bottom navigation: a red circle with an arrow beside
// "Previous" or "Next" over the neighbouring lesson's name. The second click
// of a double click does nothing, so one gesture moves one lesson.
class NavChip final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NavChip)

 public:
  enum class Direction { prev, next };

  NavChip(Direction direction, QWidget* parent = nullptr);
  void setLesson(const QString& lessonName, std::function<void()> onTap);
  QString lessonName() const;
  Direction direction() const { return _direction; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Direction _direction;
  QLabel* _name;
  std::function<void()> _onTap;
  QElapsedTimer _lastTap;
};

// The white bar under both panes: a Previous chip at the left when there is
// a previous lesson and a previous action, a Next chip at the right likewise.
class BottomNav final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BottomNav)

 public:
  explicit BottomNav(QWidget* parent = nullptr);
  void set(const std::optional<catalogue::Lesson>& prevLesson,
           const std::optional<catalogue::Lesson>& nextLesson, std::function<void()> onPrev,
           std::function<void()> onNext);
  NavChip* prevChip() const { return _prev; }
  NavChip* nextChip() const { return _next; }

 private:
  NavChip* _prev;
  NavChip* _next;
};

}  // namespace ovk::student
