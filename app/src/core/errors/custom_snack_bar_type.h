#pragma once

#include <QString>
#include <QtGlobal>

namespace ovk {

// The kind of a snack bar: its name, card colour (32-bit ARGB) and the name of
// its standard icon. Exactly three instances exist: danger, success and help.
struct CustomSnackBarType {
  QString name;
  quint32 color = 0;
  QString icon;

  static CustomSnackBarType danger() {
    return {QStringLiteral("danger"), 0xFF912020u, QStringLiteral("report")};
  }
  static CustomSnackBarType success() {
    return {QStringLiteral("success"), 0xFF116D5Au, QStringLiteral("check_circle")};
  }
  static CustomSnackBarType help() { return {QStringLiteral("help"), 0xFF223462u, QStringLiteral("help")}; }

  friend bool operator==(const CustomSnackBarType& a, const CustomSnackBarType& b) {
    return a.name == b.name;
  }
};

}  // namespace ovk
