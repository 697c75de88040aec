/*
 * Runs the body of the whole-class download dialog from a single flow object. Each change signal
 * of the flow leads to sync(), which reads the state afresh and sets heading, ring and buttons
 * from it. The first show starts the flow and "Retry" runs it again, while its two callbacks
 * report errors and success as snack bars on the window under the dialog. The widget doesn't close
 * anything itself: it emits closeRequested, and whoever holds the dialog must act on it.
 */
#include "ui/student/screens/downloads/class_content_download.h"

#include "core/platform/scope/app_scope.h"
#include "core/providers/class_provider.h"
#include "core/student/flows/content_download_flow.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ovk {

namespace {

constexpr int kRingSize = 170;
constexpr int kStroke = 10;

}  // namespace

// The circular indicator with its centre text.
class ContentRing final : public QWidget {
 public:
  explicit ContentRing(QWidget* parent) : QWidget(parent) { setFixedSize(kRingSize, kRingSize); }
  void set(double value, const QString& text, QRgb color, int size, bool bold) {
    _value = value;
    _text = text;
    _color = color;
    _font = theme::textFont(size, bold ? QFont::Bold : QFont::Normal);
    update();
  }
  const QString& text() const { return _text; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen paints half its width on each side of its line, so the circle is drawn 5 pixels inside
    // the edges: 170 becomes 160 across and the stroke of 10 isn't clipped.
    const QRectF r = QRectF(rect()).adjusted(kStroke / 2.0, kStroke / 2.0, -kStroke / 2.0, -kStroke / 2.0);
    // The grey track is painted first so that the red share covers it, and the text comes last, on
    // top of both.
    p.setPen(QPen(theme::color(theme::kTrackGrey), kStroke));
    p.drawEllipse(r);
    p.setPen(QPen(theme::color(theme::kDarkRed), kStroke));
    SpinningRing::paintShare(p, r, _value);
    p.setPen(theme::color(_color));
    p.setFont(_font);
    p.drawText(rect(), Qt::AlignCenter, _text);
  }

 private:
  double _value = 0;
  QString _text;
  QRgb _color = theme::kWhite;
  QFont _font;
};

ClassContentDownload::ClassContentDownload(AppScope& scope, qint64 classId, QWidget* parent)
    : QWidget(parent),
      _flow(new student::ClassContentDownloadFlow(scope.get<ClassProvider>(), classId, this)) {
  setObjectName(QStringLiteral("classContentDownload"));
  // 325 - 48 = 277 pixels, of which the ring takes 170 and the buttons 50, so 57 remain for the
  // heading and the spacing.
  setFixedHeight(kHeight - 48);  // inside the dialog's margins
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _heading = new QLabel(this);
  _heading->setObjectName(QStringLiteral("heading"));
  _heading->setAlignment(Qt::AlignCenter);
  _ring = new ContentRing(this);
  _retry = new ActionButton(QStringLiteral("Retry"), theme::kGreen, theme::kWhite, 50, 20, this);
  _retry->setObjectName(QStringLiteral("retry"));
  _close = new OutlinedActionButton(QStringLiteral("Close"), theme::kWhite, 2, theme::kWhite, 50, 20, this);
  _close->setObjectName(QStringLiteral("close"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(_retry, 1);
  buttons->addWidget(_close, 1);
  column->addWidget(_heading);
  column->addWidget(_ring, 0, Qt::AlignHCenter);
  column->addLayout(buttons);
  connect(_retry, &BusyButton::triggered, this, [this] {
    if (_flow->downloading()) return;
    // The pointer is a parameter, not a capture: a coroutine keeps its parameters, but captures
    // would die with this temporary lambda at the first suspension.
    [](QPointer<student::ClassContentDownloadFlow> f) -> QCoro::Task<void> {
      if (f) co_await f->retry();
    }(_flow);
  });
  connect(_close, &BusyButton::triggered, this, &ClassContentDownload::closeRequested);
  _flow->onError = [this](const ErrorModel& model) {
    SnackBar::hideCurrent(host());
    SnackBar::showError(host(), model, std::chrono::seconds(20));
  };
  _flow->onSucceeded = [this] {
    // Looked up before the signal, because a slot may close the dialog and this widget with it;
    // from there on only the local pointer is used.
    QWidget* under = host();
    Q_EMIT closeRequested();
    SnackBar::hideCurrent(under);
    SnackBar::show(under, QStringLiteral("Success."),
                   QStringLiteral("All files have been successfully downloaded."),
                   CustomSnackBarType::success(), std::chrono::seconds(10));
  };
  connect(_flow, &Notifier::changed, this, &ClassContentDownload::sync);
  // No change signal has come yet, so the first state is drawn by hand.
  sync();
}

ClassContentDownload::~ClassContentDownload() = default;

QWidget* ClassContentDownload::host() {
  QWidget* dialog = window();
  // A dialog without a parent shows the snack bars itself.
  return dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
}

void ClassContentDownload::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again whenever the dialog is hidden and reshown; the flag keeps that from
  // starting a second download.
  if (_started) return;
  _started = true;
  QTimer::singleShot(0, this, [this] {
    [](QPointer<student::ClassContentDownloadFlow> f) -> QCoro::Task<void> {
      if (f) co_await f->start();
    }(_flow);
  });
}

void ClassContentDownload::sync() {
  const auto& f = *_flow;
  // Failures stay out of sight while files are still coming. With 3 failures the heading turns to
  // "3 files failed to download" only when the run ends, and a retry brings the percentage back.
  const bool plain = f.downloading() || f.failures() == 0;
  _heading->setText(plain ? QStringLiteral("Content download")
                          : QString::number(f.failures()) + QStringLiteral(" files failed to download"));
  _heading->setFont(theme::textFont(18, QFont::Medium));
  _heading->setStyleSheet(theme::textSheet(plain ? theme::kWhite : theme::kRed));
  if (plain)
    _ring->set(f.percent() / 100, QString::number(std::lround(f.percent())) + QStringLiteral("%"),
               theme::kWhite, 38, true);
  else
    _ring->set(f.percent() / 100, QString::number(f.failures()) + QStringLiteral(" Failed"), theme::kRed, 20,
               false);
  // A failed content update offers both buttons even when no single file has failed.
  const bool offer = (!f.downloading() && f.failures() > 0) || f.updateFailed();
  // Nothing to download has no other way out than "Close".
  _retry->setVisible(offer);
  _close->setVisible(offer || f.nothingToDownload());
}

}  // namespace ovk
