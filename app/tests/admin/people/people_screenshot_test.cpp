/*
 * Walks the admin people pages in one session and saves a picture of each stage. Plain pages are
 * shot as they stand, while popups go through shootWith, which paints the popup onto a dimmed grab
 * of the window and checks its layout. Each step starts from what the one before left open, so a
 * popup is rejected before the next one is asked for.
 */
#include "support/answers.h"
#include "support/layout_check.h"
#include "support/people_fixture.h"
#include "support/screenshot.h"
#include "ui/admin/people/add_people_table.h"
#include "ui/admin/people/csv_import_dialog.h"
#include "ui/admin/people/people_list.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/table_text_field.h"
#include "ui/shared/components/popup_form/popup_form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

class PeopleScreenshotTest : public test::PeopleTest {
 protected:
  // The devserver's sample file, found from this source file (compiled with a
  // path relative to the build folder, two levels above the test binary).
  static QString demoFile(const QString& name) {
    QString self = QString::fromUtf8(__FILE__);
    if (QFileInfo(self).isRelative())
      self = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).filePath(self);
    // The source lies in app/tests/admin/people, so four steps up reach the folder that holds app,
    // with devserver beside it. Moving this file to another depth breaks the path.
    return QFileInfo(self).dir().filePath(QStringLiteral("../../../../devserver/demo/") + name);
  }
  // The window with `over` drawn where it shows, as <build>/screenshots/<name>.png.
  void shootWith(QWidget* over, const QString& name) {
    // Events still queued could change what is drawn, so they run before the first grab.
    test::settlePosted();
    QPixmap picture = app->grab();
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 90));
    // Mapping both corners to the screen gives the popup's place inside the window: a window at
    // (100, 50) and a popup at (500, 250) put the picture at (400, 200).
    const QPoint at = over->mapToGlobal(QPoint(0, 0)) - app->mapToGlobal(QPoint(0, 0));
    painter.drawPixmap(at, over->grab());
    painter.end();
    const auto problems = test::checkLayout(over->window());
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(name) << ":\n" << qPrintable(test::describe(problems));
    test::savePicture(picture, name);
  }
};

// Both lists, the popup form, the table page and the CSV preview at 1280x800.
TEST_F(PeopleScreenshotTest, PeoplePages) {
  signInAdmin();
  start();
  for (const char* location : {"/students", "/teachers"}) {
    auto* list = open<PeopleList>(QString::fromLatin1(location));
    ASSERT_TRUE(list &&
                test::spinUntil([&] { return !list->pages().loading() && list->table()->rowCount() > 0; }));
    // The slash turns into a dash, so "/students" is saved as admin-students.
    shoot(app.get(), QStringLiteral("admin") +
                         QString::fromLatin1(location).replace(QLatin1Char('/'), QLatin1Char('-')));
  }
  auto* list = open<PeopleList>(QStringLiteral("/students"));
  ASSERT_TRUE(list &&
              test::spinUntil([&] { return !list->pages().loading() && list->table()->rowCount() > 0; }));

  list->onAddChoice(QStringLiteral("single"));
  auto* form = dialog<PopupForm>(QStringLiteral("person-form-dialog"));
  ASSERT_TRUE(form);
  QTest::mouseClick(form->submitButton(), Qt::LeftButton);  // every check shows
  shootWith(form, QStringLiteral("admin-add-student"));
  form->reject();

  list->onAddChoice(QStringLiteral("csv"));
  auto* csv = dialog<PopupForm>(QStringLiteral("csv-import-dialog"));
  ASSERT_TRUE(csv);
  QFile demo(demoFile(QStringLiteral("students.csv")));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  pick(demo.readAll(), QStringLiteral("students.csv"));
  auto* panel = qobject_cast<CsvImportPanel*>(csv->form());
  QTest::mouseClick(csv->submitButton(), Qt::LeftButton);
  // An idle panel could also be one that has read nothing yet, so the wait asks for a row as well.
  ASSERT_TRUE(test::spinUntil([&] { return !panel->busy() && panel->rowsTable()->rowCount() > 0; }));
  shootWith(csv, QStringLiteral("admin-csv-preview"));
  panel->startImport();
  ASSERT_TRUE(test::spinUntil([&] { return !panel->busy(); }));
  shootWith(csv, QStringLiteral("admin-csv-stopped"));
  csv->reject();

  auto* table = open<AddPeopleTable>(QStringLiteral("/teachers/add/multiple"));
  ASSERT_TRUE(table);
  // One cell of the first row is filled, so submit meets a row that is begun but not complete.
  QTest::keyClicks(table->cell(0, QStringLiteral("first_name"))->lineEdit(), QStringLiteral("Ruth"));
  table->submit();
  // The snack bar would otherwise cover part of the picture.
  SnackBar::hideCurrent(table);
  shoot(app.get(), QStringLiteral("admin-add-teachers"));
}

}  // namespace
}  // namespace ovk::admin
