#pragma once

#include "dev_server.h"

#include <QString>

#include <gtest/gtest.h>

namespace ovk::test {

// A test with its own devserver (demo data loaded) on a free loopback port.
class DevServerTest : public ::testing::Test {
 protected:
  DevServerTest();
  QString baseUrl() const;  // "http://127.0.0.1:<port>"
  // Scripts may read the fixture's own members on the server's threads: the
  // server ends before any of them goes.
  void TearDown() override { server.stop(); }

  ovk::dev::DevServer server;
};

}  // namespace ovk::test
