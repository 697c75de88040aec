/*
 * Builds the address of one page of a list with a fixed page size; "lessons" and page 2 give
 * "lessons/?itemsPerPage=15&currentPage=2".
 */
#include "core/shared/helpers/url_helper.h"

namespace ovk {

QUrl UrlHelper::parse(const QString& url, int page) {
  QString text = url;
  if (!text.isEmpty() && !text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
  return QUrl(text % QStringLiteral("?itemsPerPage=") % QString::number(kItemsPerPage) %
              QStringLiteral("&currentPage=") % QString::number(page));
}

}  // namespace ovk
