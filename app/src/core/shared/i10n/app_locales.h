#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ovk {

// The app's fixed English wording that comes as a list rather than a single
// label (the headers of the people and billing tables, the sign-up account
// types), and the low-disk message built from a drive and a size. Each
// getter builds its result anew on every call.
struct AppLocales {
  static QStringList billingHeaders();
  static QStringList studentsTH();
  static QStringList studentsHeaders();
  static QStringList teachersTH();
  static QStringList teachersHeaders();
  // Three maps with the one key "name": School, Group, Individual.
  static QList<QVariantMap> userAccountTypes();
  static QString labelLowDiskSpaceMessage(const QString& drive, qint64 bytes);
};

}  // namespace ovk
