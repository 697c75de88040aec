#pragma once

#include "core/models/lookups/topic.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace ovk::student {

// A topic's progress under its name: a red track 5 high with corners rounded
// by 2 and, for a share done above 0, a navy fill of that share from the
// left. The share is clamped to 0..1 and a share below 8 % is drawn as 8 %,
// so a started topic always shows.
class TopicProgressBar final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TopicProgressBar)

 public:
  static constexpr int kHeight = 5;
  static constexpr double kMinimumShown = 0.08;

  explicit TopicProgressBar(std::optional<TopicProgress> progress, QWidget* parent = nullptr);

  // The share of the width drawn in navy; 0 without progress.
  static double shownFraction(const std::optional<TopicProgress>& progress);
  double shown() const { return shownFraction(_progress); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<TopicProgress> _progress;
};

// One topic of a sidebar: its name (two lines at most, bold when active,
// semi-bold otherwise) with its progress bar 8 below; the active row on the
// selection grey. A click runs `onTap`.
class TopicRow final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TopicRow)

 public:
  TopicRow(catalogue::Topic topic, bool active, std::function<void()> onTap, QWidget* parent = nullptr);

  const catalogue::Topic& topic() const { return _topic; }
  bool isActive() const { return _active; }
  TopicProgressBar* progressBar() const { return _bar; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  catalogue::Topic _topic;
  bool _active;
  std::function<void()> _onTap;
  TopicProgressBar* _bar;
};

}  // namespace ovk::student
