#include "services/connectivity_service.h"
#include "support/test_env.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using K = ConnectionKind;

class FakeSource : public ConnectivitySource {
 public:
  std::optional<QList<ConnectionKind>> now = QList<ConnectionKind>{K::Wifi};
  int watched = 0;
  std::optional<QList<ConnectionKind>> current() override { return now; }
  void watch() override { ++watched; }
  void report(const QList<ConnectionKind>& kinds) { Q_EMIT kindsChanged(kinds); }
};

TEST(Connectivity, KindsToOffline) {
  const std::pair<QList<K>, bool> cases[] = {
      {{K::Wifi}, false},
      {{K::Bluetooth}, true},
      {{K::None}, true},
      {{}, true},
      {{K::Bluetooth, K::Ethernet}, false},
      {{K::None, K::Bluetooth}, true},
      {{K::Mobile}, false},
      {{K::Vpn}, false},
      {{K::Other}, false},
  };
  for (const auto& [kinds, offline] : cases)
    EXPECT_EQ(ConnectivityService::offlineFor(kinds), offline) << kinds.size();
}

TEST(Connectivity, PublishesOnlyChanges) {
  auto owned = std::make_unique<FakeSource>();
  FakeSource* source = owned.get();
  ConnectivityService service(std::move(owned));
  QSignalSpy spy(&service, &ConnectivityService::onChange);
  EXPECT_FALSE(service.isOffline()) << "starts online";

  ASSERT_TRUE(test::await(service.init()));
  EXPECT_EQ(source->watched, 1);
  source->report({K::Ethernet});  // still online: nothing
  source->report({K::None});
  source->report({K::Bluetooth});  // still offline: nothing
  source->report({K::Wifi});
  source->now = std::nullopt;  // a failed check counts as offline
  ASSERT_TRUE(test::await(service.init()));
  EXPECT_EQ(source->watched, 1) << "subscribes once";
  EXPECT_TRUE(service.isOffline());

  ASSERT_TRUE(test::spinUntil([&] { return spy.size() >= 3; }));
  QCoreApplication::processEvents();
  ASSERT_EQ(spy.size(), 3);
  EXPECT_EQ(spy[0][0].toBool(), true);
  EXPECT_EQ(spy[1][0].toBool(), false);
  EXPECT_EQ(spy[2][0].toBool(), true);
}

TEST(Connectivity, InterfaceFallbackCountsOnlyUsableInterfaces) {
  const InterfaceState loopback{true, true, true, true, K::Other};
  const InterfaceState down{false, false, false, true, K::Ethernet};
  const InterfaceState noAddress{true, true, false, false, K::Wifi};
  const InterfaceState notRunning{true, false, false, true, K::Wifi};
  const InterfaceState wifi{true, true, false, true, K::Wifi};
  EXPECT_EQ(kindsFromInterfaces({loopback, down, noAddress, notRunning}), QList<K>{K::None});
  EXPECT_EQ(kindsFromInterfaces({loopback, wifi}), QList<K>{K::Wifi});
  EXPECT_EQ(kindsFromInterfaces({}), QList<K>{K::None});
  // The real source always gives an answer on this machine.
  SystemConnectivitySource system;
  EXPECT_TRUE(system.current().has_value());
}

}  // namespace
}  // namespace ovk
