#pragma once

#include "core/models/profile_card.h"
#include "core/models/subscription_api_records.h"
#include "ui/shared/components/replaced_views.h"
#include "ui/student/student_context.h"

#include <QWidget>

class QStackedLayout;

namespace ovk::student {

class BillingHistoryFlow;

// The billing history of the family account ("/billing"): every
// subscription the account created, in the server's order, paged on the
// client. The card feeds only the header.
class BillingScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BillingScreen)

 public:
  BillingScreen(StudentContext context, ProfileCard card, QWidget* parent = nullptr);

  BillingHistoryFlow* flow() const { return _flow; }

  // The dot's colour of a status; light grey for one not known.
  static QRgb statusColor(const QString& status);
  // "January 5, 2025 at 1:07:00 PM" in local time, "—" for none.
  static QString formatDate(const std::optional<json::DateTime>& date);

 private:
  void rebuild();
  QWidget* errorBlock();
  QWidget* history();
  QWidget* historyTable(QWidget* box);
  QWidget* paginator(QWidget* box);

  StudentContext _context;
  ProfileCard _card;
  BillingHistoryFlow* _flow;
  QWidget* _body;
  QWidget* _shown = nullptr;
  ReplacedViews _replaced;
};

}  // namespace ovk::student
