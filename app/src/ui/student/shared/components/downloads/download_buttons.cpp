/*
 * Makes the student pages' download buttons and links them to the dialogs and queues. The subject
 * and lesson buttons build a new body widget for each click and hand it to DownloadDialog::open.
 * The pause button and the app bar mark also show queue state: they copy it from the providers
 * into a member when built and again whenever their QueueWatch calls back, and painting or
 * clicking then uses that copy. The AppScope is held through a QPointer throughout, so a button
 * that outlives it does nothing.
 */
#include "ui/student/shared/components/downloads/download_buttons.h"

#include "core/platform/scope/app_scope.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/download_dialog.h"
#include "ui/student/shared/components/downloads/download_scope.h"
#include "ui/student/shared/components/downloads/progress_screen.h"

#include <QPainter>

namespace ovk {

namespace {

constexpr int kIconSize = 24;
constexpr int kProgressMaxHeight = 700;

// Besides the constructors, PauseDownloadsButton::sync runs this on every queue change, so it has
// to stay repeatable on the same button.
void iconButton(QToolButton* button, const QString& icon, QRgb color) {
  button->setIcon(theme::icon(icon, theme::color(color), kIconSize));
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setStyleSheet(theme::iconButtonSheet(6));
  button->setCursor(Qt::PointingHandCursor);
}

}  // namespace

SubjectDownloadButton::SubjectDownloadButton(AppScope& scope, const QString& name, qint64 classId,
                                             qint64 subjectId, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("subjectDownload"));
  iconButton(this, QStringLiteral("download_for_offline_outlined"), theme::kNavy);
  setPlainToolTip(this, QStringLiteral("Download ") + name + QStringLiteral(" Content"));
  QPointer<AppScope> s = &scope;
  connect(this, &QToolButton::clicked, this, [this, s, classId, subjectId] {
    if (s) DownloadDialog::open(new BackgroundDownloadWidget(*s, classId, subjectId), this);
  });
}

LessonDownloadButton::LessonDownloadButton(AppScope& scope, std::shared_ptr<persisted::Lesson> lesson,
                                           QRgb color, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("lessonDownload"));
  iconButton(this, QStringLiteral("download_for_offline_outlined"), color);
  setToolTip(QStringLiteral("Download this lesson Content"));
  QPointer<AppScope> s = &scope;
  // The lambda holds a share of the lesson, so the lesson lives at least as long as this
  // connection, whatever the caller does with its own pointer.
  connect(this, &QToolButton::clicked, this, [this, s, lesson] {
    if (s) DownloadDialog::open(new LessonDownloadWidget(*s, lesson), this);
  });
}

PauseDownloadsButton::PauseDownloadsButton(AppScope& scope, QRgb color, QWidget* parent)
    : QToolButton(parent), _scope(&scope), _color(color) {
  setObjectName(QStringLiteral("pauseDownloads"));
  connect(this, &QToolButton::clicked, this, [this] {
    if (!_scope) return;
    // Read once: the first queue's notification already redraws the button.
    const bool resume = _paused;
    DownloadQueueProvider* queues[] = {&_scope->get<DownloadProvider>(),
                                       &_scope->get<LessonDownloadProvider>()};
    // Both queues get the same order, whatever state each is in. With one paused and one running
    // the button offers to resume, and the click calls resumeAll on both, so they end up in step.
    for (auto* q : queues) resume ? q->resumeAll() : q->pauseAll();
  });
  new QueueWatch(scope, this, [this] { sync(); });
  // Gives the button its first icon and tooltip without waiting for a queue to change.
  sync();
}

void PauseDownloadsButton::sync() {
  if (!_scope) return;
  // One paused queue is enough to show the resume icon; the click handler reads this flag to
  // choose its direction.
  _paused = _scope->get<DownloadProvider>().paused() || _scope->get<LessonDownloadProvider>().paused();
  iconButton(this, _paused ? QStringLiteral("play_circle_outline") : QStringLiteral("pause_circle_outline"),
             _color);
  setToolTip(_paused ? QStringLiteral("Resume downloads") : QStringLiteral("Pause downloads"));
}

DownloadAppBarButton::DownloadAppBarButton(AppScope& scope, QWidget* parent)
    : QAbstractButton(parent), _scope(&scope) {
  setObjectName(QStringLiteral("downloadAppBar"));
  setCursor(Qt::PointingHandCursor);
  const auto read = [this] {
    if (!_scope) return;
    // Percent to share, so 45 becomes 0.45; the paint code expects the share.
    _fraction = _scope->get<DownloadProvider>().progressInPercentage() / 100.0;
    update();
  };
  new QueueWatch(scope, this, read);
  read();
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!_scope) return;
    _scope->get<DownloadProvider>().onShowWidget();
    // This dialog passes a height limit; the subject and lesson buttons leave it out and get a
    // panel without one.
    DownloadDialog::open(new ProgressScreen(*_scope), this, kProgressMaxHeight);
  });
}

void DownloadAppBarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ring = theme::color(theme::withAlpha(theme::kWhite, 179));  // 70 %
  // The inset keeps the 2 px stroke, which reaches 1 px outside the circle, within the widget. At
  // the 40 x 40 size hint the box is 34 x 34, so side is 34 and the circle starts at 20 - 17 = 3.
  // In a box that isn't square the shorter side counts and the circle stays centred.
  const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
  const int side = static_cast<int>(std::min(box.width(), box.height()));
  const QRectF circle(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side);
  // The pen must be set before paintShare, which is given no colour or width of its own.
  painter.setPen(QPen(ring, 2, Qt::SolidLine, Qt::FlatCap));
  if (_fraction > 0) SpinningRing::paintShare(painter, circle, _fraction);
  // The icon is 12 px smaller than the ring: 22 px at the default size, drawn from 20 - 11 = 9.
  // Passing the pixel ratio keeps it sharp on scaled screens.
  const QPixmap icon = theme::iconPixmap(QStringLiteral("download"), theme::color(theme::kWhite), side - 12,
                                         devicePixelRatioF());
  painter.drawPixmap(
      QPointF(circle.center().x() - (side - 12) / 2.0, circle.center().y() - (side - 12) / 2.0), icon);
}

}  // namespace ovk
