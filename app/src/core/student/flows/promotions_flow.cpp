/*
 * Holds the filters, the resulting items and the opened item of the promotions dialog. A changed
 * filter is stored and then fetch() asks for the items with all three filters together; the
 * categories are loaded once, separately, by start(). Opening and closing an item only touches
 * _open, so the list behind it stays.
 */
#include "core/student/flows/promotions_flow.h"

#include <QPointer>
#include <QUrl>

namespace ovk::student {

PromotionsFlow::PromotionsFlow(QObject* parent) : QObject(parent) {}

void PromotionsFlow::start() {
  auto categories = _service.listCategories();
  [](QPointer<PromotionsFlow> self, decltype(categories) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    // A failure leaves the sidebar with "All" only.
    if (!self || !result.succeeded()) co_return;
    self->_categories = result.value();
    Q_EMIT self->changed();
  }(this, std::move(categories));
  fetch();
}

void PromotionsFlow::fetch() {
  _loading = true;
  _error.reset();
  // Numbers the request so that only the newest answer counts. If fetch 4 is pending when another
  // filter starts fetch 5, answer 4 finds _fetches at 5 and is dropped, and loading stays on until
  // answer 5.
  const quint64 fetch = ++_fetches;
  Q_EMIT changed();
  auto task = _service.list(_track, _media,
                            _category ? std::optional<QString>(_category->code) : std::optional<QString>());
  [](QPointer<PromotionsFlow> self, quint64 fetch, decltype(task) pending) -> QCoro::Task<void> {
    auto result = co_await std::move(pending);
    // An answer for filters no longer chosen is dropped.
    if (!self || self->_fetches != fetch) co_return;
    self->_loading = false;
    if (result.succeeded()) {
      self->_promotions = std::move(result).value();
    } else {
      // The items on hand may belong to earlier filters, so they are not left beside the error.
      self->_promotions.clear();
      self->_error = result.error();
    }
    Q_EMIT self->changed();
  }(this, fetch, std::move(task));
}

void PromotionsFlow::selectTrack(std::optional<QString> code) {
  if (code == _track) return;
  _track = std::move(code);
  fetch();
}

void PromotionsFlow::selectMedia(std::optional<QString> code) {
  if (code == _media) return;
  _media = std::move(code);
  fetch();
}

void PromotionsFlow::selectCategory(std::optional<PromotionCategory> category) {
  const auto id = [](const std::optional<PromotionCategory>& c) {
    return c ? std::optional<QString>(c->id) : std::nullopt;
  };
  // Categories are compared by id, and two absent ones are equal, so choosing "All" twice sends
  // nothing.
  if (id(category) == id(_category)) return;
  _category = std::move(category);
  fetch();
}

void PromotionsFlow::openPromotion(Promotion promotion) {
  _open = std::move(promotion);
  Q_EMIT changed();
}

void PromotionsFlow::closeViewer() {
  _open.reset();
  Q_EMIT changed();
}

std::optional<QString> playableUrl(const Promotion& promotion) {
  if (!promotion.signedUrl || promotion.signedUrl->isEmpty()) return std::nullopt;
  const QUrl url(*promotion.signedUrl, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
    return std::nullopt;
  return promotion.signedUrl;
}

}  // namespace ovk::student
