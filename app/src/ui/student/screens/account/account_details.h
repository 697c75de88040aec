#pragma once

#include "core/models/profile_card.h"
#include "core/services/profile_service.h"
#include "ui/shared/components/replaced_views.h"
#include "ui/student/student_context.h"

#include <QWidget>

#include <array>
#include <optional>

class QBoxLayout;
class QLabel;

namespace ovk {
class BusyButton;
}

namespace ovk::student {

class StudentPageHeader;

class PinBoxes;
class SubscriptionPanelFlow;

// The family's change and removal of one profile's 4-digit PIN. The server
// checks the PIN; the card only collects the digits (shown as "•") and
// sends them. The boxes are cleared after a success and keep the digits for
// correction after a refusal; nothing else keeps them. Its note says whether
// a PIN protects the profile, as the last success left it.
class ProfilePinCard final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProfilePinCard)

 public:
  enum Row { Current = 0, Next = 1, Confirm = 2 };
  explicit ProfilePinCard(ProfileCard card, QWidget* parent = nullptr);

  PinBoxes* row(Row row) const { return _rows[row]; }
  BusyButton* changeButton() const { return _change; }
  BusyButton* removeButton() const { return _remove; }

 private:
  void change();
  void remove();
  void startRemoval(QString currentPin);
  // Applies a change's or removal's answer while the card is shown.
  void finish(QCoro::Task<ResultError<bool>> task, bool removal);
  void showNote();
  void setRunning(bool changing, bool removing);
  void clearAll();
  void toast(const QString& message, const CustomSnackBarType& type, const QString& title = {});

  ProfileCard _card;
  bool _pinRemoved = false;
  ProfileService _profiles;
  QLabel* _note;
  std::array<PinBoxes*, 3> _rows{};
  BusyButton* _change;
  BusyButton* _remove;
  bool _changing = false;
  bool _removing = false;
};

// The student account page ("/profile"): the subscription of the card's
// profile with its receipt, the account's profile and password forms and,
// with a card, the profile PIN card. Rebuilds its forms when the signed-in
// user changes.
class StudentAccountDetails final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StudentAccountDetails)

 public:
  static constexpr int kWideBody = 820;
  static constexpr int kWidePanel = 720;
  static constexpr int kMaxContentWidth = 1080;

  StudentAccountDetails(StudentContext context, std::optional<ProfileCard> card, QWidget* parent = nullptr);

  SubscriptionPanelFlow* panel() const { return _panel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildContent();
  QBoxLayout* buildAccountCards();
  void showPanel();
  void layoutForWidth();

  StudentContext _context;
  std::optional<ProfileCard> _card;
  SubscriptionPanelFlow* _panel;
  StudentPageHeader* _header = nullptr;
  QWidget* _content = nullptr;
  QWidget* _panelBox = nullptr;
  QBoxLayout* _panelCells = nullptr;
  QBoxLayout* _accountCards = nullptr;
  ProfilePinCard* _pinCard = nullptr;
  QWidget* _pinRow = nullptr;
  ReplacedViews _replaced;
};

}  // namespace ovk::student
