#pragma once

#include <QMainWindow>

namespace ovk {

// The application's one top-level window.
class AppWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit AppWindow(QWidget* parent = nullptr);
};

}  // namespace ovk
