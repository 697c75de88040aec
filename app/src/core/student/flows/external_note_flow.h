#pragma once

#include "core/models/lookups/lesson_media.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ovk::student {

// Opens a lesson note that cannot be previewed (a Word, slide or sheet
// file) in the desktop's application for its type: the complete copy in the
// profile's offline cache, else a fresh download into it (a cut or empty
// file is fetched again). Only the document types the desktop layer allows
// are handed over. One open at a time.
class ExternalNoteFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ExternalNoteFlow)

 public:
  enum class Icon { Document, Slideshow, Table, File };

  ExternalNoteFlow(LessonNote note, QString profileId, QObject* parent = nullptr);

  void open();

  const LessonNote& note() const { return _note; }
  bool opening() const { return _opening; }
  const std::optional<QString>& error() const { return _error; }

  // Picked from the end of the note's original file name, in any case:
  // document (.doc, .docx), slideshow (.ppt, .pptx) and table (.xls, .xlsx)
  // files have their own icon, anything else (or no name) the generic file
  // icon.
  static Icon iconFor(const LessonNote& note);

 Q_SIGNALS:
  void changed();

 private:
  LessonNote _note;
  QString _profileId;
  bool _opening = false;
  std::optional<QString> _error;
};

}  // namespace ovk::student
