#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// A promotional media item (video, audio clip or text) of the programmes.
struct Promotion {
  QString id;
  QString title;
  QString mediaType;                 // "VIDEO", "AUDIO" or "TEXT"
  std::optional<QString> signedUrl;  // fetched without a token
  std::optional<QString> body;

  static Promotion fromJson(const json::Json& json);

  bool isVideo() const { return mediaType == QStringLiteral("VIDEO"); }
  bool isAudio() const { return mediaType == QStringLiteral("AUDIO"); }
  bool isText() const { return mediaType == QStringLiteral("TEXT"); }
};

struct PromotionCategory {
  QString id;
  QString code;
  QString name;

  static PromotionCategory fromJson(const json::Json& json);
};

}  // namespace ovk
