#include "ui/platform/window/first_frame_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace ovk {

namespace {

// Watches every paint event until the named widget's first; the report waits
// one event-loop turn so that the painted frame has been flushed by then.
class FirstFrameWatch : public QObject {
 public:
  explicit FirstFrameWatch(QString name) : QObject(QCoreApplication::instance()), _name(std::move(name)) {}

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::Paint || _painted || !inside(qobject_cast<QWidget*>(target))) return false;
    _painted = true;
    QTimer::singleShot(0, this, [this] {
      std::fprintf(stderr, "first-frame %s\n", qPrintable(_name));
      std::fflush(stderr);
      QCoreApplication::instance()->removeEventFilter(this);
      deleteLater();
    });
    return false;
  }

 private:
  bool inside(const QWidget* widget) const {
    for (; widget != nullptr; widget = widget->parentWidget()) {
      if (widget->objectName() == _name) return true;
    }
    return false;
  }

  QString _name;
  bool _painted = false;
};

}  // namespace

void reportFirstFrameOf(const QString& name) {
  if (qEnvironmentVariableIsEmpty(kReportFirstFrameVariable)) return;
  QCoreApplication::instance()->installEventFilter(new FirstFrameWatch(name));
}

}  // namespace ovk
