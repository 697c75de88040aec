#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace ovk {

// The standard loading indicator: three navy dots that grow and shrink in
// turn (size 50, a 500 ms cycle, 50 ms between the dots), centred.
class DefaultLoaderWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DefaultLoaderWidget)

 public:
  explicit DefaultLoaderWidget(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {50, 50}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer _tick;
  // Monotonic: the dots' phase must not jump when the wall clock is set.
  QElapsedTimer _shown;
  qint64 _elapsedMs = 0;
};

}  // namespace ovk
