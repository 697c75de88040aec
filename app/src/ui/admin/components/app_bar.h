#pragma once

#include "ui/admin/components/app_bar/app_bar.h"

namespace ovk::admin {

// The bar of every admin page: `title` in navy, the days left, the account
// menu; 60 high.
class AdminAppBar final : public AdminAppBarFrame {
  Q_OBJECT

 public:
  AdminAppBar(const QString& title, const AdminContext& context, QWidget* parent = nullptr);
};

}  // namespace ovk::admin
