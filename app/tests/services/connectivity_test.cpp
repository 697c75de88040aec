/*
 * Checks how lists of connection kinds become one offline flag and when a change of that flag is
 * published. A source gives the kinds on request through current(), or pushes them with
 * kindsChanged once watch() was called; the service signals onChange when the flag flips. Some
 * tests push kinds by hand through a fake source, others run the system source on a list of
 * interfaces they can edit. The service owns its source, so the raw pointers kept by tests are
 * good only while the service lives.
 */
#include "core/services/connectivity_service.h"
#include "support/test_env.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using K = ConnectionKind;

// The answer to current() and the pushed kinds are independent: report() emits without touching
// now. Setting now to nullopt plays a check that failed, and watched counts the subscriptions.
class FakeSource : public ConnectivitySource {
 public:
  std::optional<QList<ConnectionKind>> now = QList<ConnectionKind>{K::Wifi};
  int watched = 0;
  std::optional<QList<ConnectionKind>> current() override { return now; }
  void watch() override { ++watched; }
  void report(const QList<ConnectionKind>& kinds) { Q_EMIT kindsChanged(kinds); }
};

// One kind other than None or Bluetooth is enough to be online, so Bluetooth with Ethernet is
// online while None with Bluetooth is not. An empty list is offline.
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

  // The source answers Wifi, which matches the online start, so this first check publishes
  // nothing.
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
  // Gives a surplus fourth signal the chance to arrive before the exact count is checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(spy.size(), 3);
  // The three flips come from the None report, the Wifi report and the failed check in the second
  // init().
  EXPECT_EQ(spy[0][0].toBool(), true);
  EXPECT_EQ(spy[1][0].toBool(), false);
  EXPECT_EQ(spy[2][0].toBool(), true);
}

TEST(Connectivity, InterfaceRuleCountsOnlyUsableInterfaces) {
  const InterfaceState loopback{true, true, true, true, K::Other};
  const InterfaceState down{false, false, false, true, K::Ethernet};
  // Differs from wifi only in the fourth flag, as notRunning does only in the second, so each
  // shows that one flag alone rules an interface out.
  const InterfaceState noAddress{true, true, false, false, K::Wifi};
  const InterfaceState notRunning{true, false, false, true, K::Wifi};
  const InterfaceState wifi{true, true, false, true, K::Wifi};
  // With no usable interface left the answer is a list holding None, not an empty list.
  EXPECT_EQ(kindsFromInterfaces({loopback, down, noAddress, notRunning}), QList<K>{K::None});
  EXPECT_EQ(kindsFromInterfaces({loopback, wifi}), QList<K>{K::Wifi});
  EXPECT_EQ(kindsFromInterfaces({}), QList<K>{K::None});
  // The real source always gives an answer on this machine.
  SystemConnectivitySource system;
  // Which kinds come back depends on the machine, so only the presence of an answer is checked.
  EXPECT_TRUE(system.current().has_value());
}

const InterfaceState kWifiUp{true, true, false, true, K::Wifi};

// The platform's network information as it is on a desktop with no network
// manager: the backend loads and then never signals.
void backendThatNeverSignals(QObject*, std::function<void()>) {}

TEST(Connectivity, FollowsTheNetworkWhenTheBackendNeverSignals) {
  // The reader lambda shares this list with the test, so later edits are seen at the source's next
  // read.
  auto interfaces = std::make_shared<QList<InterfaceState>>();  // started offline
  auto owned = std::make_unique<SystemConnectivitySource>(
      [interfaces] { return *interfaces; }, backendThatNeverSignals, std::chrono::milliseconds(1));
  SystemConnectivitySource* source = owned.get();
  ConnectivityService service(std::move(owned));
  QSignalSpy spy(&service, &ConnectivityService::onChange);
  ASSERT_TRUE(test::await(service.init()));
  EXPECT_TRUE(service.isOffline());

  *interfaces = {kWifiUp};
  // A caller that asks now, as the receipt download does, sees the network as it is.
  EXPECT_EQ(source->current(), QList<K>{K::Wifi});
  // The service's flag follows only when the source reports, so it has to be waited for, although
  // current() already sees the new state.
  ASSERT_TRUE(test::spinUntil([&] { return !service.isOffline(); })) << "the network came back";
  interfaces->clear();
  ASSERT_TRUE(test::spinUntil([&] { return service.isOffline(); })) << "the network went away";

  ASSERT_TRUE(test::spinUntil([&] { return spy.size() >= 3; }));
  EXPECT_EQ(spy[0][0].toBool(), true);
  EXPECT_EQ(spy[1][0].toBool(), false);
  EXPECT_EQ(spy[2][0].toBool(), true);
}

// The interval of one hour keeps the timer out of the test, so a report can only come from the
// backend callback.
TEST(Connectivity, BackendSignalChecksAtOnce) {
  auto interfaces = std::make_shared<QList<InterfaceState>>(QList<InterfaceState>{kWifiUp});
  std::function<void()> backendChanged;
  SystemConnectivitySource source([interfaces] { return *interfaces; },
                                  [&](QObject*, std::function<void()> changed) { backendChanged = changed; },
                                  std::chrono::hours(1));
  QList<QList<K>> reported;
  QObject::connect(&source, &ConnectivitySource::kindsChanged,
                   [&](const QList<K>& kinds) { reported << kinds; });
  source.watch();
  // Calling an empty std::function would throw, so the test stops here if watch() did not hand
  // over its callback.
  ASSERT_TRUE(backendChanged);

  backendChanged();
  EXPECT_TRUE(reported.isEmpty()) << "the same kinds are not reported again";
  interfaces->clear();
  // The event loop does not run before the next check, so the report has to be made within this
  // call.
  backendChanged();
  EXPECT_EQ(reported, QList<QList<K>>{{K::None}});
}

}  // namespace
}  // namespace ovk
