#pragma once

#include <QJsonValue>
#include <QObject>
#include <QVariant>

namespace ovk {

// The object pages reach through the web channel; the injected script calls
// its postMessage for `window.ovk.postMessage`.
class WebMessageBridge : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  Q_INVOKABLE void postMessage(const QJsonValue& message) { Q_EMIT messageReceived(message.toVariant()); }

 Q_SIGNALS:
  void messageReceived(const QVariant& message);
};

}  // namespace ovk
