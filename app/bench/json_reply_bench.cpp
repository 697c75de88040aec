// Peak memory of one large JSON reply: sent by a devserver in a child process
// (so its copies of the body are not counted), received by http::send and
// parsed by HttpResponse::json(). Reports how far the resident peak rises
// over the body's size while the reply and its document are held, for every
// round, beside two references that parse the same body, already in memory,
// once by the same parser: one holds the body once (what holding a body and
// its document costs at least), the other twice, as a body made as text and
// then copied into a response does.
#include "bench_support.h"
#include "core/platform/http/http_client.h"
#include "core/platform/http/http_response.h"
#include "dev_server.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBodyBytes = 30u * 1024 * 1024;

// Appends to a std::string or a QByteArray.
template <typename Out>
void add(Out& out, std::string_view piece) {
  out.append(piece.data(), static_cast<decltype(out.size())>(piece.size()));
}

// A list reply of plain records, as the paged lists send them: the document
// of such small values is several times the text.
template <typename Out>
Out recordsBody() {
  Out body;
  body.reserve(kBodyBytes);
  add(body, R"({"data":[)");
  for (int i = 0; static_cast<std::size_t>(body.size()) < kBodyBytes - 200; ++i) {
    const std::string n = std::to_string(i);
    add(body, (i > 0 ? R"(,{"id":)" : R"({"id":)") + n + R"(,"name":"Learner )" + n +
                  R"(","email":"learner)" + n +
                  R"(@school.test","status":"active","note":"joined the programme in the first term"})");
  }
  add(body, "]}");
  return body;
}

// A reply of a few long texts (notes, embedded documents): the document is
// about the size of the text, so what the reading itself adds shows.
template <typename Out>
Out textsBody() {
  Out body;
  body.reserve(kBodyBytes);
  add(body, R"({"data":[)");
  const std::string text(64 * 1024, 'x');
  for (int i = 0; static_cast<std::size_t>(body.size()) < kBodyBytes - text.size() - 200; ++i)
    add(body, (i > 0 ? ",\"" : "\"") + text + '"');
  add(body, "]}");
  return body;
}

template <typename Out>
Out bodyOf(std::int64_t arg) {
  return arg == 0 ? recordsBody<Out>() : textsBody<Out>();
}

ovk::bench::DevServerChild* server = nullptr;

// Peak over body per round: [reply or reference][records or texts].
std::map<std::string, std::vector<double>> rounds;

double overBody(const ovk::bench::PeakRise& rise) {
  return rise.kb() * 1024.0 / static_cast<double>(kBodyBytes);
}

const char* bodyName(std::int64_t arg) { return arg == 0 ? "records" : "texts"; }

// state.range(0): 0 for the records reply, 1 for the texts reply.
void BM_JsonReplyPeak(benchmark::State& state) {
  const QString path = QString::fromLatin1(bodyName(state.range(0)));
  const QUrl url(server->baseUrl() + QStringLiteral("/api/") + path);
  double ratio = 0;
  for (auto _ : state) {
    const ovk::bench::PeakRise rise;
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
    ratio = overBody(rise);
    rounds[std::string("reply ") + bodyName(state.range(0))].push_back(ratio);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
  state.counters["body_MiB"] = static_cast<double>(kBodyBytes) / (1024.0 * 1024.0);
  state.counters["peak_over_body"] = ratio;
}

// A reference: the body, made in memory, parsed once by HttpResponse::json().
// `copies` 1: made in the response's own bytes; 2: made as a text and copied
// into them, the text held while the document is made.
void parseReference(benchmark::State& state, int copies) {
  double ratio = 0;
  for (auto _ : state) {
    const ovk::bench::PeakRise rise;
    ovk::http::HttpResponse response;
    response.status = 200;
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    std::string text;
    if (copies == 1) {
      response.bytes = bodyOf<QByteArray>(state.range(0));
    } else {
      text = bodyOf<std::string>(state.range(0));
      response.bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    const auto document = response.json();
    if (!document.succeeded() || document.value()["data"].size() <= 100) {
      state.SkipWithError("the body was not parsed");
    }
    ratio = overBody(rise);
    rounds[(copies == 1 ? "one copy " : "two copies ") + std::string(bodyName(state.range(0)))].push_back(
        ratio);
  }
  state.counters["peak_over_body"] = ratio;
}

void BM_ParseOneCopyReference(benchmark::State& state) { parseReference(state, 1); }
void BM_ParseTwoCopiesReference(benchmark::State& state) { parseReference(state, 2); }

// Every round's peak over the body, the reply's beside the references', and
// the reply's median over each reference's (above 1: the reply holds more).
void printRounds() {
  std::printf("\nResident peak over the body's size, every round\n");
  for (const char* body : {"records", "texts"}) {
    for (const char* kind : {"reply", "one copy", "two copies"}) {
      const auto& all = rounds[std::string(kind) + " " + body];
      std::printf("%-8s %-11s", body, kind);
      for (const double r : all) std::printf(" %6.2f", r);
      std::printf("\n");
    }
  }
  std::printf("\nThe reply's median over a reference's\n");
  for (const char* body : {"records", "texts"}) {
    const double reply = ovk::bench::median(rounds[std::string("reply ") + body]);
    for (const char* kind : {"one copy", "two copies"}) {
      const double reference = ovk::bench::median(rounds[std::string(kind) + " " + body]);
      std::printf("%-8s over %-11s %5.2f\n", body, kind, reference > 0 ? reply / reference : 0);
    }
  }
}

}  // namespace

BENCHMARK(BM_JsonReplyPeak)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseOneCopyReference)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ParseTwoCopiesReference)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  // Before any thread exists.
  ovk::bench::DevServerChild child([](ovk::dev::DevServer& server) {
    server.script("GET", "/api/records", ovk::dev::Reply::json(200, recordsBody<std::string>()));
    server.script("GET", "/api/texts", ovk::dev::Reply::json(200, textsBody<std::string>()));
  });
  if (!child.started()) return 2;
  server = &child;
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printRounds();
  benchmark::Shutdown();
  return 0;
}
