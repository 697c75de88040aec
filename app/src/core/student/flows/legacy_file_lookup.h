#pragma once

#include "core/errors/result_error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ovk {

struct FileModel;
class FileService;

// Where a legacy media widget finds its file: a local path when `local`, else
// an absolute address from the server's record.
struct FileLocation {
  QString text;
  bool local = false;
};

// The downloaded copy under the record's slug when it is complete (at least
// the record's size), else the path of the record fetched from the server
// (file 0 for a record without an id). A fetched record without an address
// fails like a failed request, so no widget tries to open an empty source.
QCoro::Task<ResultError<FileLocation>> lookUpFile(const FileService& service,
                                                  std::shared_ptr<FileModel> file);

// The text every legacy viewer shows for a missing or unusable file.
QString somethingWentWrongText();

}  // namespace ovk
