/*
 * Keeps the chosen filters, the matching promotions and the one opened in the viewer, and reports
 * each change through changed(). start() asks for the categories and the first list side by side.
 * A select method that really changes a filter calls fetch(), which numbers its request so that
 * only the newest answer is stored. The free functions at the end check a promotion's link and
 * build the HTML page that plays it.
 */
#include "student/flows/promotions_flow.h"

#include <QPointer>
#include <QUrl>

namespace ovk::student {

PromotionsFlow::PromotionsFlow(QObject* parent) : QObject(parent) {}

void PromotionsFlow::start() {
  auto categories = _service.listCategories();
  // What the coroutine needs comes in as parameters, which live in its frame; captures would die
  // with the lambda at the end of this statement. The QPointer turns null if the flow is deleted
  // during the wait.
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
  // The previous promotions stay in place while loading; only a failed answer clears them.
  _loading = true;
  _error.reset();
  // If a filter changes while request 1 is out, the counter moves to 2, so answer 1 no longer
  // matches and returns without touching _loading, which now belongs to request 2.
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
  // Two categories count as the same when their ids match, and two empty ones match too, so
  // choosing "All" twice sends nothing.
  const auto id = [](const std::optional<PromotionCategory>& c) {
    return c ? std::optional<QString>(c->id) : std::nullopt;
  };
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

QString promotionPage(const QString& url, bool video) {
  const QString kind = video ? QStringLiteral("video") : QStringLiteral("audio");
  QString page = QStringLiteral(
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<style>\n"
      "html, body { margin: 0; height: 100%; }\n"
      "body.video { background: #000; display: flex; align-items: center; justify-content: center; }\n"
      "body.video video { width: 100%; height: 100%; background: #000; max-height: 100vh; }\n"
      "body.audio { background: #f5f5f7; display: flex; flex-direction: column; align-items: center; "
      "justify-content: center; gap: 32px; padding: 32px 24px; box-sizing: border-box; }\n"
      "body.audio audio { width: min(480px, 92%); flex-shrink: 0; }\n"
      "body.audio .album { width: 220px; height: 220px; border-radius: 50%; background: #1F3463; color: "
      "#fff; "
      "display: flex; align-items: center; justify-content: center; box-shadow: 0 10px 28px "
      "rgba(0,0,0,0.18); "
      "flex-shrink: 0; }\n"
      "</style>\n</head>\n");
  page += QStringLiteral("<body class=\"") + kind + QStringLiteral("\">\n");
  if (!video) {
    page += QStringLiteral(
        "<div class=\"album\" aria-hidden=\"true\"><svg viewBox=\"0 0 24 24\" width=\"120\" height=\"120\" "
        "fill=\"currentColor\"><path d=\"M12 3v10.55c-.59-.34-1.27-.55-2-.55-1.66 0-3 1.34-3 3s1.34 3 3 3 "
        "3-1.34 "
        "3-3V7h4V3h-5z\"/></svg></div>\n");
  }
  // The link sits in a quoted attribute, so a quote or ampersand in it has to be escaped.
  page += u'<' + kind + QStringLiteral(" controls autoplay preload=\"metadata\" src=\"") +
          url.toHtmlEscaped() + QStringLiteral("\"></") + kind + QStringLiteral(">\n</body>\n</html>\n");
  return page;
}

}  // namespace ovk::student
