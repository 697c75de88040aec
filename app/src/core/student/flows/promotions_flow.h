#pragma once

#include "core/errors/error_model.h"
#include "core/models/promotion.h"
#include "core/services/promotions_service.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ovk::student {

// The promotions dialog without widgets: the filters (education track,
// media type, category), the items for them and the one item opened. Only
// the answer for the filters chosen last is applied; choosing the value
// already chosen sends nothing.
class PromotionsFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PromotionsFlow)

 public:
  explicit PromotionsFlow(QObject* parent = nullptr);

  // Loads the categories and the items (at creation of the dialog).
  void start();

  // A code, or nothing for "All".
  void selectTrack(std::optional<QString> code);
  void selectMedia(std::optional<QString> code);
  void selectCategory(std::optional<PromotionCategory> category);
  void openPromotion(Promotion promotion);
  // Back to the grid as it was, without a request.
  void closeViewer();

  const std::optional<QString>& track() const { return _track; }
  const std::optional<QString>& media() const { return _media; }
  const std::optional<PromotionCategory>& category() const { return _category; }
  const std::vector<PromotionCategory>& categories() const { return _categories; }
  bool loading() const { return _loading; }
  const std::optional<ErrorModel>& error() const { return _error; }
  const std::vector<Promotion>& promotions() const { return _promotions; }
  const std::optional<Promotion>& open() const { return _open; }

 Q_SIGNALS:
  void changed();

 private:
  void fetch();

  PromotionsService _service;
  std::optional<QString> _track;
  std::optional<QString> _media;
  std::optional<PromotionCategory> _category;
  std::vector<PromotionCategory> _categories;
  bool _loading = false;
  std::optional<ErrorModel> _error;
  std::vector<Promotion> _promotions;
  std::optional<Promotion> _open;
  quint64 _fetches = 0;
};

// The message for a video or audio item that has no address to play.
inline const QString kNoSignedUrl = QStringLiteral("No signed URL was returned for this asset.");
// The item's address when it may be played: an http(s) URL; else nothing.
std::optional<QString> playableUrl(const Promotion& promotion);

}  // namespace ovk::student
