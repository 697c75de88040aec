#pragma once

#include "core/models/profile_card.h"
#include "core/student/flows/route_args.h"
#include "ui/platform/router/router.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ovk {

class AppScope;
class AuthProvider;
struct FileModel;
namespace persisted {
struct Lesson;
}

namespace student {

// How each student page is made from its typed argument. The route table
// decides which page and argument a location gets (and the fallbacks); this
// makes the widget. Pages of screens not built yet are placeholders.
struct StudentPages {
  using RouteState = router::RouteState;
  template <typename Arg>
  using With = std::function<QWidget*(const RouteState&, Arg)>;

  std::function<QWidget*(const RouteState&)> chooser;
  std::function<QWidget*(const RouteState&)> deleteFiles;
  std::function<QWidget*(const RouteState&, int classId, int subjectId)> download;
  With<ProfileCard> billing;
  With<ProfileCard> bookmarks;
  With<ProfileCard> history;
  With<std::optional<QString>> programPicker;  // the profile id, if any
  With<CheckoutArgs> checkout;
  With<std::optional<ProfileCard>> account;
  With<ProfileCard> studentHome;
  With<TopicLessonsArgs> topicLessons;
  With<LessonPlayerArgs> lessonPlayer;
  // The legacy flow: its shell, the nested lesson shell and their pages. A
  // null file means "no file".
  std::function<QWidget*(const RouteState&, QWidget* outlet)> legacyShell;
  std::function<QWidget*(const RouteState&, QString title, std::shared_ptr<FileModel>)> notes;
  std::function<QWidget*(const RouteState&)> legacyTopicLessons;
  With<std::shared_ptr<persisted::Lesson>> lessonShow;
  std::function<QWidget*(const RouteState&, QWidget* outlet)> lessonViewShell;
  With<std::shared_ptr<FileModel>> lessonFileViewer;
  std::function<QWidget*(const RouteState&)> contactAdmin;
  std::function<QWidget*(const RouteState&)> generalError;
};

// The pages of the application for the signed-in state `auth`; the legacy
// flow's pages find their state holders in `scope` (placeholders without).
StudentPages defaultStudentPages(QPointer<AuthProvider> auth, AppScope* scope = nullptr);

// The student app's router: the route table of every student page, starting
// at the profile chooser ("/"). A page reached without its argument, or with
// one of another type, shows its fallback. Made anew (by StudentApp) each
// time the session state notifies, which returns the app to "/".
class StudentRouter : public QObject {
  Q_OBJECT

 public:
  StudentRouter(AuthProvider* auth, StudentPages pages, QObject* parent = nullptr);
  ~StudentRouter() override;

  // Built on first read, then kept for the life of this StudentRouter.
  router::Router& router();

 private:
  router::RouterConfig config();

  QPointer<AuthProvider> _auth;
  StudentPages _pages;
  router::Router* _router = nullptr;
};

}  // namespace student
}  // namespace ovk
