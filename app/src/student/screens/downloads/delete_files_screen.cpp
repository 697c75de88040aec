/*
 * Builds the whole page in its constructor: a fixed-height title bar above a tiled background that
 * holds the file list. The widgets are owned through Qt's parent chain; the screen only remembers
 * the list, which files() hands out.
 */
#include "student/screens/downloads/delete_files_screen.h"

#include "shared/components/style/theme.h"
#include "shared/components/tiled_background.h"
#include "student/shared/components/downloads/delete_files_widget.h"
#include "student/shared/components/downloads/download_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr int kBarHeight = 60;

}  // namespace

DeleteFilesScreen::DeleteFilesScreen(AppScope& scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("delete-files"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("deleteFilesBar"));
  bar->setFixedHeight(kBarHeight);
  // The name passed here repeats the object name set on the bar above, so change the two together.
  bar->setStyleSheet(theme::panelSheet(QStringLiteral("deleteFilesBar"), theme::kNavy, 0));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(24, 0, 24, 0);
  auto* title = new QLabel(QStringLiteral("Delete Files"), bar);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(theme::font(theme::text::kDialogTitle));
  title->setStyleSheet(theme::textSheet(theme::kWhite));
  barRow->addWidget(title);
  barRow->addStretch(1);
  column->addWidget(bar);
  auto* ground = new TiledBackground(TiledBackground::kPageOpacity, this);
  auto* inside = new QVBoxLayout(ground);
  inside->setContentsMargins(24, 24, 24, 24);
  _files = new DeleteFilesWidget(borrowedClasses(scope), std::nullopt, ground);
  inside->addWidget(_files);
  // The stretch gives the background all the height the bar leaves.
  column->addWidget(ground, 1);
}

}  // namespace ovk
