/*
 * Checks typed phone numbers and brings them to E.164 through libphonenumber's shared instance.
 * mobileE164() strips the typed marks, settles whether a dialling code is present, then passes the
 * same text to isValidMobile() and toE164(), which each parse it again.
 */
#include "core/platform/phone/phone_numbers.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <set>

namespace ovk {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

PhoneNumberUtil& util() { return *PhoneNumberUtil::GetInstance(); }

QString englishName(const QString& region) {
  const QLocale::Territory territory = QLocale::codeToTerritory(region);
  // A code that Qt does not know serves as its own name, so no entry is left nameless.
  if (territory == QLocale::AnyTerritory) return region;
  return QLocale::territoryToString(territory);
}

// `region` only matters for text without a leading "+"; with one, the number's own dialling code
// counts.
std::optional<PhoneNumber> parse(const QString& region, const QString& national) {
  PhoneNumber number;
  if (util().Parse(national.trimmed().toStdString(), region.toStdString(), &number) !=
      PhoneNumberUtil::NO_PARSING_ERROR) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

const QList<PhoneCountry>& PhoneNumbers::countries() {
  // Built and sorted once, on the first call; later calls return the same list.
  static const QList<PhoneCountry> list = [] {
    std::set<std::string> regions;
    util().GetSupportedRegions(&regions);
    QList<PhoneCountry> out;
    for (const std::string& r : regions) {
      const QString region = QString::fromStdString(r);
      out.append({region, englishName(region), util().GetCountryCodeForRegion(r)});
    }
    std::sort(out.begin(), out.end(), [](const PhoneCountry& a, const PhoneCountry& b) {
      return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return out;
  }();
  return list;
}

std::optional<PhoneCountry> PhoneNumbers::country(const QString& region) {
  for (const PhoneCountry& c : countries()) {
    // The match is exact: "us" does not find "US".
    if (c.region == region) return c;
  }
  return std::nullopt;
}

QString PhoneNumbers::toE164(const QString& region, const QString& national) {
  if (auto number = parse(region, national)) {
    std::string out;
    util().Format(*number, PhoneNumberUtil::E164, &out);
    return QString::fromStdString(out);
  }
  // Nothing is stripped here: "1" for "DE" cannot be parsed and gives "+491".
  QString digits;
  for (QChar c : national) {
    if (c.isDigit()) digits += c;
  }
  return QLatin1Char('+') % QString::number(util().GetCountryCodeForRegion(region.toStdString())) % digits;
}

bool PhoneNumbers::isValidMobile(const QString& region, const QString& national) {
  const auto number = parse(region, national);
  // A valid number of another region is refused, even when both regions share a dialling code.
  if (!number || !util().IsValidNumberForRegion(*number, region.toStdString())) return false;
  const auto type = util().GetNumberType(*number);
  return type == PhoneNumberUtil::MOBILE || type == PhoneNumberUtil::FIXED_LINE_OR_MOBILE;
}

std::optional<QString> PhoneNumbers::mobileE164(const QString& region, const QString& typed) {
  // Only the marks people put between digits; anything else is no number.
  QString compact;
  for (const QChar c : typed.trimmed()) {
    // isDigit() also accepts digits of other scripts; these end in the nullopt branch below.
    if (c.isDigit() && c.unicode() < 128) {
      compact += c;
    } else if (c == u'+' && compact.isEmpty()) {
      compact += c;
    } else if (c != u' ' && c != u'-' && c != u'(' && c != u')' && c != u'.') {
      return std::nullopt;
    }
  }
  // The validity check protects national numbers that merely begin with the same digits: for "IT"
  // (39), "3912345678" is already a valid mobile number and gives "+393912345678".
  const QString dialCode = QString::number(util().GetCountryCodeForRegion(region.toStdString()));
  // The dialling code typed without its "+": libphonenumber would read it as
  // part of a national number.
  if (!compact.startsWith(u'+') && compact.startsWith(dialCode) && !isValidMobile(region, compact))
    compact.prepend(u'+');
  // Empty input ends here. Past this line the text is known to parse, so toE164() does not use its
  // digit fallback.
  if (!isValidMobile(region, compact)) return std::nullopt;
  return toE164(region, compact);
}

}  // namespace ovk
