#pragma once

#include "models/promotion.h"

#include <QDialog>

#include <functional>

class QVBoxLayout;

namespace ovk::student {

class PromotionsFlow;

// Where a video or audio promotion plays: the generated page in a web view
// that cannot reach the local scheme. The application links no web view, so
// without a maker the viewer says the item cannot be played here; the tests
// install one over the real web view.
class PromotionPlayer : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Loads `html`; ends with `ready` or `failed`.
  virtual void start(const QString& html, bool video) = 0;

 Q_SIGNALS:
  void ready();
  void failed(QString message);
};

using PromotionPlayerMaker = std::function<PromotionPlayer*(QWidget* parent)>;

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

  // The player the viewers make; none shows the "cannot be played" text.
  static void setPlayerMaker(PromotionPlayerMaker maker);
  static const QString kCannotPlay;

  PromotionsFlow* flow() const { return _flow; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QWidget* header();
  QWidget* sidebar();
  QWidget* grid();
  QWidget* viewer(const Promotion& promotion);

  PromotionsFlow* _flow;
  QWidget* _card;
  QVBoxLayout* _cardLayout;
  QWidget* _shown = nullptr;
};

}  // namespace ovk::student
