/*
 * Runs downloads in a limited number of slots by moving requests between three lists: _waiting,
 * _running and _paused. pump() starts waiting requests whenever a slot or a target may have come
 * free. Request handles pass cancel, pause, resume and release on to the queue, which owns the
 * lists. Stopping a running transfer takes time: its request stays in _running, marked _stopping,
 * until the transfer's finished signal removes it and records the result.
 */
#include "core/platform/downloads/download_queue.h"

#include "core/platform/downloads/file_transfer.h"

#include <QDebug>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace ovk::downloads {

DownloadRequest::DownloadRequest(BackgroundDownloadQueue* queue, QUrl url, QString target,
                                 qint64 expectedSize)
    : _queue(queue),
      _id(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      _url(std::move(url)),
      _target(std::move(target)),
      _expectedSize(expectedSize) {
  // Nobody can be connected yet, so listeners learn of this first state from the history that
  // listen() replays.
  record({DownloadEvent::Kind::State, DownloadState::Queued, 0, {}});
}

bool DownloadRequest::isActive() const {
  return _state == DownloadState::Queued || _state == DownloadState::Started ||
         _state == DownloadState::Resumed;
}

void DownloadRequest::cancel() {
  // The queue is held by a QPointer, so a handle that outlives it does nothing here or in the
  // three calls below.
  if (_queue) _queue->cancel(this);
}
void DownloadRequest::pause() {
  if (_queue) _queue->pause(this);
}
void DownloadRequest::resume() {
  if (_queue) _queue->resume(this);
}
void DownloadRequest::release() {
  if (_queue) _queue->release(this);
}

QMetaObject::Connection DownloadRequest::listen(QObject* context,
                                                std::function<void(const DownloadEvent&)> listener) {
  for (const DownloadEvent& e : _history) listener(e);
  // Progress is not part of the history, so the latest value is sent separately, after the states:
  // a listener joining at 42 percent hears Queued, Started, then 0.42.
  if (_progress > 0 && isActive()) listener({DownloadEvent::Kind::Progress, _state, _progress, {}});
  return connect(this, &DownloadRequest::event, context, std::move(listener));
}

void DownloadRequest::record(DownloadEvent e) {
  if (e.kind == DownloadEvent::Kind::Progress) {
    // Only the newest fraction is kept, so the history does not grow with each percent.
    _progress = e.progress;
  } else {
    if (e.kind == DownloadEvent::Kind::State) _state = e.state;
    if (e.kind == DownloadEvent::Kind::Error) _error = e.error;
    _history.push_back(e);
  }
  // Sent after the fields are updated, so a listener that asks the handle sees the new state.
  Q_EMIT event(e);
}

void DownloadRequest::setState(DownloadState s) { record({DownloadEvent::Kind::State, s, _progress, {}}); }

BackgroundDownloadQueue::BackgroundDownloadQueue(QObject* parent) : QObject(parent) {}

BackgroundDownloadQueue::~BackgroundDownloadQueue() {
  for (Running& r : _running) delete r.transfer;  // keeps the partial files for a later resume
}

void BackgroundDownloadQueue::initialize(int slots) {
  // With zero slots pump() would never start anything, so at least one is kept.
  _slots = std::max(1, slots);
  _initialized = true;
  pump();
}

std::shared_ptr<DownloadRequest> BackgroundDownloadQueue::enqueue(const QUrl& url, const QString& target,
                                                                  qint64 expectedSize) {
  // The target alone decides; the request handed back may have been made with another url or size.
  for (const auto& waiting : _waiting)
    if (waiting->target() == target) return waiting;
  for (const Running& r : _running)
    if (r.request->target() == target && !r.request->_stopping) return r.request;
  // Loops over a copy, because release() erases from _paused.
  for (const auto& paused : std::vector(_paused))
    if (paused->target() == target) release(paused.get());
  // The constructor is private to the queue, which std::make_shared could not call.
  std::shared_ptr<DownloadRequest> request(new DownloadRequest(this, url, target, expectedSize));
  _waiting.push_back(request);
  // Started on the next turn: the caller gets the handle in the Queued state.
  QTimer::singleShot(0, this, &BackgroundDownloadQueue::pump);
  return request;
}

void BackgroundDownloadQueue::pump() {
  // First in, first out, passing over a target whose earlier transfer is still stopping.
  const auto transferring = [this] {
    // A transfer that is only syncing its file does not count: with three slots and one of three
    // transfers in that phase, two are counted and a fourth may start.
    return static_cast<int>(
        std::count_if(_running.begin(), _running.end(), [](const Running& r) { return !r.received; }));
  };
  for (auto it = _waiting.begin(); transferring() < _slots && it != _waiting.end();) {
    // Two transfers into one target would write the same partial file, so this request keeps its
    // place until the earlier one finishes.
    if (isRunning((*it)->target())) {
      ++it;
      continue;
    }
    auto request = *it;
    it = _waiting.erase(it);
    startTransfer(request);
  }
}

bool BackgroundDownloadQueue::isRunning(const QString& target) const {
  return std::any_of(_running.begin(), _running.end(),
                     [&target](const Running& r) { return r.request->target() == target; });
}

void BackgroundDownloadQueue::startTransfer(const std::shared_ptr<DownloadRequest>& request) {
  TransferOptions options;
  options.resume = true;
  options.expectedSize = request->expectedSize();
  auto* transfer = new FileTransfer(request->url(), request->target(), options, this);
  _running.push_back({request, transfer});
  // The connection below captures a plain pointer and has the request as its context, so it
  // neither keeps the request alive nor outlives it.
  DownloadRequest* raw = request.get();
  connect(transfer, &FileTransfer::progress, raw, [raw](qint64 received, qint64 total) {
    // Without a known total there is no fraction to report.
    if (total <= 0) return;
    // One event per whole percent: enough for a bar, cheap for listeners.
    const double fraction =
        std::floor(100.0 * static_cast<double>(received) / static_cast<double>(total)) / 100.0;
    // Rounding down gives steps: 4567 of 10000 bytes becomes 0.45, and the next event comes at
    // 4600 bytes with 0.46. A smaller or equal fraction is dropped, so the bar does not move
    // backwards.
    if (fraction > raw->progress()) raw->record({DownloadEvent::Kind::Progress, raw->state(), fraction, {}});
  });
  // The sync of a whole file waits for the disk, not the network.
  connect(transfer, &FileTransfer::received, this, [this, transfer] {
    for (Running& r : _running)
      if (r.transfer == transfer) r.received = true;
    pump();
  });
  connect(transfer, &FileTransfer::finished, this, [this, transfer](const TransferOutcome& outcome) {
    auto it = std::find_if(_running.begin(), _running.end(),
                           [transfer](const Running& r) { return r.transfer == transfer; });
    if (it == _running.end()) return;
    // Copied before the erase, since the list entry may hold the last reference.
    std::shared_ptr<DownloadRequest> request = it->request;
    _running.erase(it);
    // The transfer is still sending this signal, so it is deleted later, from the event loop.
    transfer->deleteLater();
    request->_stopping = false;
    // A newer request for the target took over while this one was stopping.
    const bool replaced = std::any_of(_waiting.begin(), _waiting.end(),
                                      [&request](const auto& w) { return w->target() == request->target(); });
    switch (outcome.status) {
      case TransferOutcome::Status::Completed:
        // Brings progress to 1 before Finished, even when the total was unknown and no fraction
        // was reported.
        request->record({DownloadEvent::Kind::Progress, request->state(), 1.0, {}});
        request->setState(DownloadState::Finished);
        break;
      case TransferOutcome::Status::Cancelled:
        request->setState(DownloadState::Cancelled);
        break;
      case TransferOutcome::Status::Paused:
        if (!replaced) _paused.push_back(request);
        request->setState(DownloadState::Paused);
        // The newer request carries on with the partial file, so this handle is not kept in
        // _paused and ends as Cancelled, where resume() no longer affects it.
        if (replaced) request->setState(DownloadState::Cancelled);
        break;
      case TransferOutcome::Status::Failed:
        qWarning().noquote() << "download into" << request->target() << "failed (HTTP" << outcome.httpStatus
                             << "):" << (outcome.failure ? outcome.failure->detail : QString());
        // The error goes first, so error() is already filled when a listener hears Failed.
        request->record(
            {DownloadEvent::Kind::Error, request->state(), request->progress(), failureText(outcome)});
        request->setState(DownloadState::Failed);
        break;
    }
    // The request has left _running, which may free both a slot and a target that pump() had been
    // passing over.
    pump();
  });
  // Recorded before start(), so Started comes ahead of any progress.
  request->setState(DownloadState::Started);
  transfer->start();
}

std::shared_ptr<DownloadRequest> BackgroundDownloadQueue::take(
    std::deque<std::shared_ptr<DownloadRequest>>& list, DownloadRequest* request) {
  auto it = std::find_if(list.begin(), list.end(), [request](const auto& r) { return r.get() == request; });
  if (it == list.end()) return nullptr;
  auto found = *it;
  list.erase(it);
  return found;
}

void BackgroundDownloadQueue::cancel(DownloadRequest* request) {
  for (Running& r : _running) {
    if (r.request.get() == request) {
      // From here enqueue() no longer hands out this request for its target but queues a new one
      // behind it.
      request->_stopping = true;
      r.transfer->cancel();  // finished() does the rest
      return;
    }
  }
  auto pausedIt =
      std::find_if(_paused.begin(), _paused.end(), [request](const auto& r) { return r.get() == request; });
  std::shared_ptr<DownloadRequest> found;
  if (pausedIt != _paused.end()) {
    found = *pausedIt;
    _paused.erase(pausedIt);
  } else {
    found = take(_waiting, request);
  }
  if (!found) return;
  // No transfer is running that could drop the partial file, so it is done here; a waiting request
  // may have one from before a pause or from an earlier attempt.
  FileTransfer::discardResumable(found->target());
  found->setState(DownloadState::Cancelled);
}

void BackgroundDownloadQueue::pause(DownloadRequest* request) {
  for (Running& r : _running) {
    if (r.request.get() == request) {
      request->_stopping = true;
      r.transfer->pause();
      return;
    }
  }
  // A request that has not started is simply parked; it needs no transfer to stop.
  if (auto found = take(_waiting, request)) {
    _paused.push_back(found);
    found->setState(DownloadState::Paused);
  }
}

void BackgroundDownloadQueue::resume(DownloadRequest* request) {
  auto it =
      std::find_if(_paused.begin(), _paused.end(), [request](const auto& r) { return r.get() == request; });
  if (it == _paused.end()) return;
  auto found = *it;
  _paused.erase(it);
  found->setState(DownloadState::Resumed);
  // A resumed request joins the end of the line, behind those already waiting, though pump() may
  // start it before this call returns.
  _waiting.push_back(found);
  pump();
}

void BackgroundDownloadQueue::release(DownloadRequest* request) {
  auto it =
      std::find_if(_paused.begin(), _paused.end(), [request](const auto& r) { return r.get() == request; });
  if (it == _paused.end()) return;
  auto found = *it;  // keeps it alive through its last event
  _paused.erase(it);
  found->setState(DownloadState::Cancelled);
}

}  // namespace ovk::downloads
