#pragma once

#include "core/errors/error_model.h"
#include "core/models/profile_card.h"
#include "core/services/profile_service.h"
#include "core/student/flows/account_menu_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk::student {

// What the chooser's body shows; replaced as a whole on every change. The
// cards are shared with whatever else reads them (the store writing them).
struct CardsState {
  std::shared_ptr<const std::vector<ProfileCard>> cards = std::make_shared<const std::vector<ProfileCard>>();
  bool loading = true;
  std::optional<ErrorModel> error;
};

// What a profile card tile shows.
struct CardView {
  QString programLabel;  // the programme, "Covered by your school" or "No program selected"
  QString unitsText;     // "1 unit", "3 units"
  double progress = 0;   // completed over total lessons, 0 without any
  QString daysText;      // "12 days to go" or "No subscription"
  bool expired = false;

  static CardView of(const ProfileCard& card);
};

// The add-profile dialog's check of the trimmed name; nothing when valid.
std::optional<QString> profileNameError(const QString& name);

// The profile chooser's list: the stored cards at once (while offline only
// those with downloaded material), then the server's. Follows the
// connectivity watcher: back online, the server's list is loaded again. An
// answer started before the latest reload is dropped, so a slow earlier
// refresh never overwrites a newer list. Also guards that only one profile
// selection (or creation) runs at a time.
class ProfileLandingFlow : public QObject {
  Q_OBJECT

 public:
  explicit ProfileLandingFlow(QObject* parent = nullptr);

  // Loads the cards and starts following the connectivity watcher.
  void start();

  const CardsState& state() const { return _state; }
  bool offline() const { return _offline; }
  // Shared with the PIN dialogs the chooser opens.
  std::shared_ptr<ProfileService> profiles() const { return _profiles; }
  // The same cards for the page's account menu: every stored one (offline
  // too), then the server's; a failure keeps them.
  const AccountMenuCards* menuCards() const { return _menuCards; }

  // Back to loading, then the stored cards; the server refresh it starts
  // goes on after it.
  QCoro::Task<void> reload();
  // The stored cards (filtered while offline), then a server refresh.
  QCoro::Task<void> bootstrap();
  // Asks the server for the cards, shows them in place of the current ones
  // and stores them; a failed request is reported only when there are no
  // cards on screen to fall back on.
  void refreshFromNetwork();

  // True when no selection runs; then one does until endSelection.
  bool beginSelection();
  void endSelection() { _selecting = false; }
  bool selecting() const { return _selecting; }

 Q_SIGNALS:
  void stateChanged();
  void offlineChanged(bool offline);

 private:
  void setState(CardsState state);

  std::shared_ptr<ProfileService> _profiles = std::make_shared<ProfileService>();
  AccountMenuCards* _menuCards = new AccountMenuCards(this);
  CardsState _state;
  bool _offline = false;
  bool _selecting = false;
  quint64 _generation = 0;  // bumped by reload
};

}  // namespace ovk::student
