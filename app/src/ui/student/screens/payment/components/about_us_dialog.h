#pragma once

#include "core/models/promotion.h"
#include "ui/shared/components/replaced_views.h"

#include <QDialog>

class QStackedLayout;
class QVBoxLayout;

namespace ovk::student {

class PromotionsFlow;

// The "About Us" dialog of the programme picker: the promotions filtered by
// track, media type and category in a three-column grid, and a viewer for
// one item (text as plain text; video and audio in the player).
class AboutUsDialog final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AboutUsDialog)

 public:
  static constexpr int kMaxWidth = 1100;
  static constexpr int kMaxHeight = 760;
  static constexpr int kInset = 36;
  static constexpr int kScrimAlpha = 138;  // 54 % black

  explicit AboutUsDialog(QWidget* parent = nullptr);

  // Shown in place of a video or audio item when no web view can be made.
  static const QString kCannotPlay;

  PromotionsFlow* flow() const { return _flow; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitCard();  // the card at most 1100 by 760, inside the inset
  void rebuild();
  QWidget* header();
  QWidget* sidebar();
  QWidget* grid();
  QWidget* promotionTile(const Promotion& promotion, QWidget* parent);
  QWidget* viewer(const Promotion& promotion);
  static QWidget* promotionText(const Promotion& promotion, QWidget* area);
  void startPlayer(const Promotion& promotion, QWidget* area, QStackedLayout* stack);

  PromotionsFlow* _flow;
  QWidget* _card;
  QVBoxLayout* _cardLayout;
  QWidget* _shown = nullptr;
  ReplacedViews _replaced;
};

}  // namespace ovk::student
