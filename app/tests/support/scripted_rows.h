#pragma once

// The loop of a table of cases against a scripted devserver.

#include "dev_server.h"

#include <gtest/gtest.h>

namespace ovk::test {

// Runs `check` on each row of `rows` under the row's `name`, with the
// scripts and requests of the row before taken off `server`, so no row
// leans on what another left there.
template <typename Rows, typename Check>
void forEachScriptedRow(dev::DevServer& server, Rows& rows, Check check) {
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearScripts();
    server.clearRequests();
    check(row);
  }
}

}  // namespace ovk::test
