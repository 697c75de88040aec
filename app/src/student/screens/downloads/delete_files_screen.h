#pragma once

#include <QWidget>

namespace ovk {

class AppScope;
class DeleteFilesWidget;

// The page "/files/delete": the list of downloaded lesson files, to free
// disk space outside a download, under a navy bar titled "Delete Files".
class DeleteFilesScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteFilesScreen)

 public:
  explicit DeleteFilesScreen(AppScope& scope, QWidget* parent = nullptr);
  DeleteFilesWidget* files() const { return _files; }

 private:
  DeleteFilesWidget* _files;
};

}  // namespace ovk
