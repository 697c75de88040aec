/*
 * Holds the subscription shown for one profile and drives two requests, the list load and the
 * receipt download. Each starts a detached coroutine that holds the flow through a QPointer and
 * does nothing more if the flow has gone. List answers are matched against a load counter, whereas
 * downloads are kept to one at a time by a flag. The format functions at the end make the texts
 * for dates, amounts and titles.
 */
#include "core/student/flows/subscription_panel_flow.h"

#include "core/platform/files/desktop_files.h"
#include "core/platform/scope/app_env.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace ovk::student {

SubscriptionPanelFlow::SubscriptionPanelFlow(QObject* parent) : QObject(parent) {}

void SubscriptionPanelFlow::setProfile(std::optional<QString> profileId) {
  // The flag tells "never set" from "set to none", so a first call with none still gets through
  // and emits changed().
  if (_profileSet && profileId == _profileId) return;
  _profileSet = true;
  _profileId = profileId;
  // A load for the earlier profile may still be running; its answer is dropped.
  ++_loads;
  // Reset here because the dropped answer returns before it would clear the flag.
  _loading = false;
  if (profileId) {
    load(*profileId);
  } else {
    Q_EMIT changed();
  }
}

void SubscriptionPanelFlow::load(QString profileId) {
  _loading = true;
  Q_EMIT changed();
  auto task = _api.listSubscriptions(std::move(profileId));
  // The lambda captures nothing and takes its state as parameters: those are copied into the
  // coroutine frame, while captures would end with the temporary lambda at the first wait.
  [](QPointer<SubscriptionPanelFlow> self, quint64 load, decltype(task) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    // If profile A starts load 1 and profile B then starts load 2, A's answer carries 1, differs
    // from 2 and is dropped.
    if (!self || self->_loads != load) co_return;
    self->_loading = false;
    if (result.succeeded()) {
      if (auto chosen = choose(result.value())) self->_shown = std::move(chosen);
    }
    Q_EMIT self->changed();
  }(this, _loads, std::move(task));
}

void SubscriptionPanelFlow::downloadReceipt() {
  if (_downloading || !_shown || _shown->id.isEmpty()) return;
  _downloading = true;
  Q_EMIT changed();
  auto task = _api.downloadReceipt(_shown->id, receiptName(*_shown));
  [](QPointer<SubscriptionPanelFlow> self, decltype(task) pending) -> QCoro::Task<void> {
    const QString answer = co_await std::move(pending);
    // No load number is compared, so the receipt is reported even if the profile has changed
    // meanwhile.
    if (!self) co_return;
    self->finishReceipt(answer);
  }(this, std::move(task));
}

void SubscriptionPanelFlow::finishReceipt(const QString& answer) {
  // Cleared before the signals, so a slot that reacts to them can start another download.
  _downloading = false;
  Q_EMIT changed();
  if (isSavedFile(answer)) {
    // The receipt is saved either way; the desktop opens only allowed documents.
    AppEnv::get<DesktopFiles>().openWithAssociatedApp(answer);
    Q_EMIT receiptDone(true, QString());
    return;
  }
  // An answer that is not a saved file is passed on as the message; only an empty one gets the
  // fixed text.
  Q_EMIT receiptDone(false, answer.isEmpty() ? QStringLiteral("Receipt download failed.") : answer);
}

std::optional<SubscriptionListEntry> SubscriptionPanelFlow::choose(
    const std::vector<SubscriptionListEntry>& entries) {
  if (entries.empty()) return std::nullopt;
  for (const auto& entry : entries) {
    if (entry.status == QStringLiteral("active")) return entry;
  }
  return entries.front();
}

QString SubscriptionPanelFlow::receiptName(const SubscriptionListEntry& entry) {
  return QStringLiteral("OVK-receipt-") + (entry.slug.isEmpty() ? entry.id : entry.slug) +
         QStringLiteral(".pdf");
}

bool SubscriptionPanelFlow::isSavedFile(const QString& answer) {
  const QFileInfo info(answer);
  // QFileInfo resolves a relative name against the working directory, so without the isAbsolute()
  // test a message that happens to match a file name there would count as saved.
  return !answer.isEmpty() && info.isAbsolute() && info.exists() && info.isFile();
}

namespace format {

namespace {
const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}
}  // namespace

QString shortDate(const std::optional<json::DateTime>& date) {
  if (!date) return QStringLiteral("—");
  // The day is taken after the move to local time: 22:30 UTC on Jan 5 reads as Jan 6 at UTC+3.
  return english().toString(json::toQDateTime(*date).toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString longDateTime(const std::optional<json::DateTime>& date) {
  if (!date) return QStringLiteral("—");
  return english().toString(json::toQDateTime(*date).toLocalTime(),
                            QStringLiteral("MMMM d, yyyy 'at' h:mm:ss AP"));
}

QString amount(const QString& currency, double value) {
  // QString::number ignores the locale, so there is a decimal point and no thousands separator.
  return currency + u' ' + QString::number(value, 'f', 2);
}

QString titleCase(const QString& text) {
  if (text.isEmpty()) return text;
  return text.left(1).toUpper() + text.mid(1).toLower();
}

}  // namespace format

}  // namespace ovk::student
