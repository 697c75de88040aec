/*
 * Frames the download dialogs and runs the attempt that hands files to a queue. DownloadDialog
 * takes over a body widget and closes on that body's closeRequested signal. DownloadAttemptWidget
 * is such a body: its first show posts process(), which starts the attempt() coroutine; take()
 * turns the queue's answer into a view, and sync() builds that view's widget and passes it the
 * current state. The two subclasses supply only the queue call and the matching progress screen.
 */
#include "ui/student/shared/components/downloads/download_dialog.h"

#include "core/models/lesson.h"
#include "core/platform/scope/app_scope.h"
#include "core/providers/class_provider.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/download_error_widget.h"
#include "ui/student/shared/components/downloads/download_progress_views.h"
#include "ui/student/shared/components/downloads/download_scope.h"
#include "ui/student/shared/components/downloads/held_placement.h"
#include "ui/student/shared/components/downloads/progress_screen.h"
#include "ui/student/shared/components/downloads/rounded_window.h"

#include <QFrame>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk {

namespace {

// Limits the progress screen inside an attempt body, whose dialog may have been opened without a
// maximum height.
constexpr int kScreenMaxHeight = 700;

}  // namespace

// The anchor's top-level window becomes the parent, so the dialog stays above it and is destroyed
// with it. A null anchor gives a dialog without a parent, which showCentred then leaves for Qt to
// place.
DownloadDialog::DownloadDialog(QWidget* body, QWidget* anchor, int maxHeight, int width)
    : QDialog(anchor ? anchor->window() : nullptr), _body(body) {
  setObjectName(QStringLiteral("downloadDialog"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  keepRoundedShape(this, theme::kCardRadius);
  // Closing also deletes the dialog and the body inside it, so a pointer returned by open() must
  // not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Ties the dialog's size to its layout's size hint, so it follows when the body swaps one view
  // for another.
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("downloadPanel"));
  panel->setStyleSheet(theme::panelSheet(QStringLiteral("downloadPanel"), theme::kNavy));
  panel->setFixedWidth(width);
  if (maxHeight > 0) panel->setMaximumHeight(maxHeight);
  outer->addWidget(panel);
  auto* content = new QVBoxLayout(panel);
  content->setContentsMargins(24, 24, 24, 24);
  // From here on the panel owns the body; callers create it without a parent and never delete it.
  body->setParent(panel);
  content->addWidget(body);
}

void DownloadDialog::keyPressEvent(QKeyEvent* event) {
  // Escape would close it behind its body's back.
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

void DownloadDialog::showCentred() {
  // The size is settled before the placement is computed, and both come before show(), so the
  // dialog doesn't appear in one spot and then jump.
  adjustSize();
  // It grows and shrinks with its body; its top stays, so its buttons stay under the pointer.
  if (QWidget* window = parentWidget()) (new HeldPlacement(this, window))->place();
  show();
}

DownloadAttemptWidget::DownloadAttemptWidget(AppScope& scope, QString failurePrefix, QWidget* parent)
    : QWidget(parent), _scope(&scope), _failurePrefix(std::move(failurePrefix)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Builds the waiting view, since _shown is still empty and so differs from _view. Only that view
  // may be built here: makeProgressScreen() is pure virtual, and the subclass doesn't exist yet
  // while this constructor runs.
  sync();
}

void DownloadAttemptWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again each time the widget is shown anew; only the first may start an attempt
  // by itself.
  if (_started) return;
  _started = true;
  // Posted to the event loop so that showing finishes first. With this widget as context, the call
  // is dropped if the widget is destroyed before then.
  QTimer::singleShot(0, this, [this] { process(); });
}

void DownloadAttemptWidget::process() {
  if (_busy || !_scope) return;
  // Set before the coroutine starts, so a second click finds it and returns; the sync() below
  // passes the busy state to the view already on screen.
  _busy = true;
  ++_attempts;
  sync();
  // The widget goes in as a parameter because parameters are copied into the coroutine's frame,
  // whereas captures would vanish with this temporary lambda. The returned task is dropped and the
  // work carries on by itself.
  [](QPointer<DownloadAttemptWidget> self) -> QCoro::Task<void> {
    if (self) co_await self->attempt();
  }(this);
}

QCoro::Task<void> DownloadAttemptWidget::attempt() {
  // The dialog can be closed, and this widget deleted, during either wait. After each co_await the
  // pointer is therefore tested before a member is touched.
  QPointer<DownloadAttemptWidget> self(this);
  const QPointer<ClassProvider> classes = &_scope->get<ClassProvider>();
  const bool local = co_await classes->hasLessonsWithLocalFiles();
  if (!self || !_scope) co_return;
  _hasLocalFiles = local;
  const DownloadAnswer answer = co_await add();
  if (!self) co_return;
  take(answer);
  // Cleared before sync(), so the new or kept view is told that it may act again.
  _busy = false;
  sync();
}

// Picks the view from the answer: acceptance wins, then an explicit error, then the fallback. Only
// the code "available-space" leads to the low-disk prompt; other errors get the error view. With
// no failure text, a lesson's fallback reads "Could not start download: the downloads were reset".
void DownloadAttemptWidget::take(const DownloadAnswer& answer) {
  _extras = answer.extras;
  if (answer.accepted) {
    _view = View::Download;
    return;
  }
  if (answer.error) {
    _error = answer.error;
    _view = answer.error->code == QLatin1String("available-space") ? View::Delete : View::Error;
    return;
  }
  // A step that could not run, or a queue replaced while it worked.
  _error =
      DownloadError{QStringLiteral("update-content"), QStringLiteral("Failed to update content."),
                    _failurePrefix + answer.failure.value_or(QStringLiteral("the downloads were reset"))};
  _view = View::Error;
}

void DownloadAttemptWidget::sync() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Content is rebuilt only when the view changes. A retry from the error view thus keeps its
  // widget, message and spinner until the answer arrives.
  if (_shown != _view) {
    if (_content) {
      column->removeWidget(_content);
      _content->hide();
      // Deletion waits for the event loop because a click handler of this very widget may still be
      // on the stack: Retry calls process(), and an attempt that never has to wait gets here
      // within the same click.
      _content->deleteLater();
    }
    switch (_view) {
      case View::Waiting:
        _content = new DownloadWaitingWidget(this);
        break;
      case View::Download: {
        QueueProgressScreen* screen = makeProgressScreen();
        screen->setMaximumHeight(kScreenMaxHeight);
        connect(screen, &QueueProgressScreen::closeRequested, this, &DownloadAttemptWidget::closeRequested);
        _content = screen;
        break;
      }
      case View::Error: {
        auto* error = new DownloadErrorWidget(this);
        error->onRetry = [this] { process(); };
        error->onCancel = [this] { Q_EMIT closeRequested(); };
        _content = error;
        break;
      }
      case View::Delete: {
        auto* prompt = new DeleteOvkFilesWidget(this);
        prompt->onTryAgain = [this] { process(); };
        prompt->onCancel = [this] { Q_EMIT closeRequested(); };
        // Opens the sheet only; no attempt follows from it until "Try Again" calls process().
        prompt->onDelete = [this](qint64 spaceNeeded) {
          if (!_scope) return;
          auto* sheet = new DeleteFilesSheet(borrowedClasses(*_scope), spaceNeeded, std::nullopt, this);
          sheet->showOver(this);
        };
        _content = prompt;
        break;
      }
    }
    _shown = _view;
    column->addWidget(_content);
  }
  // The casts pick the state call by the content on show, so the waiting and progress views get
  // none.
  if (auto* error = qobject_cast<DownloadErrorWidget*>(_content); error && _error)
    error->setState(_busy, *_error);
  if (auto* prompt = qobject_cast<DeleteOvkFilesWidget*>(_content); prompt && _extras) {
    prompt->setState(_busy, _extras->value(QStringLiteral("spaceNeeded")).toLongLong(),
                     _extras->value(QStringLiteral("disk")).toString(), _hasLocalFiles);
  }
}

