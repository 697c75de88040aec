#include "support/dev_server_fixture.h"

namespace ovk::test {

DevServerTest::DevServerTest() {
  // A constructor cannot use ASSERT_*; a server that did not start fails the
  // test's first request instead, and this says why.
  if (server.start(0) <= 0) ADD_FAILURE() << "the devserver could not listen on 127.0.0.1";
}

QString DevServerTest::baseUrl() const { return QString::fromStdString(server.baseUrl()); }

}  // namespace ovk::test
