/*
 * Keeps a small class tree and its files in memory and answers the tree, record and byte requests
 * from them. The scripts look at the members at request time, so a test can change `files`, `tree`
 * or `heldRecords` after SetUp() and the next reply follows. `tree` holds copies of the file
 * records, though, so a later change to `files` shows in it after it is built again. The scripts
 * run on the server's threads without a lock here, so change the members while no request is under
 * way.
 */
#pragma once

// The legacy flow's download queues against the devserver: a scripted class
// tree (class 1 with subjects 1 and 2), file records and files served whole
// or by range, a fake disk, and the download folder in a temporary home.

#include "core/models/class_model.h"
#include "core/platform/downloads/download_queue.h"
#include "core/providers/class_provider.h"
#include "core/shared/helpers/file_helper.h"
#include "support/answers.h"
#include "support/job_fixture.h"
#include "support/legacy_flow_fixture.h"

#include <QFile>

#include <map>
#include <set>

namespace ovk::test {

class QueueTest : public LegacyFlowTest {
 protected:
  struct File {
    // Names the file in its record, in its address and, through localPath(), on disk.
    std::string slug;
    std::string bytes;
    std::string type;  // the file type's name; empty for none
    // False leaves `path` out of the record, so it carries no download address.
    bool withUrl = true;
  };

  void SetUp() override {
    LegacyFlowTest::SetUp();
    signIn(1);
    setUser(1);
    AppEnv::install<DiskSpace>(disk);
    // Subject 1: a topic with its three documents and a lesson with media and
    // audio notes; subject 2: one topic's notes.
    addFile(1, "plants-notes.pdf", 3000, "Read Notes");
    addFile(2, "plants-quiz.pdf", 2000, "Read Notes");
    addFile(3, "plants-syllabus.pdf", 1000, "Read Notes");
    addFile(4, "roots.mp4", 5000, "Video");
    addFile(5, "roots-audio.wav", 4000, "Audio");
    addFile(6, "animals-notes.pdf", 700, "Read Notes");
    // Built after the addFile() calls, since fileJson() writes null for an id that `files` lacks.
    // The trailing numbers are file ids, with 0 for none: topic 21 has notes 6 and neither quiz
    // nor syllabus.
    tree = nlohmann::json::array(
        {classJson(1, {subjectJson(1, {topicJson(11, "Plants", 1, 2, 3, {lessonJson(101, "Roots", 4, 5)})}),
                       subjectJson(2, {topicJson(21, "Animals", 6, 0, 0, {})})})});
    serve();
    clearDownloads();
  }
  void TearDown() override {
    // The scripts read `files` and `tree` on the server's threads: the server
    // ends before they go.
    server.stop();
    LegacyFlowTest::TearDown();
  }
  void addFile(int id, const std::string& slug, std::size_t size, const std::string& type) {
    std::string bytes(size, '\0');
    // The bytes depend on position and id, so a part written at the wrong offset or taken from
    // another file shows up in a comparison. File 1 starts "bip": 1, 8 and 15 letters after 'a'.
    // The pattern repeats after 26 bytes, so a shift by a multiple of 26 goes unseen.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + id) % 26);
    files[id] = File{slug, std::move(bytes), type};
  }
  nlohmann::json fileJson(int id) const {
    if (id == 0 || !files.count(id)) return nullptr;
    const File& f = files.at(id);
    // The size is that of the bytes the /f/ script serves, so record and download agree.
    nlohmann::json j{{"id", id}, {"name", f.slug}, {"size", f.bytes.size()}, {"slug", f.slug}};
    if (f.withUrl) j["path"] = server.baseUrl() + "/f/" + f.slug + "?sig=s3cret";
    if (!f.type.empty()) j["file_type"] = {{"id", 1}, {"name", f.type}};
    return j;
  }
  // The lesson names subject 1 of class 1 as its own, wherever it is put in the tree.
  nlohmann::json lessonJson(int id, const std::string& title, int media, int audio) const {
    return {{"id", id},
            {"title", title},
            {"media", fileJson(media)},
            {"audio_notes", fileJson(audio)},
            {"classSubject", {{"id", 1}, {"class", {{"id", 1}, {"name", "Class 1"}}}}}};
  }
  nlohmann::json topicJson(int id, const std::string& title, int notes, int quiz, int syllabus,
                           const std::vector<nlohmann::json>& lessons) const {
    nlohmann::json t{
        {"id", id}, {"title", title}, {"notes", fileJson(notes)}, {"syllabus", fileJson(syllabus)}};
    // A quiz is an object around its file, while notes and syllabus are the file record itself;
    // the file's id serves as the quiz's id too.
    t["quiz"] = quiz ? nlohmann::json{{"id", quiz}, {"file", fileJson(quiz)}} : nlohmann::json(nullptr);
    t["lessons"] = lessons;
    return t;
  }
  static nlohmann::json subjectJson(int id, const std::vector<nlohmann::json>& topics) {
    return {{"id", id}, {"name", "Subject " + std::to_string(id)}, {"topics", topics}};
  }
  static nlohmann::json classJson(int id, const std::vector<nlohmann::json>& subjects) {
    return {{"id", id}, {"name", "Class " + std::to_string(id)}, {"subjects", subjects}};
  }

  // The tree, the records (held back for heldRecords) and the files, by range.
  void serve() {
    server.script("GET", "/api/classes/with/subjects", [this](const dev::RecordedRequest&) {
      return dev::Reply::json(200, nlohmann::json{{"data", tree}}.dump());
    });
    server.script("GET", "/api/files/show/:id", [this](const dev::RecordedRequest& r) {
      const int id = std::stoi(r.param("id"));
      if (!files.count(id)) return dev::Reply::json(404, R"({"message":"File not found."})");
      const std::string body = nlohmann::json{{"data", fileJson(id)}}.dump();
      // Holds back the record alone; the file's bytes are still served at once.
      return heldRecords.count(id) ? heldAnswer(body) : dev::Reply::json(200, body);
    });
    server.script("GET", "/f/:slug", [this](const dev::RecordedRequest& r) {
      // `files` is keyed by id, so the slug is searched for; if two files share one, the lower id
      // is served.
      for (const auto& [id, f] : files) {
        if (f.slug != r.param("slug")) continue;
        dev::Reply reply = dev::Reply::text(200, f.bytes, "application/octet-stream");
        reply.honourRanges = true;
        return reply;
      }
      return dev::Reply::json(404, R"({"message":"Not found."})");
    });
  }

  QString localPath(int id) const {
    return FileHelper::localPathNow(QString::fromStdString(files.at(id).slug));
  }
  // `bytes` must not exceed the file's size, as the write reads straight from its buffer. A
  // smaller number leaves a partial file: putOnDisk(1, 1000) writes the first 1000 of 3000 bytes.
  void putOnDisk(int id, std::size_t bytes) const {
    QFile f(localPath(id));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(files.at(id).bytes.data(), static_cast<qint64>(bytes));
  }
  // A missing file and an empty one both give an empty array.
  QByteArray onDisk(int id) const {
    QFile f(localPath(id));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Counts requests, not finished downloads: a file fetched in two ranges counts 2.
  int getsOf(int id) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.method == "GET" && r.path == "/f/" + files.at(id).slug;
    return n;
  }

  nlohmann::json tree;
  std::map<int, File> files;
  std::set<int> heldRecords;  // until the server's releaseStalls()
  // The same object is installed in AppEnv, so a test can change it after SetUp().
  std::shared_ptr<FakeDiskSpace> disk = std::make_shared<FakeDiskSpace>();
};

}  // namespace ovk::test
