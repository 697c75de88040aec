#pragma once

#include <QWidget>

namespace ovk {

// The logo, drawn 140 logical pixels wide.
class LogoWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LogoWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The sign-in frame's header: the logo at the left end, the help button at
// the right end.
class AuthHeader : public QWidget {
  Q_OBJECT

 public:
  explicit AuthHeader(QWidget* parent = nullptr);
};

}  // namespace ovk
