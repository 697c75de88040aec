#pragma once

// The download jobs against the devserver: a temporary offline cache, a
// disk-space fake that can hold its answer back, scripted media files and
// a topic's lesson list.

#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/topic.h"
#include "core/platform/files/disk_space.h"
#include "core/services/offline_media/medium_fetch.h"
#include "core/services/offline_media/offline_cache.h"
#include "support/session_fixture.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

namespace ovk::test {

class FakeDiskSpace : public DiskSpace {
 public:
  QCoro::Task<std::optional<Volume>> volumeOf(QString) override {
    ++asked;
    while (held) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    ++answered;
    co_return Volume{freeBytes, QStringLiteral("/dev/fake0")};
  }
  qint64 freeBytes = qint64(1) << 40;
  bool held = false;
  int asked = 0;
  int answered = 0;
};

class DownloadJobTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    cache = std::make_shared<OfflineCache>(root.path());
    AppEnv::install(cache);
    AppEnv::install<DiskSpace>(disk);
    // No transfer counts as stalled for being slow on a busy machine, nor a
    // held answer; a test of the stall itself shortens it.
    offline::MediumFetch::idleTimeout = kGiveUp;
  }

  // A medium of `bytes` bytes served under /dl/<id>.
  nlohmann::json medium(const std::string& id, std::size_t bytes, bool withSize = true) {
    files[id] = body(bytes);
    nlohmann::json m{{"id", id},
                     {"media_type", "VIDEO"},
                     {"content_type", "video/mp4"},
                     {"original_filename", id + ".mp4"},
                     {"signed_url", url(id)}};
    if (withSize) m["file_size"] = bytes;
    return m;
  }
  std::string url(const std::string& id) const { return server.baseUrl() + "/dl/" + id + "?sig=s3cret"; }
  static std::string body(std::size_t bytes) {
    std::string out(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<char>('a' + (i * 7) % 26);
    return out;
  }
  // Every file whole or by range, unless a test scripts a fault.
  void serveFiles() {
    server.script("GET", "/dl/:id", [this](const dev::RecordedRequest& r) {
      dev::Reply reply = dev::Reply::text(200, files.at(r.param("id")), "video/mp4");
      reply.honourRanges = true;
      return reply;
    });
  }
  void scriptLessons(const std::string& topicId, const std::vector<nlohmann::json>& media) {
    nlohmann::json lessons = nlohmann::json::array();
    for (std::size_t i = 0; i < media.size(); ++i)
      lessons.push_back({{"id", std::to_string(i + 1)}, {"name", "Lesson"}, {"media", {media[i]}}});
    server.script("GET", "/api/curriculum/topics/" + topicId + "/lessons",
                  dev::Reply::json(200, nlohmann::json{{"lessons", lessons}}.dump()));
  }
  catalogue::Topic topic(const QString& id) {
    catalogue::Topic t;
    t.id = id;
    return t;
  }
  LessonMedia lessonMedium(const nlohmann::json& m) { return LessonMedia::fromJson(m); }

  QString mediaPath(const QString& profile, const std::string& id) {
    return *cache->mediaFile(profile, QString::fromStdString(id), QStringLiteral("video/mp4"),
                             QString::fromStdString(id + ".mp4"));
  }
  QStringList mediaNames(const QString& profile) {
    return QDir(*cache->mediaDir(profile)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
  QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  int gets(const std::string& prefix) const {
    int n = 0;
    for (const auto& r : server.requests())
      if (r.method == "GET" && r.path.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  TempFolder root;
  std::shared_ptr<OfflineCache> cache;
  std::shared_ptr<FakeDiskSpace> disk = std::make_shared<FakeDiskSpace>();
  std::map<std::string, std::string> files;
};

}  // namespace ovk::test
