#pragma once

// Building blocks of the two-tab payment panel (mobile money, card) that the
// student checkout and the school's checkout panel both assemble. None of
// them decides anything about a payment: each draws the state it is handed
// and reports presses, and the panel that holds them runs the requests.

#include "core/errors/error_model.h"
#include "ui/platform/webview/web_surface.h"
#include "ui/shared/components/buttons/busy_button.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace ovk {

// The tab bar "M-pesa" | "Card & others" over the two pages. Tabs change only
// by a press on the bar.
class CheckoutTabs final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutTabs)

 public:
  static constexpr int kMpesa = 0;
  static constexpr int kCard = 1;

  CheckoutTabs(QWidget* mpesaPage, QWidget* cardPage, QWidget* parent = nullptr);

  int currentIndex() const;
  void setCurrentIndex(int index);
  QTabBar* bar() const { return _bar; }

 Q_SIGNALS:
  void currentChanged(int index);

 private:
  QTabBar* _bar;
  QStackedWidget* _pages;
};

// "+254" in a fixed grey box, then the rest of the number: digits only, at
// most nine.
class CheckoutPhoneField final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutPhoneField)

 public:
  // Room for a number as people write it: "+254 712 345 678", "0712-345-678".
  static constexpr int kMaxLength = 18;

  explicit CheckoutPhoneField(QWidget* parent = nullptr);

  QLineEdit* input() const { return _input; }
  // What was typed, trimmed; the payment reads the number out of it.
  QString typed() const;

 private:
  QLineEdit* _input;
};

// The full-width green button; while busy a small white spinner stands in
// for its label. Without an action (or while busy) presses do nothing.
class CheckoutPrimaryGreenButton final : public BusyButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutPrimaryGreenButton)

 public:
  explicit CheckoutPrimaryGreenButton(const QString& label, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return isLoading(); }
  // No action: the button takes no presses.
  void setAction(std::function<void()> action);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _label;
  std::function<void()> _action;
};

// The full-width outlined "Change subscription plan" button.
class CheckoutSecondaryOutlinedButton final : public BusyButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutSecondaryOutlinedButton)

 public:
  explicit CheckoutSecondaryOutlinedButton(const QString& label = QStringLiteral("Change subscription plan"),
                                           QWidget* parent = nullptr);
};

// A thin line, "OR", a thin line.
class CheckoutOrDivider final : public QWidget {
  Q_OBJECT
 public:
  explicit CheckoutOrDivider(QWidget* parent = nullptr);
};

// A small green spinner and "Confirming your payment…".
class CheckoutConfirmingRow final : public QWidget {
  Q_OBJECT
 public:
  explicit CheckoutConfirmingRow(QWidget* parent = nullptr);
};

// The seven Paybill steps; the account number shows "—" while absent or empty.
class CheckoutInstructions final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutInstructions)

 public:
  CheckoutInstructions(const QString& businessNumber, const QString& amount, QWidget* parent = nullptr);

  void setAccountNumber(const std::optional<QString>& accountNumber);
  // The plain text of each line ("1. Go to M-pesa menu.").
  QStringList lines() const;

 private:
  QList<QLabel*> _lines;
};

// Shows one payment error in a pale red frame edged in red: an error icon
// beside the title, set bold in red, and under it the message when the error
// has one. The footer underneath is left to the panel for actions of its own.
class CheckoutErrorBlock final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutErrorBlock)

 public:
  explicit CheckoutErrorBlock(QWidget* parent = nullptr);

  void setError(const ErrorModel& error);
  QLabel* titleLabel() const { return _title; }
  QLabel* messageLabel() const { return _message; }
  // Where a panel puts an action of its own (Recheck).
  QVBoxLayout* footer() const { return _footer; }

 private:
  QLabel* _title;
  QLabel* _message;
  QVBoxLayout* _footer;
};

