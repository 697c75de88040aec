/*
 * Saves widget pictures in a folder beside the test binary, after checking the layout of the
 * window they belong to.
 */
#include "support/screenshot.h"

#include "support/answers.h"
#include "support/layout_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace ovk::test {

void savePicture(const QPixmap& picture, const QString& name) {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  // save() does not create missing folders.
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << qPrintable(name);
}

void settleLayouts() { settlePosted(); }

void shootChecked(QWidget* w, const QString& name) {
  settleLayouts();
  const auto problems = checkLayout(w->window());
  // A failed check does not return, so the faulty layout is still saved to look at.
  EXPECT_TRUE(problems.isEmpty()) << qPrintable(name) << ":\n" << qPrintable(describe(problems));
  savePicture(w->grab(), name);
}

}  // namespace ovk::test
