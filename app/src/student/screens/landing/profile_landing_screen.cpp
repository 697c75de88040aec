/*
 * Makes a bare widget named "home" that just keeps its context.
 */
#include "student/screens/landing/profile_landing_screen.h"

namespace ovk::student {

ProfileLandingScreen::ProfileLandingScreen(StudentContext context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("home"));
}

}  // namespace ovk::student
