/*
 * Connects the lesson player's widgets to the LessonPlayerFlow that holds their state. User
 * actions go down as calls on the flow; the flow answers with its changed signal, and
 * scheduleSync() turns a burst of those into one sync(). sync() reads the flow afresh, fills the
 * sidebar and hands a PaneState to the pane that suits the active kind. The standard pane lives as
 * long as the screen, while the read-along pane is made on demand and dropped when the kind
 * changes. Leaving for the topic's lesson list goes through openBrowser(), whether the user or the
 * flow asks for it.
 */
#include "ui/student/screens/player/lesson_player_screen.h"

#include "core/student/flows/lesson_player_flow.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/screens/player/components/player_header.h"
#include "ui/student/screens/player/components/player_pane.h"
#include "ui/student/screens/player/components/player_sidebar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk::student {

LessonPlayerScreen::LessonPlayerScreen(StudentContext context, LessonPlayerArgs args,
                                       AudioPlayerFactory makePlayer, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _makePlayer(std::move(makePlayer)),
      _flow(new LessonPlayerFlow(std::move(args), this)) {
  setObjectName(QStringLiteral("lesson-player"));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, theme::color(theme::kWhite));
  setPalette(white);
  // The constructor's args were moved into the flow, so from here on they are read back from it.
  const LessonPlayerArgs& a = _flow->args();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A copy for the Home callback, which therefore needs nothing from the screen itself.
  const StudentContext home = _context;
  _header = new PlayerHeader(
      _context, a.profileCard,
      [home, card = a.profileCard] { home.go(QStringLiteral("/student-home"), card); },
      [this] { _flow->reloadPage(); }, this);
  column->addWidget(_header);

  auto* ground = new TiledBackground(TiledBackground::kLightOpacity, this);
  auto* row = new QHBoxLayout(ground);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  PlayerSidebar::Actions actions;
  actions.onLevelChanged = [this](const ProgramLevel& level) { _flow->changeLevel(level); };
  actions.onUnitChanged = [this](const Unit& unit) { _flow->changeUnit(unit); };
  actions.onTopicSelected = [this](const catalogue::Topic& topic) { _flow->switchToTopic(topic); };
  _sidebar = new PlayerSidebar(_flow->profileId(), std::move(actions), ground);
  row->addWidget(_sidebar);
  auto* panes = new QWidget(ground);
  _panes = new QStackedLayout(panes);
  _pane = new PlayerPane(
      _flow->profileId(), [this] { openBrowser(_flow->backTarget()); }, [this] { _flow->toggleBookmark(); },
      [flow = QPointer<LessonPlayerFlow>(_flow)](const MediaProgress& p) {
        // The weak pointer matters while the screen is torn down: a report that arrives after the
        // flow was deleted is dropped.
        if (flow) flow->reportProgress(p.mediaId, p.position, p.duration, p.completed(), p.unit);
      },
      panes);
  _panes->addWidget(_pane);
  row->addWidget(panes, 1);
  column->addWidget(ground, 1);

  connect(_flow, &LessonPlayerFlow::changed, this, &LessonPlayerScreen::scheduleSync);
  connect(_flow, &LessonPlayerFlow::browserRequested, this, &LessonPlayerScreen::openBrowser);
  connect(_flow, &LessonPlayerFlow::bookmarkFailed, this,
          [this](const QString& message) { SnackBar::showPlain(this, message); });
  // Order matters here. The signals are connected first so that nothing start() raises is missed,
  // and the first sync() fills the widgets from the flow's initial state before it starts working.
  sync();
  _flow->start();
}

// The flow goes with the screen's children and re-sends the active lesson's position.
LessonPlayerScreen::~LessonPlayerScreen() = default;

void LessonPlayerScreen::openBrowser(const TopicLessonsArgs& args) {
  // Replacing the route deletes this page later, never while its own code runs.
  [](QPointer<router::Router> router, TopicLessonsArgs args) -> QCoro::Task<void> {
    const QMap<QString, QString> none;
    // The coroutine can outlive this call, so it takes the router pointer and the args by value; a
    // reference to the caller's args could dangle after a suspension. The lambda captures nothing,
    // because its closure is gone once the call returns.
    if (router) co_await router->replaceNamed(QStringLiteral("topic-lessons"), none, none, std::move(args));
  }(_context.router, args);
}

// Three changes in one event-loop turn start one timer and lead to one sync(), since the flag
// turns the second and third away.
void LessonPlayerScreen::scheduleSync() {
  if (_syncScheduled) return;
  _syncScheduled = true;
  // With the screen as context object, a pending sync is cancelled when the screen is destroyed.
  QTimer::singleShot(0, this, [this] {
    // Cleared before sync(), so a change raised during the sync schedules another one instead of
    // being lost.
    _syncScheduled = false;
    sync();
  });
}

// Takes a snapshot of the flow for whichever pane is shown; both panes accept the same structure.
PaneState LessonPlayerScreen::paneState() const {
  const LessonPlayerFlow& f = *_flow;
  PaneState s;
  s.lesson = f.activeLesson();
  s.primaryMedia = f.primaryMedia();
  s.kind = f.activeKind();
  s.loadingLessons = f.loadingLessons();
  s.prevLesson = f.prevLesson();
  s.nextLesson = f.nextLesson();
  // An action only where there is a lesson or a topic to go to.
  if (f.canGoPrev()) s.onPrev = [flow = _flow] { flow->goPrev(); };
  // When there is nowhere to go the callback stays empty, and that emptiness is how the navigation
  // learns it.
  if (f.canGoNext()) s.onNext = [flow = _flow] { flow->goNext(); };
  s.bookmarked = f.bookmarked();
  s.bookmarkBusy = f.bookmarkBusy();
  return s;
}

void LessonPlayerScreen::sync() {
  const LessonPlayerFlow& f = *_flow;
  const LessonPlayerArgs& a = f.args();
  _sidebar->set(a.level.name, a.unit, f.siblingUnits(), f.unitTopics(), f.activeTopic(), f.siblingLevels(),
                a.level.id);
  const PaneState state = paneState();
  if (state.kind == MediaKind::readNotes) {
    // Made on the first sync with a read-along lesson and reused while the following lessons are
    // of that kind too.
    if (!_readNotes) {
      _readNotes = new ReadNotesPane(
          f.profileId(), _makePlayer, [this] { openBrowser(_flow->backTarget()); },
          [this] { _flow->toggleBookmark(); },
          [flow = QPointer<LessonPlayerFlow>(_flow)](const QString& id, double position,
                                                     std::optional<double> duration, bool completed,
                                                     const QString& unit) {
            // The flow may already be gone while the screen's children are deleted.
            if (flow) flow->reportProgress(id, position, duration, completed, unit);
          },
          _panes->parentWidget());
      _panes->addWidget(_readNotes);
    }
    // Both panes stay in the stack, so hiding the standard one would not unload its medium.
    // Releasing it first also stops its progress reports from mixing with those of the narration.
    _pane->release();
    _readNotes->set(state);
    _panes->setCurrentWidget(_readNotes);
    return;
  }
  if (_readNotes) {
    // Leaving the read-along kind stops its narration with its pane.
    _panes->removeWidget(_readNotes);
    // Deletion waits for the event loop, so code of the pane that is still running can finish. The
    // pointer is cleared at once, which makes the next read-along lesson build a new pane.
    _readNotes->deleteLater();
    _readNotes = nullptr;
  }
  // Filled before it is brought to the front, so the pane does not appear with the previous
  // lesson's title and state.
  _pane->set(state);
  _panes->setCurrentWidget(_pane);
}

}  // namespace ovk::student
