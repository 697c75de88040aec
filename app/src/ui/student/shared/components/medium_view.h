#pragma once

#include "core/student/flows/medium_page.h"
#include "ui/platform/webview/web_surface.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace ovk::student {

// The one web view that shows lesson media pages (medium_page.h). The view
// is made on first use and lives as long as this widget; its virtual hosts
// are mapped as a page needs them, again when a page's folder differs.
class MediumView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(MediumView)

 public:
  explicit MediumView(QColor background, QWidget* parent = nullptr);
  ~MediumView() override;

  // Makes and starts the web view when there is none; false when the engine
  // cannot be loaded or started (asked again on the next call).
  [[nodiscard]] bool ensureSurface();
  WebSurface* surface() const { return _surface; }

  // Maps the hosts `page` needs: an error text when one cannot be served.
  [[nodiscard]] std::optional<QString> serve(const MediumPage& page);
  // Loads `page` (after `serve`); true once it has loaded.
  QCoro::Task<bool> load(const MediumPage& page);
  // An empty page, so a medium shown before stops playing unseen.
  void showBlank();

 Q_SIGNALS:
  void webMessageReceived(const QVariant& message);

 private:
  QColor _background;
  QPointer<WebSurface> _surface;
  QString _mediaFolder;   // the folder the local media host serves
  QString _viewerFolder;  // the folder the PDF viewer's host serves
};

}  // namespace ovk::student
