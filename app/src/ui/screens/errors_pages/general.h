#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace ovk {

// The full error page: "Oops! An error has occurred." and "Go to Login",
// which signs out through `logout`; once signed out, the root router puts
// the signed-out pages in its place.
class GeneralError final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(GeneralError)

 public:
  explicit GeneralError(std::function<QCoro::Task<bool>()> logout, QWidget* parent = nullptr);
  QPushButton* loginButton() const { return _login; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QCoro::Task<bool>()> _logout;
  QPushButton* _login;
};

// A one-line failure notice inside another page.
class ErrorMessageWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ErrorMessageWidget)

 public:
  explicit ErrorMessageWidget(const QString& message, QWidget* parent = nullptr);
};

}  // namespace ovk
