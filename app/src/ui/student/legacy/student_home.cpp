/*
 * Lays the drawer beside the routed page, which takes all the spare width, and hides the drawer
 * while the full-screen provider reports full screen.
 */
#include "ui/student/legacy/student_home.h"

#include "core/providers/full_screen_provider.h"
#include "ui/student/legacy/media/media_widgets.h"
#include "ui/student/legacy/student_app_sidebar.h"

#include <QHBoxLayout>

namespace ovk::student::legacy {

StudentHome::StudentHome(LegacyContext context, QWidget* outlet, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("student-shell"));
  _sidebar = new StudentAppSidebar(_context);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_sidebar);
  row->addWidget(outlet, 1);
  auto* rebuild = new Rebuild(this, [this] {
    auto* full = _context.find<FullScreenProvider>();
    // Without a provider this counts as not full screen, so the drawer shows.
    _sidebar->setVisible(!(full && full->isFullScreen()));
  });
  rebuild->follow(_context.find<FullScreenProvider>());
  // Sets the first visibility, without waiting for the provider's first change.
  rebuild->request();
  // The legacy pages' full screen lasts as long as this shell.
  new FullScreenWindow(_context.find<FullScreenProvider>(), this);
}

}  // namespace ovk::student::legacy
