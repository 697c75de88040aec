#pragma once

// The legacy lesson flow's local state: the app's boxes in a temporary folder
// (reopened by restartStore as at a new start), a devserver, and a stored
// signed-in user whose id owns the local records.

#include "core/services/app_storage_service.h"
#include "core/shared/helpers/file_helper.h"
#include "core/startup/app_startup.h"
#include "core/vorn/boxes/boxes.h"
#include "demo_model.h"
#include "support/session_fixture.h"

#include <vorn/vorn_impl.h>

#include <QDateTime>
#include <QDir>

#include <mutex>

namespace ovk::test {

class LegacyFlowTest : public SessionTest {
 protected:
  static constexpr const char* kBoxNames[] = {box_names::kLessonTracking,
                                              box_names::kClasses,
                                              box_names::kIdTracker,
                                              box_names::kPasswords,
                                              box_names::kLessonProgressTracker,
                                              box_names::kTopicProgressTracker};

  void SetUp() override {
    SessionTest::SetUp();
    openStore();
  }
  void TearDown() override {
    closeStore();
    SessionTest::TearDown();
  }

  void openStore() {
    auto opened = test::await(startBoxStore(folder.path()));
    ASSERT_TRUE(opened && *opened);
    boxStore = *opened;
  }
  // Everything written so far reaches the files; then the boxes are opened
  // anew from them.
  void restartStore() {
    closeStore();
    openStore();
  }
  void closeStore() {
    if (!boxStore) return;
    const auto closeAll = [](std::shared_ptr<vorn::VornImpl> s) -> QCoro::Task<void> {
      for (const char* name : kBoxNames) {
        if (!s->isBoxOpen(name)) continue;
        const vorn::BoxPtr box = s->getBoxWithoutCheckInternal(name);
        co_await box->close();
      }
    };
    ASSERT_TRUE(test::await(closeAll(boxStore)));
    boxStore.reset();
  }

  // An empty files folder: what a test downloads stays there for the next
  // one in the process.
  static void clearDownloads() {
    QDir(FileHelper::downloadFolder()).removeRecursively();
    FileHelper::createFolder(FileHelper::downloadFolder());
  }

  // The signed-in user (nothing: none stored, so the records belong to 0).
  void setUser(std::optional<qint64> id) {
    if (!id) {
      ASSERT_TRUE(test::await(AppStorageService().deleteAuthUser()).value_or(false));
      return;
    }
    User user;
    user.id = id;
    ASSERT_TRUE(test::await(AppStorageService().storeAuthUser(user)).value_or(false));
  }
  // Stores a token the devserver knows for its demo user.
  std::string signIn(int demoUserId) {
    std::string access;
    {
      std::lock_guard lock(server.modelMutex());
      access = server.model().issueToken(demoUserId);
    }
    Token token;
    token.accessToken = QString::fromStdString(access);
    token.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(1));
    EXPECT_TRUE(test::await(AppStorageService().storeToken(token)).value_or(false));
    return access;
  }

  TempFolder folder;
  std::shared_ptr<vorn::VornImpl> boxStore;
};

}  // namespace ovk::test
