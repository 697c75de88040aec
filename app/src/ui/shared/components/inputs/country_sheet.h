#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;

namespace ovk {

struct PhoneCountry;

// The phone entry's country list: a navy sheet over the window's lower part
// with rounded top corners (radius 20), 70 % of the window's height at first;
// dragging its handle resizes it between 25 % and 85 %. Choosing a country
// calls `onChosen` and closes it; pressing outside closes it too.
class CountrySheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kInitialShare = 0.70;
  static constexpr double kMinShare = 0.25;
  static constexpr double kMaxShare = 0.85;

  // Opens the sheet in `anyWidget`'s window.
  static CountrySheet* open(QWidget* anyWidget, std::function<void(const PhoneCountry&)> onChosen);

  double share() const { return _share; }
  void setShare(double share);
  QListWidget* list() const { return _list; }
  QLineEdit* search() const { return _search; }
  // Chooses the country of `region` as a user would.
  bool choose(const QString& region);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CountrySheet(QWidget* window, std::function<void(const PhoneCountry&)> onChosen);
  void place();
  void filter(const QString& text);

  QWidget* _scrim;
  QWidget* _handle;
  QLineEdit* _search;
  QListWidget* _list;
  std::function<void(const PhoneCountry&)> _onChosen;
  double _share = kInitialShare;
  int _dragStartY = -1;
  double _dragStartShare = 0;
};

}  // namespace ovk
