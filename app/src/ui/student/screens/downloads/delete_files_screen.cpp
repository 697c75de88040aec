/*
 * Builds the page for deleting downloaded files: the app bar on top and, below it, a tiled ground
 * that takes the remaining height and holds the file list. All the work is in the constructor; the
 * list widget does the rest with the classes borrowed from the app scope.
 */
#include "ui/student/screens/downloads/delete_files_screen.h"

#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"
#include "ui/student/shared/components/downloads/download_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ovk {

DeleteFilesScreen::DeleteFilesScreen(student::legacy::LegacyContext context, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("delete-files"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Delete Files"));
  title->setObjectName(QStringLiteral("title"));
  title->setFont(theme::textFont(16, QFont::Light));
  title->setStyleSheet(theme::textSheet(theme::kWhite));
  // Read before the context is moved into the app bar, since the list below still needs the scope.
  // It is dereferenced there, so it must not be null.
  AppScope* scope = context.scope;
  _bar = new ovk::AppBarWidget(title, std::move(context), {}, this);
  column->addWidget(_bar);
  auto* ground = new TiledBackground(TiledBackground::kPageOpacity, this);
  auto* inside = new QVBoxLayout(ground);
  inside->setContentsMargins(24, 24, 24, 24);
  _files = new DeleteFilesWidget(borrowedClasses(*scope), std::nullopt, std::nullopt, ground);
  inside->addWidget(_files);
  column->addWidget(ground, 1);
}

}  // namespace ovk
