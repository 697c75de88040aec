// Peak memory of one large JSON reply: sent by a devserver in a child process
// (so its copies of the body are not counted), received by http::send and
// parsed by HttpResponse::json(). Reports how far the resident peak rises
// over the body's size while the reply and its document are held, for every
// round, beside a reference: the same body, already in memory, parsed once
// by the same parser (what holding a body and its document costs at least).
#include "core/platform/http/http_client.h"
#include "core/platform/http/http_response.h"
#include "dev_server.h"
#include "event_wait.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBodyBytes = 30u * 1024 * 1024;

// A list reply of plain records, as the paged lists send them: the document
// of such small values is several times the text.
std::string recordsBody() {
  std::string body = R"({"data":[)";
  for (int i = 0; body.size() < kBodyBytes - 200; ++i) {
    if (i > 0) body += ',';
    const std::string n = std::to_string(i);
    body += R"({"id":)" + n + R"(,"name":"Learner )" + n + R"(","email":"learner)" + n +
            R"(@school.test","status":"active","note":"joined the programme in the first term"})";
  }
  body += "]}";
  return body;
}

// A reply of a few long texts (notes, embedded documents): the document is
// about the size of the text, so what the reading itself adds shows.
std::string textsBody() {
  std::string body = R"({"data":[)";
  const std::string text(64 * 1024, 'x');
  for (int i = 0; body.size() < kBodyBytes - text.size() - 200; ++i)
    body += (i > 0 ? ",\"" : "\"") + text + '"';
  body += "]}";
  return body;
}

// Serves the body from a child process until the parent closes `hold`.
int startServerChild() {
  int portPipe[2], hold[2];
  if (pipe(portPipe) != 0 || pipe(hold) != 0) return -1;
  if (fork() == 0) {
    close(portPipe[0]);
    close(hold[1]);
    ovk::dev::DevServer server;
    server.script("GET", "/api/records", ovk::dev::Reply::json(200, recordsBody()));
    server.script("GET", "/api/texts", ovk::dev::Reply::json(200, textsBody()));
    const int port = server.start();
    (void)!write(portPipe[1], &port, sizeof port);
    char c;
    (void)!read(hold[0], &c, 1);  // returns at the parent's exit
    server.stop();
    _exit(0);
  }
  close(portPipe[1]);
  close(hold[0]);
  int port = -1;
  if (read(portPipe[0], &port, sizeof port) != sizeof port) return -1;
  return port;
}

int serverPort = -1;

// Kilobytes of a "VmRSS:"/"VmHWM:" line of /proc/self/status.
double statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
  }
  return 0;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// Peak over body per round: [reply or reference][records or texts].
std::map<std::string, std::vector<double>> rounds;

// Starts a round: the last round's freed memory leaves the resident size.
double startRound() {
  malloc_trim(0);
  resetPeak();
  return statusKb("VmRSS:");
}

double peakOverBody(double before) {
  return (statusKb("VmHWM:") - before) * 1024.0 / static_cast<double>(kBodyBytes);
}

const char* bodyName(std::int64_t arg) { return arg == 0 ? "records" : "texts"; }

// state.range(0): 0 for the records reply, 1 for the texts reply.
void BM_JsonReplyPeak(benchmark::State& state) {
  const QString path = QString::fromLatin1(bodyName(state.range(0)));
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/").arg(serverPort) + path);
  double ratio = 0;
  for (auto _ : state) {
    const double before = startRound();
    bool done = false;
    bool parsed = false;
    auto job = [&]() -> QCoro::Task<void> {
      const ovk::http::HttpResult result =
          co_await ovk::http::send(ovk::http::HttpRequest::toUrl(ovk::http::HttpRequest::Method::Get, url));
      if (result.hasResponse()) {
        const auto document = result.response().json();
        parsed = document.succeeded() && document.value()["data"].size() > 100;
      }
      done = true;
    };
    auto run = job();
    ovk::bench::runUntil([&] { return done; });
    if (!parsed) state.SkipWithError("the reply was not received and parsed");
    ratio = peakOverBody(before);
    rounds[std::string("reply ") + bodyName(state.range(0))].push_back(ratio);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
  state.counters["body_MiB"] = static_cast<double>(kBodyBytes) / (1024.0 * 1024.0);
  state.counters["peak_over_body"] = ratio;
}

// The reference: the body made in memory and parsed once by HttpResponse::json().
void BM_JsonParsePeakReference(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    const double before = startRound();
    ovk::http::HttpResponse response;
    response.status = 200;
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    const std::string body = state.range(0) == 0 ? recordsBody() : textsBody();
    response.bytes = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
    const auto document = response.json();
    if (!document.succeeded() || document.value()["data"].size() <= 100) {
      state.SkipWithError("the body was not parsed");
    }
    ratio = peakOverBody(before);
    rounds[std::string("reference ") + bodyName(state.range(0))].push_back(ratio);
  }
  state.counters["peak_over_body"] = ratio;
}

// Every round's peak over the body, the reply's beside the reference's.
void printRounds() {
  std::printf("\nResident peak over the body's size, every round\n");
  for (const char* body : {"records", "texts"}) {
    for (const char* kind : {"reply", "reference"}) {
      const auto& all = rounds[std::string(kind) + " " + body];
      std::printf("%-10s %-9s", body, kind);
      for (const double r : all) std::printf(" %6.2f", r);
      std::printf("\n");
    }
  }
}

}  // namespace

BENCHMARK(BM_JsonReplyPeak)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JsonParsePeakReference)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  serverPort = startServerChild();  // before any thread exists
  if (serverPort <= 0) return 2;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printRounds();
  benchmark::Shutdown();
  return 0;
}
