#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace ovk {

// The app's usual "loading" sign: a row of three navy dots, 50 pixels across,
// that swell and shrink one after another (each on a 500 ms cycle, the next
// 50 ms behind), drawn in the middle of whatever space it gets; it animates
// only while shown.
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