BackgroundDownloadWidget::BackgroundDownloadWidget(AppScope& scope, qint64 classId, qint64 subjectId,
                                                   QWidget* parent)
    : DownloadAttemptWidget(scope, QStringLiteral("Could not fetch download content: "), parent),
      _classId(classId),
      _subjectId(subjectId) {
  setObjectName(QStringLiteral("backgroundDownload"));
}

QCoro::Task<DownloadAnswer> BackgroundDownloadWidget::add() {
  // The queue is looked up now: the root may have replaced it since the dialog opened.
  QPointer<DownloadProvider> queue = &_scope->get<DownloadProvider>();
  // Uses the scope without a test of its own: attempt() checks it just before calling add().
  co_return co_await queue->addContentToDownload(_classId, _subjectId);
}

QueueProgressScreen* BackgroundDownloadWidget::makeProgressScreen() {
  return new ProgressScreen(*_scope, this);
}

LessonDownloadWidget::LessonDownloadWidget(AppScope& scope, std::shared_ptr<persisted::Lesson> lesson,
                                           QWidget* parent)
    : DownloadAttemptWidget(scope, QStringLiteral("Could not start download: "), parent),
      _lesson(std::move(lesson)) {
  setObjectName(QStringLiteral("lessonDownload"));
}

QCoro::Task<DownloadAnswer> LessonDownloadWidget::add() {
  // Like the subject version, looked up per attempt, and dependent on attempt() having checked the
  // scope.
  QPointer<LessonDownloadProvider> queue = &_scope->get<LessonDownloadProvider>();
  co_return co_await queue->addLesson(_lesson);
}

QueueProgressScreen* LessonDownloadWidget::makeProgressScreen() {
  return new LessonDownloadProgressScreen(*_scope, this);
}

}  // namespace ovk
