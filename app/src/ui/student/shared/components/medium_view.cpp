/*
 * Keeps one web view for media pages and drives it in a fixed order: serve makes sure the view
 * runs and maps the folders a page needs, then load shows the page. Both mapped folders are
 * remembered between pages, so a host is mapped again only when its folder changes.
 */
#include "ui/student/shared/components/medium_view.h"

#include "core/constants/settings.h"
#include "ui/platform/webview/web_surface.h"

#include <QVBoxLayout>

namespace ovk::student {

MediumView::MediumView(QColor background, QWidget* parent) : QWidget(parent), _background(background) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

MediumView::~MediumView() {
  // Loads waiting on the web view end (false) once this has returned, when
  // their screens are gone.
  if (_surface) {
    // Disconnected first, so no message sent during disposal reaches this half-destroyed widget.
    disconnect(_surface, nullptr, this, nullptr);
    _surface->dispose();
    delete _surface;
  }
}

bool MediumView::ensureSurface() {
  if (_surface && _surface->isInitialized()) return true;
  if (!_surface) {
    _surface = WebSurface::create(WebSurface::Kind::Local, this);
    if (!_surface) return false;
    layout()->addWidget(_surface);
    connect(_surface, &WebSurface::webMessageReceived, this, &MediumView::webMessageReceived);
  }
  // A surface that fails to start is kept, and the next call tries to initialize the same one
  // again.
  _surface->initialize();
  if (!_surface->isInitialized()) return false;
  _surface->setBackgroundColor(_background);
  return true;
}

std::optional<QString> MediumView::serve(const MediumPage& page) {
  if (!ensureSurface()) return medium_text::kNoWebView;
  if (!page.mediaFolder.isEmpty() && page.mediaFolder != _mediaFolder) {
    if (!_surface->mapVirtualHost(settings().localMediaHost, page.mediaFolder))
      return medium_text::kFileNotServed;
    // Stored only after the mapping succeeded, so a refused folder is tried again next time.
    _mediaFolder = page.mediaFolder;
  }
  if (!page.viewerFolder.isEmpty() && page.viewerFolder != _viewerFolder) {
    if (!_surface->mapVirtualHost(settings().pdfViewerHost, page.viewerFolder))
      return medium_text::kViewerNotServed;
    _viewerFolder = page.viewerFolder;
  }
  return std::nullopt;
}

QCoro::Task<bool> MediumView::load(const MediumPage& page) {
  // Needs the surface that a successful serve leaves behind; inline HTML wins over the address.
  return page.html.isEmpty() ? _surface->loadUrl(page.address) : _surface->loadHtml(page.html);
}

void MediumView::showBlank() {
  if (_surface && _surface->isInitialized())
    _surface->loadHtml(QStringLiteral("<!DOCTYPE html><html><body></body></html>"));
}

}  // namespace ovk::student
