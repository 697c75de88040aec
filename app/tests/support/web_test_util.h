#pragma once

#include "support/test_env.h"
#include "webview/platform/webview/web_view.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QWebEnginePage>

#include <chrono>
#include <optional>

namespace ovk::test {

// Runs `script` in the view's page and gives its value (nothing on time-out).
inline std::optional<QVariant> evaluate(WebView& view, const QString& script) {
  auto value = std::make_shared<std::optional<QVariant>>();
  view.page()->runJavaScript(script, [value](const QVariant& v) { *value = v; });
  if (!spinUntil([&] { return value->has_value(); })) return std::nullopt;
  return **value;
}

// Until the page in `view` has drawn `frames` more frames: what it changed
// before is on the screen by then.
inline bool waitForFrames(WebView& view, int frames = 2) {
  evaluate(view, QStringLiteral("window.ovkFrames = 0; requestAnimationFrame(function next() {"
                                "  if (++window.ovkFrames < %1) requestAnimationFrame(next); }); true")
                     .arg(frames));
  return spinUntil([&] {
    const auto drawn = evaluate(view, QStringLiteral("window.ovkFrames"));
    return drawn && drawn->toInt() >= frames;
  });
}

// Until the PDF viewer in `view` has drawn its first page, and that is on the
// screen.
inline bool waitForPdfPage(WebView& view) {
  return spinUntil([&] {
           const auto rendered =
               evaluate(view, QStringLiteral("window.viewerState ? window.viewerState.rendered : 0"));
           return rendered && rendered->toInt() >= 1;
         }) &&
         waitForFrames(view);
}

// A valid PDF of `pages` blank pages, each with one filled square.
inline QByteArray makePdf(int pages) {
  QByteArray out = "%PDF-1.4\n";
  QList<qint64> offsets;
  auto object = [&](const QByteArray& body) {
    offsets << out.size();
    out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  QByteArray kids;
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(4 + i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
  const QByteArray content = "0 0 1 rg 20 20 100 100 re f";
  object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (int i = 0; i < pages; ++i)
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 3 0 R /Resources << >> >>");
  const qint64 xref = out.size();
  out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (qint64 o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace ovk::test
