#include "support/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ovk::test {

bool VirtualDisplay::start() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    std::perror("virtual display: pipe");
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("virtual display: fork");
    return false;
  }
  if (pid == 0) {
    // The server picks a free display number itself and writes it to the pipe.
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    std::perror("virtual display: Xvfb");
    _exit(127);
  }
  close(pipeFds[1]);
  _pid = pid;
  std::string number;
  pollfd ready{pipeFds[0], POLLIN, 0};
  while (poll(&ready, 1, 10000) > 0) {
    char c = 0;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (number.empty()) {
    std::fprintf(stderr, "virtual display: Xvfb did not start (installed by scripts/setup-deps)\n");
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

VirtualDisplay::~VirtualDisplay() {
  if (_pid <= 0) return;
  kill(_pid, SIGTERM);
  waitpid(_pid, nullptr, 0);
}

}  // namespace ovk::test
