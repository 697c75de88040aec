#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ovk {

// The fixed English texts that are lists rather than single labels. Each
// getter builds a new list on every call.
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
