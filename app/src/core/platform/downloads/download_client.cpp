/*
 * Wraps one FileTransfer in a coroutine that ends with the transfer's outcome.
 */
#include "core/platform/downloads/download_client.h"

#include <QCoro/QCoroSignal>

namespace ovk::downloads {

QCoro::Task<TransferOutcome> DownloadClient::download(QUrl url, QString target, TransferOptions options,
                                                      Progress onProgress,
                                                      std::shared_ptr<CancelToken> cancel) const {
  // A token cancelled earlier has already sent its signal, so the connection below would not hear
  // it; the flag has to be checked first.
  if (cancel && cancel->isCancelled()) {
    TransferOutcome outcome;
    outcome.status = TransferOutcome::Status::Cancelled;
    co_return outcome;
  }
  // The transfer lives in this frame.
  auto transfer = std::make_unique<FileTransfer>(std::move(url), std::move(target), std::move(options));
  if (onProgress) QObject::connect(transfer.get(), &FileTransfer::progress, transfer.get(), onProgress);
  if (cancel) QObject::connect(cancel.get(), &CancelToken::cancelled, transfer.get(), &FileTransfer::cancel);
  // The wait is set up before start(), so an early finish is not missed.
  auto ended = qCoro(transfer.get(), &FileTransfer::finished);
  transfer->start();
  TransferOutcome outcome = co_await std::move(ended);
  co_return outcome;
}

}  // namespace ovk::downloads
