/*
 * Supplies fixed English table headings and account types, and composes the low-disk message. The
 * order of each list is the order of its columns, so an entry added or moved here has to be
 * matched by whatever fills the rows.
 */
#include "core/shared/i10n/app_locales.h"

#include "core/shared/helpers/number_extension.h"

namespace ovk {

QStringList AppLocales::billingHeaders() {
  return {QStringLiteral("Code"), QStringLiteral("Item Name"), QStringLiteral("Amount"),
          QStringLiteral("Date Created")};
}

// Unlike studentsHeaders, this set starts with a "#" column and has a password in place of the
// status. The last entry is a heading without text, and it still counts as a column.
QStringList AppLocales::studentsTH() {
  return {QStringLiteral("#"),        QStringLiteral("First Name"), QStringLiteral("Last Name"),
          QStringLiteral("Adm. No."), QStringLiteral("password"),   QString()};
}

QStringList AppLocales::studentsHeaders() {
  return {QStringLiteral("First Name"), QStringLiteral("Last Name"), QStringLiteral("Adm. no."),
          QStringLiteral("Status"), QString()};
}

// Seven columns against the six of teachersHeaders: "#" is added in front, and "Password" stands
// where the other has "Status".
QStringList AppLocales::teachersTH() {
  return {QStringLiteral("#"),
          QStringLiteral("First Name"),
          QStringLiteral("Last Name"),
          QStringLiteral("Phone Number"),
          QStringLiteral("Email Address"),
          QStringLiteral("Password"),
          QString()};
}

QStringList AppLocales::teachersHeaders() {
  return {QStringLiteral("First Name"),    QStringLiteral("Last Name"), QStringLiteral("Phone Number"),
          QStringLiteral("Email Address"), QStringLiteral("Status"),    QString()};
}

QList<QVariantMap> AppLocales::userAccountTypes() {
  return {QVariantMap{{QStringLiteral("name"), QStringLiteral("School")}},
          QVariantMap{{QStringLiteral("name"), QStringLiteral("Group")}},
          QVariantMap{{QStringLiteral("name"), QStringLiteral("Individual")}}};
}

// The size goes through shortSize, so drive "C:" and 1536 bytes end in "disk(C:). Free up 1.50 KB
// to proceed."
QString AppLocales::labelLowDiskSpaceMessage(const QString& drive, qint64 bytes) {
  return QStringLiteral("There is not enough space available on the disk(") % drive %
         QStringLiteral("). Free up ") % FileFormatter::shortSize(bytes) % QStringLiteral(" to proceed.");
}

}  // namespace ovk
