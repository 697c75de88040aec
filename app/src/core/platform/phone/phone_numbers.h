#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ovk {

// One entry of the phone entry's country list.
struct PhoneCountry {
  QString region;    // ISO 3166 code, e.g. "US"
  QString name;      // English name, e.g. "United States"
  int dialCode = 0;  // e.g. 1
};

// Phone numbers through libphonenumber.
class PhoneNumbers {
 public:
  // Every region libphonenumber knows, sorted by name.
  static const QList<PhoneCountry>& countries();
  static std::optional<PhoneCountry> country(const QString& region);
  // The number in E.164 ("+", dialling code, national number): a national
  // number typed with its trunk prefix (a leading 0) loses it. Without a
  // parsable number: "+", the dialling code and the typed digits.
  static QString toE164(const QString& region, const QString& national);
  // Whether `national` is a valid mobile number of `region` (numbers that may
  // be mobile or fixed, as in the US, count).
  static bool isValidMobile(const QString& region, const QString& national);
  // A mobile number of `region` as people type it (national with or without
  // its trunk 0, or international with or without the "+"; blanks, dashes
  // and brackets between digits) in E.164; nothing when it is not one.
  static std::optional<QString> mobileE164(const QString& region, const QString& typed);
};

}  // namespace ovk
