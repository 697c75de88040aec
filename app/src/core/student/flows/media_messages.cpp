/*
 * Checks what a player page posts, turns it into a typed progress report, and offers two text
 * helpers for media. A message goes through messageObject, which reduces a map or a JSON text to
 * one map, and then through readMediaMessage, which reads type, position, duration and unit in
 * that order and gives up at the first one it cannot use. No state is kept between calls.
 */
#include "core/student/flows/media_messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

namespace ovk::student {
namespace {

// A unit is a word such as "seconds"; anything longer is no unit.
constexpr qsizetype kMaxUnitLength = 16;

bool isText(const QVariant& value) { return value.metaType().id() == QMetaType::QString; }

bool isNull(const QVariant& value) { return !value.isValid() || value.metaType().id() == QMetaType::Nullptr; }

// The value as a real when it is a number (never a bool or a text).
std::optional<double> numberOf(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toDouble();
    default:
      return std::nullopt;
  }
}

std::optional<QVariantMap> messageObject(const QVariant& message) {
  if (message.metaType().id() == QMetaType::QVariantMap) return message.toMap();
  if (!isText(message)) return std::nullopt;
  const QString text = message.toString();
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object().toVariantMap();
}

}  // namespace

std::optional<QString> mediaSignature(const std::optional<LessonMedia>& media) {
  if (!media) return std::nullopt;
  return media->id + QLatin1Char('|') + media->signedUrl.value_or(QString());
}

std::optional<MediaProgress> readMediaMessage(const QVariant& message, const QString& mediaId) {
  const auto object = messageObject(message);
  if (!object) return std::nullopt;

  const QVariant type = object->value(QStringLiteral("type"));
  if (!isText(type)) return std::nullopt;
  MediaProgress report{mediaId, type.toString(), 0, std::nullopt, QStringLiteral("seconds")};
  if (report.type != QLatin1String("progress") && report.type != QLatin1String("completed"))
    return std::nullopt;

  const auto position = numberOf(object->value(QStringLiteral("position")));
  if (!position || !std::isfinite(*position) || *position < 0) return std::nullopt;
  report.position = *position;

  const QVariant durationEntry = object->value(QStringLiteral("duration"));
  if (!isNull(durationEntry)) {
    // A duration of the wrong kind refuses the whole report, while a number that is 0, negative or
    // infinite only leaves the duration absent: position 12 with duration 0 still gives a report
    // at 12.
    const auto duration = numberOf(durationEntry);
    if (!duration) return std::nullopt;
    if (std::isfinite(*duration) && *duration > 0) report.duration = *duration;
  }

  const QVariant unit = object->value(QStringLiteral("unit"));
  if (!isNull(unit)) {
    if (!isText(unit)) return std::nullopt;
    report.unit = unit.toString();
    if (report.unit.isEmpty() || report.unit.size() > kMaxUnitLength) return std::nullopt;
  }
  return report;
}

QString withoutAddressQueries(QString text) {
  // The first group ends before the first "?" or "#", and the rest of the match runs up to white
  // space, a quote or an angle bracket. An address ending in /v.mp4?k=1#t=5 therefore keeps
  // /v.mp4, and the words after it stay.
  static const QRegularExpression query(
      QStringLiteral(R"((\b(?:https?|ovk-local)://[^\s?#"'<>]*)[?#][^\s"'<>]*)"),
      QRegularExpression::CaseInsensitiveOption);
  return text.replace(query, QStringLiteral("\\1"));
}

}  // namespace ovk::student
