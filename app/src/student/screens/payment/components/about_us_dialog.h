#pragma once

#include "models/promotion.h"

#include <QDialog>
#include <QPointer>

#include <vector>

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
  ~AboutUsDialog() override;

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

  PromotionsFlow* _flow;
  QWidget* _card;
  QVBoxLayout* _cardLayout;
  QWidget* _shown = nullptr;
  // Views replaced but not yet deleted: out of the dialog's tree, so a search
  // of it finds only what shows, and deleted with it at the latest, since
  // their grids still lay out on later turns and reach back into it.
  std::vector<QPointer<QWidget>> _replaced;
};

}  // namespace ovk::student
