#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

namespace ovk {

// The page shown while the stored session is read: the logo, centred. After
// its first frame it starts the reading; the root router moves away from it
// when the session state notifies.
class SplashScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SplashScreen(std::function<QCoro::Task<void>()> onAppStart, QWidget* parent = nullptr);

 private:
  void onStartUp();

  std::function<QCoro::Task<void>()> _onAppStart;
};

}  // namespace ovk
