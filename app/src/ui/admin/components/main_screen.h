#pragma once

#include "ui/admin/admin_context.h"

#include <QFrame>

namespace ovk::admin {

// The frame of every admin page's content: white, padded 15 / 30 / 15 / 20.
class AdminMainScreen final : public QFrame {
  Q_OBJECT

 public:
  explicit AdminMainScreen(QWidget* child, QWidget* parent = nullptr);
};

// An admin page inside the layout: the bar with `title` above the framed
// `content`.
QWidget* adminPage(const QString& title, QWidget* content, const AdminContext& context);

}  // namespace ovk::admin
