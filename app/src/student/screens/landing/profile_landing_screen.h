#pragma once

#include <QWidget>

#include "student/routes/student_context.h"

namespace ovk::student {

// The profile chooser: the account's learner profiles as cards.
class ProfileLandingScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ProfileLandingScreen(StudentContext context, QWidget* parent = nullptr);

 private:
  StudentContext _context;
};

}  // namespace ovk::student
