/*
 * Keeps lesson tracks in a local box and reconciles them with the server in one round trip. Adding
 * and listing work on the box alone. A sync first waits for its process-wide turn, then checks the
 * network, sends the user's records, deletes those still unchanged and adds the server's list. The
 * turn queue has no lock, so syncs have to be started and resumed on one thread.
 */
#include "core/services/lesson_tracking_service.h"

#include "core/json/json.h"
#include "core/models/lesson_tracking.h"
#include "core/platform/clock/clock.h"
#include "core/services/service_support.h"
#include "core/vorn/boxes/boxes.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <set>
#include <tuple>

namespace ovk {

namespace {

using Json = json::Json;
using TrackBox = vorn::Box<std::shared_ptr<LessonTracking>>;

// Syncs take turns, process-wide: each one deletes only what it sent, and
// two at once would delete each other's replies.
struct SyncTurns {
  // Stays true while the turn passes from one sync to the next, so a newcomer cannot slip in
  // between the hand-over and the queued resume.
  bool busy = false;
  std::deque<std::coroutine_handle<>> waiting;

  static SyncTurns& instance() {
    static SyncTurns turns;
    return turns;
  }
};

struct TakeTurn {
  // A free turn is taken here without suspending. Otherwise the coroutine joins the queue and is
  // resumed already owning the turn, which is why await_resume has nothing to do.
  bool await_ready() const noexcept {
    SyncTurns& turns = SyncTurns::instance();
    if (turns.busy) return false;
    turns.busy = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> waiter) { SyncTurns::instance().waiting.push_back(waiter); }
  void await_resume() const noexcept {}
};

// Hands the turn to the next waiting sync, on a later event-loop turn.
struct GiveTurnBack {
  GiveTurnBack() = default;
  // A copy would give the same turn back twice and let two syncs run at once.
  GiveTurnBack(const GiveTurnBack&) = delete;
  GiveTurnBack& operator=(const GiveTurnBack&) = delete;
  // Runs when the sync ends, by return or by exception. With three syncs started together, the
  // first one's end wakes the second with busy still true, the second wakes the third, and the
  // third finds the queue empty and clears busy.
  ~GiveTurnBack() {
    SyncTurns& turns = SyncTurns::instance();
    if (turns.waiting.empty()) {
      turns.busy = false;
      return;
    }
    const std::coroutine_handle<> next = turns.waiting.front();
    turns.waiting.pop_front();
    // Resuming directly would run the whole next sync nested inside this destructor, while the
    // finished one is still being torn down.
    QTimer::singleShot(0, [next] { next.resume(); });
  }
};

// A record as it was when its request went out.
struct SentRecord {
  vorn::Key key;
  std::shared_ptr<LessonTracking> record;
  std::optional<json::DateTime> updatedAt;
  std::optional<bool> isDeleted;

