// ovk-devserver: the stand-in back end with its demo data, for the demo run.
//   ovk-devserver [--port N] [--port-file PATH] [--pace BYTES_PER_SECOND] [--long-text] [--large-school]
// --long-text gives a profile, topic, lesson, school and people names of 60
// characters, to look at how the screens hold them; --large-school gives the
// demo school 10,000 students and 200 teachers more. Listens on 127.0.0.1
// (port 0 = a free one), writes the bound port into PATH once listening, and
// stops cleanly on SIGINT or SIGTERM.
#include "dev_server.h"
#include "model/demo_run.h"
#include "model/people_demo.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: ovk-devserver [--port N] [--port-file PATH] [--pace BYTES_PER_SECOND] [--long-text] "
               "[--large-school]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  long long pace = 0;
  std::string portFile;
  bool longText = false;
  bool largeSchool = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--long-text") {
      longText = true;
      continue;
    }
    if (arg == "--large-school") {
      largeSchool = true;
      continue;
    }
    if (arg == "--pace" && i + 1 < argc) {
      const std::string value = argv[++i];
      char* end = nullptr;
      pace = std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || pace < 0) return usage();
      continue;
    }
    if ((arg == "--port" || arg == "--port-file") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--port-file") {
        portFile = value;
        continue;
      }
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 0 || n > 65535) return usage();
      port = static_cast<int>(n);
    } else {
      return usage();
    }
  }

  // Block the stop signals before any thread starts, then wait for one.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  ovk::dev::DevServer server;
  {
    std::lock_guard lock(server.modelMutex());
    ovk::dev::addDemoRunData(server.model());
    if (longText) ovk::dev::useLongTextDemo(server.model());
    if (largeSchool) ovk::dev::addLargeSchool(server.model());
  }
  server.setPace(static_cast<std::size_t>(pace));
  const int bound = server.start(port);
  if (bound < 0) {
    std::cerr << "ovk-devserver: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  if (!portFile.empty()) {
    // Written whole under another name first, so a reader never sees half a number.
    const std::string partial = portFile + ".part";
    {
      std::ofstream out(partial, std::ios::trunc);
      out << bound << "\n";
      if (!out.flush()) {
        std::cerr << "ovk-devserver: cannot write " << portFile << "\n";
        return 1;
      }
    }
    if (std::rename(partial.c_str(), portFile.c_str()) != 0) {
      std::cerr << "ovk-devserver: cannot write " << portFile << ": " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  std::cout << "ovk-devserver listening on " << server.baseUrl() << std::endl;

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.stop();
  return 0;
}
