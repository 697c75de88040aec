#pragma once

#include "core/errors/result_error.h"
#include "core/models/lookups/lesson_media.h"
#include "core/student/flows/media_messages.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace ovk {
class MediaResolver;
struct MediaSource;
}  // namespace ovk

namespace ovk::student {

class MediumView;

// Shows one lesson medium in a web view: PDF notes through the PDF viewer,
// video and audio through a player page generated for them, which passes
// its playback reports on to the progress callback. The web view, its start-up
// and its host mappings live as long as the renderer; a medium of another
// signature loads again in it.
//
// Only the newest load shows: every step of an earlier load is dropped once
// a later one started. An error belongs to the medium it was shown for and
// goes when the host gives another medium.
class MediaRenderer : public QWidget {
  Q_OBJECT
 public:
  explicit MediaRenderer(QString profileId, QWidget* parent = nullptr);
  ~MediaRenderer() override;
  Q_DISABLE_COPY_MOVE(MediaRenderer)

  // The host's rebuild: loads `media` when its signature (or the kind)
  // differs from what was last loaded, or the last load failed; the
  // callback is replaced always.
  void setMedia(std::optional<LessonMedia> media, MediaKind kind, MediaProgressCallback onProgress = {});

  // What the renderer shows now (for its host and tests).
  enum class View { Loading, NoMedium, Error, Page };
  View view() const;
  QString errorText() const;
  // A load is on its way: its page or its error is not shown yet.
  bool loading() const { return _loading.has_value(); }

 private:
  using LoadResult = std::optional<QString>;  // an error text, or nothing when it went well

  void loadCurrent();
  static QCoro::Task<void> runLoad(QPointer<MediaRenderer> self, quint64 load, LessonMedia media,
                                   MediaKind kind);
  [[nodiscard]] bool ensureWebviewReady();
  void finishLoad(quint64 load, const LessonMedia& media, MediaKind kind, LoadResult result);
  void showBlankPage();
  void handleWebMessage(const QVariant& message);
  void rebuild();

  QString _profileId;
  std::shared_ptr<MediaResolver> _resolver;
  std::optional<LessonMedia> _media;
  MediaKind _kind = MediaKind::none;
  MediaProgressCallback _onProgress;
  bool _given = false;  // setMedia was called at least once

  MediumView* _view = nullptr;
  bool _webviewReady = false;

  quint64 _load = 0;  // the newest load; older ones drop their steps
  std::optional<std::pair<std::optional<QString>, MediaKind>> _loading;  // signature and kind in flight
  std::optional<std::pair<std::optional<QString>, MediaKind>> _loaded;   // signature and kind last loaded
  std::optional<QString> _error;
  std::optional<QString> _errorSig;
  QString _pageMediaId;  // the medium of the page now shown; its reports carry this id

  QStackedLayout* _pages = nullptr;
  QLabel* _errorLabel = nullptr;
};

}  // namespace ovk::student
