#pragma once

#include <QString>
#include <QUrl>

namespace ovk {

struct UrlHelper {
  static constexpr int kItemsPerPage = 15;
  // `url` + "/" (unless empty or already ending in "/") +
  // "?itemsPerPage=15&currentPage=<page>".
  static QUrl parse(const QString& url, int page);
};

}  // namespace ovk
