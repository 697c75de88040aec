#pragma once

#include "ui/student/legacy/legacy_context.h"

#include <QWidget>

namespace ovk::student::legacy {

class StudentAppSidebar;

// The shell of the legacy flow's pages: the drawer at the left (left out
// entirely in full screen) beside the routed page. The window follows the
// full-screen flag while the shell is there.
class StudentHome final : public QWidget {
  Q_OBJECT

 public:
  StudentHome(LegacyContext context, QWidget* outlet, QWidget* parent = nullptr);

  StudentAppSidebar* sidebar() const { return _sidebar; }

 private:
  LegacyContext _context;
  StudentAppSidebar* _sidebar;
};

}  // namespace ovk::student::legacy
