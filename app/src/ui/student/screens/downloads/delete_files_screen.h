#pragma once

#include "ui/student/legacy/legacy_context.h"

#include <QWidget>

namespace ovk {

class AppBarWidget;
class DeleteFilesWidget;

// The page "/files/delete": the list of downloaded lesson files, to free
// disk space outside a download, under the student app bar titled
// "Delete Files" (whose Home and account menu lead off the page).
class DeleteFilesScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteFilesScreen)

 public:
  explicit DeleteFilesScreen(student::legacy::LegacyContext context, QWidget* parent = nullptr);
  DeleteFilesWidget* files() const { return _files; }
  AppBarWidget* appBar() const { return _bar; }

 private:
  AppBarWidget* _bar;
  DeleteFilesWidget* _files;
};

}  // namespace ovk