// The mobile-money tab: the express push (phone, Pay now), "OR", the Paybill
// steps, the confirming row, the error block (with "Recheck payment" while
// the last payment can be asked about again) and "Change subscription plan".
class CheckoutMpesaTab final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutMpesaTab)

 public:
  struct State {
    bool busy = false;        // a request of Pay now is in flight
    bool confirming = false;  // the payment's outcome is awaited
    bool blocked = false;     // Pay now takes no presses (another request runs)
    std::optional<QString> accountNumber;
    std::optional<ErrorModel> error;
    std::optional<QString> phoneError{};  // under the field: the number typed is none
    bool canRecheck = false;              // the error block offers Recheck
    bool rechecking = false;              // a Recheck is in flight: "Checking…"
  };

  CheckoutMpesaTab(const QString& businessNumber, const QString& amount, QWidget* parent = nullptr);

  void setState(const State& state);

  CheckoutPhoneField* phoneField() const { return _phone; }
  QLabel* phoneErrorLabel() const { return _phoneError; }
  CheckoutPrimaryGreenButton* payButton() const { return _pay; }
  CheckoutInstructions* instructions() const { return _instructions; }
  CheckoutErrorBlock* errorBlock() const { return _error; }
  QWidget* confirmingRow() const { return _confirming; }
  QPushButton* recheckButton() const { return _recheck; }

 Q_SIGNALS:
  void payNow();
  void recheck();
  void changePlan();

 private:
  CheckoutPhoneField* _phone;
  QLabel* _phoneError;
  CheckoutPrimaryGreenButton* _pay;
  CheckoutInstructions* _instructions;
  QWidget* _confirming;
  CheckoutErrorBlock* _error;
  QPushButton* _recheck;
  QWidget* _recheckSpinner;
};

// The card tab: the hosted checkout page in a Remote web surface, set up once
// and given a new address only when it differs from the last. Only the first
// load of an address counts as a failure of the view; later navigations
// inside the page (perhaps after paying) are the page's own. Only http(s)
// addresses are loaded, plain http only on a loopback host, as the page takes
// card numbers.
class CheckoutPesapalTab final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutPesapalTab)

 public:
  struct State {
    bool loading = false;
    std::optional<QString> redirectUrl;
    std::optional<ErrorModel> error;
  };

  static const QString kViewErrorTitle;

  explicit CheckoutPesapalTab(QWidget* parent = nullptr);

  // A tab made while an address is known loads it at once.
  void setState(const State& state);

  static bool isLoadableAddress(const QUrl& url);

  WebSurface* surface() const { return _surface; }
  const std::optional<QString>& loadedUrl() const { return _loadedUrl; }
  const std::optional<QString>& loadError() const { return _loadError; }
  // The error shown now (the panel's or the view's), if any.
  std::optional<ErrorModel> shownError() const;

 Q_SIGNALS:
  void retry();
  void changePlan();

 private:
  QWidget* errorFace();
  QWidget* pageFace();
  void loadInWebview(const QString& url);
  void onLoaded(const QString& url, bool ok);
  void render();

  State _state;
  bool _initialised = false;
  QPointer<WebSurface> _surface;
  std::optional<QString> _requestedUrl;  // the load running or done
  std::optional<QString> _loadedUrl;
  std::optional<QString> _loadError;

  QStackedLayout* _faces;
  QWidget* _errorFace;
  QLabel* _errorTitle;
  QLabel* _errorMessage;
  QWidget* _loadingFace;
  QWidget* _pageFace;
  QStackedLayout* _pageArea;
  QWidget* _pageSpinner;
};

// The white card a checkout page shows its plan and tabs in: the page's
// tiled ground fills the rest of `page` below what it holds, scrolls, and
// centres the card, at most `maxWidth` wide; the page fills `column`.
struct CheckoutCard {
  QFrame* card = nullptr;
  QVBoxLayout* column = nullptr;
};
CheckoutCard placeCheckoutCard(QBoxLayout* page, int maxWidth);

}  // namespace ovk
