#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace ovk {

// A confirmation: title and content in navy, "Cancel" closes it, the red
// "Delete" calls `onConfirm` with the dialog, which closes it when it wants.
class DeleteDialog final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DeleteDialog)

 public:
  DeleteDialog(const QString& title, const QString& content, std::function<void(QDialog*)> onConfirm,
               QWidget* parent = nullptr);

  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* deleteButton() const { return _delete; }

 private:
  QPushButton* _cancel;
  QPushButton* _delete;
};

}  // namespace ovk
