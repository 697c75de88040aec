/*
 * Lays out white text, a spinner and a progress bar inside widget constructors. The values come in
 * as constructor arguments and are drawn once, with no way to update them afterwards, so new
 * figures need a new widget. The title and percentage rules are plain functions of their
 * arguments, and the constructor of the progress view uses both.
 */
#include "ui/student/shared/components/downloads/download_progress_views.h"

#include "core/shared/helpers/number_extension.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace ovk {

namespace {

QLabel* whiteLabel(const QString& text, const theme::TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(style));
  label->setStyleSheet(theme::textSheet(theme::kWhite));
  return label;
}

}  // namespace

DownloadWaitingWidget::DownloadWaitingWidget(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  auto* spinner = SpinningRing::onTrack(theme::kWhite, 48, this);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addWidget(whiteLabel(QStringLiteral("Please wait"), theme::text::kBody, this), 0, Qt::AlignHCenter);
}

TextUpdates::TextUpdates(const QString& text, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* label = whiteLabel(text, theme::text::kDialogTitle, this);
  label->setObjectName(QStringLiteral("text"));
  label->setWordWrap(true);
  column->addWidget(label);
}

// The cast to double comes before the division, since whole-number division would drop the
// fraction. 1 of 3 bytes gives 33, and 1 of 200 gives 0.5, which rounds up to 1. Rounding also
// means that 997 of 1000 already reads 100.
int DownloadProgress::percentage(qint64 downloadedSize, qint64 totalSize) {
  if (downloadedSize <= 0 || totalSize <= 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(downloadedSize) / totalSize * 100));
}

// A failure counts only once the queue is done: with isDone false the title stays "Downloading
// Media..." even when hasFailed is true.
QString DownloadProgress::title(bool isDone, bool hasFailed) {
  if (!isDone) return QStringLiteral("Downloading Media...");
  return hasFailed ? QStringLiteral("Error while downloading media.")
                   : QStringLiteral("All media downloaded successfully");
}

DownloadProgress::DownloadProgress(qint64 totalSize, qint64 downloadedSize, bool isDone, bool hasFailed,
                                   QWidget* parent)
    : QWidget(parent) {
  const int percent = percentage(downloadedSize, totalSize);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* heading = whiteLabel(title(isDone, hasFailed), theme::text::kDialogTitle, this);
  heading->setObjectName(QStringLiteral("title"));
  column->addWidget(heading);
  // The bar is fed the rounded percentage and not the raw sizes, so it agrees with the text below:
  // 1 of 3 draws 0.33 beside "33%".
  column->addWidget(new ProgressBar(theme::color(theme::kTrackGrey), theme::color(theme::kDarkRed),
                                    percent / 100.0, 8, this));
  auto* row = new QHBoxLayout();
  auto* sizes = whiteLabel(
      FileFormatter::shortSize(downloadedSize) + QStringLiteral(" / ") + FileFormatter::shortSize(totalSize),
      theme::text::kLead, this);
  sizes->setObjectName(QStringLiteral("sizes"));
  auto* percentText = whiteLabel(QString::number(percent) + QStringLiteral("%"), theme::text::kLead, this);
  percentText->setObjectName(QStringLiteral("percent"));
  row->addWidget(sizes);
  row->addStretch(1);
  row->addWidget(percentText);
  column->addLayout(row);
}

}  // namespace ovk