  // The pointer comparison notices a record that was replaced under its key, as addLessonTrack
  // does; the two saved fields notice one edited in place. The sent record is never null, so a
  // null result fails the first test before it is dereferenced.
  bool unchangedIn(const TrackBox& box) const {
    const auto now = box.get(key);
    return now == record && now->updatedAt == updatedAt && now->isDeleted == isDeleted;
  }
};

// One record per lesson, user and type.
using TrackId = std::tuple<std::optional<qint64>, std::optional<qint64>, std::optional<QString>>;
TrackId trackId(const LessonTracking& t) { return {t.lessonId, t.userId, t.type}; }

// True for an empty list as well. Unlike ConnectivityService::offlineFor, Bluetooth alone counts
// as connected here.
bool isOffline(const QList<ConnectionKind>& kinds) {
  return std::all_of(kinds.begin(), kinds.end(), [](ConnectionKind k) { return k == ConnectionKind::None; });
}

// Decodes the whole list before syncOnce touches the box, so one bad entry fails the sync while
// the local records are still intact.
std::vector<std::shared_ptr<LessonTracking>> readReply(const Json& body) {
  const Json* data = json::find(json::requireObject(body, "sync reply"), "data");
  if (data == nullptr || !data->is_array()) throw json::ParseError("\"data\" is not a list");
  std::vector<std::shared_ptr<LessonTracking>> records;
  for (const Json& item : *data) {
    const Json& entry = json::requireObject(item, "track");
    auto record = std::make_shared<LessonTracking>();
    record->userId = json::integer(entry, "user_id");
    record->lessonId = json::integer(entry, "lesson_id");
    record->type = json::text(entry, "type");
    record->updatedAt = json::date(entry, "updated_at");
    if (!record->updatedAt) throw json::ParseError("\"updated_at\" is missing");
    // Set outright rather than read from the entry: whatever the server lists counts as present.
    record->isDeleted = false;
    records.push_back(std::move(record));
  }
  return records;
}

std::optional<QList<ConnectionKind>> systemConnections() { return SystemConnectivitySource().current(); }

ErrorModel thrownModel(const std::exception& e) {
  return ErrorHelper::failure(Failure::other(QString::fromUtf8(e.what())));
}

QCoro::Task<ResultError<bool>> syncOnce(SessionAccess session,
                                        LessonTrackingService::Connections connections) {
  const std::optional<QList<ConnectionKind>> kinds = connections();
  if (!kinds)
    co_return Failed{
        ErrorHelper::failure(Failure::other(QStringLiteral("The network state could not be read.")))};
  if (isOffline(*kinds)) {
    co_return Failed{ErrorHelper(503, QStringLiteral("No internet connection. Skipping sync.")).message()};
  }
  const qint64 userId = co_await storedUserId(session);
  // No token refuses the sync before the records are read; their body is added below.
  const ResultError<http::HttpRequest> authorised = co_await authorise(
      session, TokenRule::Stored, http::HttpRequest::post(QStringLiteral("/api/lessons/history/sync")));
  if (!authorised.succeeded()) co_return authorised.failed();

  TrackBox box;
  std::vector<SentRecord> sent;
  Json tracks = Json::array();
  try {
    box = Boxes::lessonTracking();
    for (const vorn::Key& key : box.keys()) {
      const auto record = box.get(key);
      // Records of other users on this machine, or without a user, are neither sent nor deleted
      // later.
      if (!record || record->userId != userId) continue;
      // Records marked deleted go out too, with their flag, so the server learns of the removal.
      // The two fields are saved by value because the shared record may be edited during the
      // request.
      sent.push_back(SentRecord{key, record, record->updatedAt, record->isDeleted});
      Json track = Json::object();
      track["lesson_id"] = json::of(record->lessonId);
      track["user_id"] = json::of(record->userId);
      track["type"] = json::of(record->type);
      track["is_deleted"] = json::of(record->isDeleted);
      tracks.push_back(std::move(track));
    }
  } catch (const std::exception& e) {
    co_return Failed{thrownModel(e)};
  }
  // With nothing to send, the sync succeeds without a request.
  if (sent.empty()) co_return Succeed<bool>{true};

  Json body = Json::object();
  body["tracks"] = std::move(tracks);
  http::HttpRequest request = authorised.value();
  request.json(body);
  const ResultError<std::vector<std::shared_ptr<LessonTracking>>> reply =
      co_await service::fetch<std::vector<std::shared_ptr<LessonTracking>>>(
          std::move(request), service::statusModelRule(), &readReply);
  if (!reply.succeeded()) co_return reply.failed();
  const std::vector<std::shared_ptr<LessonTracking>>& received = reply.value();

  try {
    // Suppose lessons 5, 6 and 7 were sent and 7 was tracked again meanwhile. Its key now holds a
    // new object, so just 5 and 6 are deleted here, and the server's entry for 7 is skipped below.
    std::vector<vorn::Key> replaced;
    for (const SentRecord& s : sent) {
      if (s.unchangedIn(box)) replaced.push_back(s.key);
    }
    co_await box.deleteAll(replaced);
    // What is left was added or changed while the request was out: newer
    // than the server's copy of the same track.
    std::set<TrackId> newerHere;
    for (const vorn::Key& key : box.keys()) {
      if (const auto local = box.get(key)) newerHere.insert(trackId(*local));
    }
    for (const auto& record : received) {
      // The id includes the user, so another user's record for the same lesson does not block this
      // one.
      if (newerHere.contains(trackId(*record))) continue;
      co_await box.add(record);
    }
  } catch (const std::exception& e) {
    co_return Failed{thrownModel(e)};
  }
  co_return Succeed<bool>{true};
}

}  // namespace

LessonTrackingService::LessonTrackingService(SessionAccess session, Connections connections)
    : _session(std::move(session)),
      _connections(connections ? std::move(connections) : Connections(systemConnections)) {}

QCoro::Task<void> LessonTrackingService::addLessonTrack(qint64 lessonId, QString type) const {
  // Copied before the first co_await, so the rest does not rely on this object still existing.
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  TrackBox box = Boxes::lessonTracking();
  // In local time, as stored and sent tracks have always carried it.
  const json::DateTime now = json::fromQDateTime(Clock::current().toLocalTime());
  const std::vector<vorn::Key> keys = box.keys();
  for (const vorn::Key& key : keys) {
    const auto record = box.get(key);
    // The deleted flag is not compared, so a removed track is found and revived instead of gaining
    // a twin.
    if (!record || record->lessonId != lessonId || record->userId != userId || record->type != type) continue;
    // A new object rather than an edit in place: a sync that has already sent the old one sees a
    // different pointer in unchangedIn and leaves this record alone.
    auto stamped = std::make_shared<LessonTracking>(*record);
    stamped->updatedAt = now;
    stamped->isDeleted = false;
    co_await box.put(key, std::move(stamped));
    co_return;
  }
  auto record = std::make_shared<LessonTracking>();
  record->userId = userId;
  record->lessonId = lessonId;
  record->type = type;
  record->updatedAt = now;
  record->isDeleted = false;
  co_await box.add(std::move(record));
}

QCoro::Task<std::vector<std::shared_ptr<LessonTracking>>> LessonTrackingService::getLessonTracksByType(
    QString type) const {
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  std::vector<std::shared_ptr<LessonTracking>> tracks;
  for (auto& record : Boxes::lessonTracking().values()) {
    // A record whose deleted flag is unset is listed too.
    if (record && record->userId == userId && record->type == type && record->isDeleted != true) {
      tracks.push_back(std::move(record));
    }
  }
  co_return tracks;
}

QCoro::Task<ResultError<bool>> LessonTrackingService::syncLessonTracking() const {
  const SessionAccess session = _session;
  const Connections connections = _connections;
  TakeTurn turn;
  co_await turn;
  // Created only once the turn is held, so it never gives back a turn that was not taken, and it
  // lives until syncOnce has finished.
  const GiveTurnBack giveBack;
  co_return co_await syncOnce(session, connections);
}

}  // namespace ovk
