/*
 * Registers factories in an AppScope and follows when their objects are made, replaced and
 * deleted. Constructions and destructors write to one shared list, so a test compares whole
 * sequences. A lookup makes the object, a derived entry pulls in its source first, and a
 * notification from the source replaces the derived object.
 */
#include "core/platform/scope/app_scope.h"

#include "support/test_env.h"

#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// Shared by the whole file, so a test clears it before it relies on its contents.
QStringList events;

struct Source : Notifier {
  ~Source() override { events << QStringLiteral("~Source"); }
};
struct Other : QObject {
  ~Other() override { events << QStringLiteral("~Other"); }
};
struct Derived : QObject {
  explicit Derived(int generation) : generation(generation) {}
  ~Derived() override { events << QStringLiteral("~Derived"); }
  int generation;
};

TEST(AppScopeTest, LazyAndDerivedEntries) {
  events.clear();
  QPointer<Derived> first;
  {
    AppScope scope;
    int made = 0;
    scope.addLazy<Source>([&] {
      events << QStringLiteral("Source");
      return new Source;
    });
    scope.addDerived<Derived, Source>([&](Source&) {
      events << QStringLiteral("Derived");
      return new Derived(++made);
    });
    scope.addLazy<Other>([&] {
      events << QStringLiteral("Other");
      return new Other;
    });
    EXPECT_TRUE(events.isEmpty());  // nothing made before its first lookup
    // find gives null for a type that was not registered, where get throws.
    EXPECT_EQ(scope.find<QTimer>(), nullptr);

    // The derivation makes its source first.
    first = &scope.get<Derived>();
    EXPECT_EQ(events, QStringList({QStringLiteral("Source"), QStringLiteral("Derived")}));
    EXPECT_EQ(&scope.get<Derived>(), first.data());

    int replacements = 0;
    QObject::connect(&scope.replaced<Derived>(), &Notifier::changed, [&] { ++replacements; });
    scope.get<Source>().notifyListeners();
    EXPECT_EQ(scope.get<Derived>().generation, 2);
    EXPECT_EQ(replacements, 1);
    EXPECT_FALSE(first.isNull());  // the old one goes later, not inside the notification
    // No event loop runs here, so the pending deferred deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // Other has to be made, or its destructor would be missing from the list. Clearing afterwards
    // leaves only what the scope's end writes.
    scope.get<Other>();
    events.clear();
  }
  // Deleted in reverse order of registration.
  EXPECT_EQ(events,
            QStringList({QStringLiteral("~Other"), QStringLiteral("~Derived"), QStringLiteral("~Source")}));
}

TEST(AppScopeTest, MisuseIsReported) {
  AppScope scope;
  scope.addLazy<Other>([] { return new Other; });
  // A type can be registered once; a second factory is refused and does not replace the first.
  EXPECT_THROW(scope.addLazy<Other>([] { return new Other; }), std::logic_error);
  EXPECT_THROW(scope.get<Source>(), std::logic_error);
}

}  // namespace
}  // namespace ovk
