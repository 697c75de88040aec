#pragma once

#include "core/models/lookups/lesson_media.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace ovk {
class ElidedLabel;
class WebSurface;
class IconLabel;
}  // namespace ovk

namespace ovk::student {

class IconBadge;
class MediumView;

// Stands in for the lessons pane while a topic's notes or syllabus is open,
// shown in one embedded web view: audio through a generated audio page, a
// PDF through the PDF viewer, anything else by loading its address. When the
// profile's offline cache holds a downloaded copy, that copy is shown rather
// than the remote file. Only http(s) addresses and the local virtual hosts
// are loaded, and no error text shows a signed address's query.
class TopicMediaPane final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TopicMediaPane)

 public:
  TopicMediaPane(QString title, LessonMedia media, std::function<void()> onClose, QString profileId,
                 QWidget* parent = nullptr);
  ~TopicMediaPane() override;

  // Another medium loads anew; the same one again changes nothing.
  void setMedia(QString title, LessonMedia media);

  const LessonMedia& media() const { return _media; }
  const std::optional<QString>& error() const { return _error; }
  bool webviewReady() const { return _webviewReady; }
  const std::optional<QString>& loadedMediaId() const { return _loadedMediaId; }
  WebSurface* surface() const;

  // The medium's type tests; a medium that passes both is audio.
  static bool isAudio(const LessonMedia& media);
  static bool isPdf(const LessonMedia& media);

 private:
  // The back button, the medium's kind and its names.
  QWidget* buildHeader();
  // The loading ring, the error view and the web view, one shown at a time.
  QWidget* buildBody();
  void buildErrorView();
  void loadIfNeeded();
  void setError(const QString& text);
  void syncHeader(const QString& title);
  void syncBody();

  LessonMedia _media;
  std::function<void()> _onClose;
  QString _profileId;
  bool _webviewReady = false;
  std::optional<QString> _error;
  std::optional<QString> _loadedMediaId;
  quint64 _load = 0;  // the load a result belongs to; a newer medium drops older results

  IconBadge* _kindIcon;
  QLabel* _caption;
  ElidedLabel* _title;
  QLabel* _fileName;
  QWidget* _body;
  QStackedLayout* _stack;
  QWidget* _ring;
  QWidget* _errorView;
  QLabel* _errorText;
  MediumView* _view;
};

}  // namespace ovk::student
