#pragma once

// The download queues as the app root provides them (the subject queue made
// anew whenever the class tree notifies), over the scripted class tree of
// QueueTest, and a 1280x800 window to open the dialogs over.

#include "core/platform/scope/app_scope.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "support/queue_fixture.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/tiled_background.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

namespace ovk::test {

class UnreadableDisk : public DiskSpace {
 public:
  QCoro::Task<std::optional<Volume>> volumeOf(QString) override { co_return std::nullopt; }
};

class QueueScopeTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    makeScope();
    window = std::make_unique<TiledBackground>();
    window->resize(1280, 800);
    window->show();
  }
  // A fresh root state.
  void makeScope() {
    scope = std::make_unique<AppScope>();
    scope->addLazy<ClassProvider>([] { return new ClassProvider; });
    scope->addLazy<LessonDownloadProvider>([] { return new LessonDownloadProvider; });
    scope->addDerived<DownloadProvider, ClassProvider>(
        [](ClassProvider& classes) { return new DownloadProvider(classes); });
  }
  void TearDown() override {
    window.reset();
    scope.reset();
    QueueTest::TearDown();
  }

  // The button of `parent` that reads `label`.
  static BusyButton* button(QWidget* parent, const QString& label) {
    for (auto* b : parent->findChildren<BusyButton*>())
      if (b->label() == label) return b;
    return nullptr;
  }

  DownloadProvider& subjectQueue() { return scope->get<DownloadProvider>(); }
  LessonDownloadProvider& lessonQueue() { return scope->get<LessonDownloadProvider>(); }

  // The window with `dialog` painted where it shows, saved under the build folder.
  void screenshot(QWidget* dialog, const QString& name) {
    QPixmap shot = window->grab();
    if (dialog) {
      QPainter painter(&shot);
      painter.drawPixmap(window->mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0))), dialog->grab());
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
  }

  std::unique_ptr<AppScope> scope;
  std::unique_ptr<QWidget> window;
};

}  // namespace ovk::test
