#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace ovk::student::legacy {

// "Forbidden error": the page of a signed-in user the school must help; its
// button signs out, after which the sign-in pages show.
class ContactAdmin final : public QWidget {
  Q_OBJECT

 public:
  explicit ContactAdmin(std::function<QCoro::Task<bool>()> logout, QWidget* parent = nullptr);

  QPushButton* loginButton() const { return _login; }

 private:
  QPushButton* _login;
};

}  // namespace ovk::student::legacy
