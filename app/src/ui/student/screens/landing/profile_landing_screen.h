#pragma once

#include "core/student/flows/profile_landing_flow.h"
#include "ui/student/student_context.h"

#include <QWidget>

class QStackedWidget;

namespace ovk::student {

// The profile chooser ("/"): the account's learner profiles as cards under
// the "Dashboard" header. A card opens its profile once its PIN is created or
// verified and the server selected it; "Add Profile" creates one and opens
// the programme picker for it. While offline a banner shows and only cards
// with downloaded material are listed. One selection runs at a time.
class ProfileLandingScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ProfileLandingScreen(StudentContext context, QWidget* parent = nullptr);

  ProfileLandingFlow& flow() const { return *_flow; }
  // The loader, the error body ("error-body") or the cards ("cards-body").
  QWidget* body() const;
  bool offlineBannerShown() const;

  void reload();
  void selectCard(const ProfileCard& card);
  void addProfile();

 private:
  void rebuildBody();
  QWidget* noProfilesBody();
  QWidget* cardsGrid();
  void showOffline(bool offline);
  void enterPin(const ProfileCard& card);
  void createPin(const ProfileCard& card);
  void pinDone(const ProfileCard& card, bool accepted);
  void createProfile(const QString& name);
  void snackError(const ErrorModel& error);
  bool canAddProfile() const;

  StudentContext _context;
  ProfileLandingFlow* _flow;
  QWidget* _banner;
  QStackedWidget* _body;
  QWidget* _content = nullptr;  // the error or cards body shown now
};

}  // namespace ovk::student
