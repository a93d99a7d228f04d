/*
 * Checks the order in which SingletoneRegistry::DestroyAll deletes registered singletons. A
 * Recorder is registered as soon as it is constructed and logs its name when deleted, so the log
 * is the deletion order. With no dependencies, singletons go in creation order. A dependency,
 * whether declared through GetDependencies or added with AddDependency, makes the dependent go
 * before its dependency. Further tests cover singletons created during DestroyAll, cycles, pairs
 * naming unregistered objects, random acyclic graphs, and the Singletone<T> accessors. The
 * fixture's TearDown destroys whatever a failing test left registered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "Core/Base/Singletone.h"
#include "Core/Base/SingletoneRegistry.h"
#include "tests/support/FakeSystem.h"

namespace {

using base::SingletoneBase;
using base::SingletoneRegistry;

// A singleton that records its deletion by name.
class Recorder : public SingletoneBase {
 public:
  // Holds a reference to the fixture's log, which must outlive the recorder.
  Recorder(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
  // The name is logged before onDelete runs, so a singleton created in onDelete is logged after
  // its creator.
  ~Recorder() override {
    mLog.push_back(mName);
    if (onDelete) onDelete();
  }
  // Returns the list the test filled in; the registry reads it to order deletion.
  std::vector<SingletoneBase*> GetDependencies() override { return dependencies; }

  std::vector<SingletoneBase*> dependencies;
  // Hook run from the destructor after logging, used to create a singleton in the middle of
  // DestroyAll.
  std::function<void()> onDelete;

 private:
  std::string mName;
  std::vector<std::string>& mLog;
};

class SingletoneRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { SingletoneRegistry::DestroyAll(); }

  // Registered in the order given; owned by the registry.
  std::map<std::string, Recorder*> Make(const std::vector<std::string>& names) {
    std::map<std::string, Recorder*> made;
    // Each new Recorder registers itself, so registration order equals the order of names. The map
    // keeps raw pointers for wiring dependencies but owns nothing.
    for (const auto& name : names) made[name] = new Recorder(name, log);
    return made;
  }

  test::FakeSystem system;
  std::vector<std::string> log;
};

// One ordering scenario: the names in registration order, dependencies returned by
// GetDependencies, pairs passed to AddDependency, and the expected deletion order.
struct OrderCase {
  const char* label;
  std::vector<std::string> registered;
  std::vector<std::pair<std::string, std::string>> declared;  // dependent -> dependency
  std::vector<std::pair<std::string, std::string>> pairs;     // explicit pairs
  std::vector<std::string> deleted;
};

TEST_F(SingletoneRegistryTest, DeletionOrderFollowsDependencies) {
  // When a dependency is registered before its dependent, the two trade places and the names
  // between stay put: d,x,y,a with a depending on d ends a,x,y,d. The seven-name row follows from
  // two such trades, sound with res and then profiles with user.
  const std::vector<OrderCase> cases = {
      {"creation order without dependencies", {"a", "b", "c"}, {}, {}, {"a", "b", "c"}},
      // application, resource manager, log, file manager, user data, profiles, sound
      {"the system's seven singletons",
       {"app", "res", "log", "files", "user", "profiles", "sound"},
       {{"profiles", "user"}, {"sound", "res"}},
       {{"app", "res"}},
       {"app", "sound", "log", "files", "profiles", "user", "res"}},
      {"dependency created later keeps its place", {"a", "b"}, {{"a", "b"}}, {}, {"a", "b"}},
      {"chain registered backwards", {"c", "b", "a"}, {{"a", "b"}, {"b", "c"}}, {}, {"a", "b", "c"}},
      {"swap leaves the singletons between in place", {"d", "x", "y", "a"}, {{"a", "d"}}, {}, {"a", "x", "y", "d"}},
      {"explicit pair alone", {"m", "n"}, {}, {{"n", "m"}}, {"n", "m"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    log.clear();
    auto made = Make(c.registered);
    // Declared dependencies are returned by GetDependencies, while pairs go straight to the
    // registry. Both mean the dependent is deleted before its dependency.
    for (const auto& [dependent, dependency] : c.declared)
      made[dependent]->dependencies.push_back(made[dependency]);
    for (const auto& [dependent, dependency] : c.pairs)
      SingletoneRegistry::AddDependency(made[dependent], made[dependency]);
    // DestroyAll runs once per case inside the loop and must leave the registry empty, so that
    // each case starts with only its own singletons.
    SingletoneRegistry::DestroyAll();
    EXPECT_EQ(log, c.deleted);
    EXPECT_TRUE(SingletoneRegistry::Singletones().empty());
  }
}

TEST_F(SingletoneRegistryTest, SingletonCreatedDuringDestroyAllIsDeletedInItsTurn) {
  auto made = Make({"a", "b"});
  // The new singleton registers while DestroyAll is running. It is deleted after those already
  // registered, not left behind.
  made["a"]->onDelete = [this] { new Recorder("late", log); };
  SingletoneRegistry::DestroyAll();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "late"}));
}

TEST_F(SingletoneRegistryTest, DependencyCreatedByGetDependenciesJoinsTheSort) {
  // Like the profile store, which creates the user-data container when it is missing.
  class Owner : public Recorder {
   public:
    explicit Owner(std::vector<std::string>& log) : Recorder("owner", log), mLog(log) {}
    std::vector<SingletoneBase*> GetDependencies() override {
      // Creates the dependency on the first call only, so a repeated call returns the same object
      // instead of making another. It is registered after owner yet must be deleted after it.
      if (!mCreated) mCreated = new Recorder("created", mLog);
      return {mCreated};
    }

   private:
    std::vector<std::string>& mLog;
    Recorder* mCreated = nullptr;
  };
  new Owner(log);
  SingletoneRegistry::DestroyAll();
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "created"}));
}

// a and b depend on each other, and c on itself. The registry reports a cycle to the debug output
// and still deletes all three, in an order the test leaves open.
TEST_F(SingletoneRegistryTest, CycleIsReportedAndEverySingletonStillDeleted) {
  auto made = Make({"a", "b", "c"});
  made["a"]->dependencies = {made["b"]};
  made["b"]->dependencies = {made["a"]};
  SingletoneRegistry::AddDependency(made["c"], made["c"]);
  SingletoneRegistry::DestroyAll();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_NE(system.debugOutput.find("cycle"), std::string::npos);
}

TEST_F(SingletoneRegistryTest, PairWithUnregisteredMemberIsIgnored) {
  auto made = Make({"a", "b"});
  // Only its address is used: the registry never dereferences pair members.
  alignas(Recorder) unsigned char storage[sizeof(Recorder)];
  // The storage never holds a constructed Recorder; it only supplies an address that was never
  // registered.
  auto* ghost = reinterpret_cast<SingletoneBase*>(storage);
  SingletoneRegistry::AddDependency(ghost, made["a"]);
  SingletoneRegistry::AddDependency(made["b"], ghost);
  // Both pairs are dropped, so a and b keep their creation order.
  SingletoneRegistry::DestroyAll();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

// Each round builds a random acyclic graph over 2 to 11 singletons, since random() % 10 gives 0 to
// 9. It then checks that every dependent is deleted before its dependency. The fixed seed makes
// every run go through the same 300 rounds.
TEST_F(SingletoneRegistryTest, RandomAcyclicGraphsSettleWithDependentsFirst) {
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + static_cast<int>(random() % 10);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(std::to_string(i));
    // Edges only from a lower to a higher number keep the graph acyclic; registration
    // order is shuffled independently.
    std::vector<std::string> order = names;
    std::shuffle(order.begin(), order.end(), random);
    log.clear();
    auto made = Make(order);
    std::vector<std::pair<int, int>> edges;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        if (random() % 3 == 0) edges.push_back({a, b});
    for (auto [a, b] : edges) {
      // About one edge in four goes through AddDependency, and the rest through GetDependencies,
      // so both kinds mix in one sort.
      if (random() % 4 == 0)
        SingletoneRegistry::AddDependency(made[names[a]], made[names[b]]);
      else
        made[names[a]]->dependencies.push_back(made[names[b]]);
    }
    SingletoneRegistry::DestroyAll();
    ASSERT_EQ(log.size(), static_cast<std::size_t>(n));
    std::map<std::string, std::size_t> deletedAt;
    for (std::size_t i = 0; i < log.size(); ++i) deletedAt[log[i]] = i;
    for (auto [a, b] : edges) EXPECT_LT(deletedAt[names[a]], deletedAt[names[b]]) << "round " << round;
  }
  // Acyclic graphs produce no cycle report, and no other debug output either.
  EXPECT_EQ(system.debugOutput, "");
}

// A Singletone<T> whose member has a default value, used to show that the instance made after
// DestroyAll is freshly constructed.
struct Service : base::Singletone<Service> {
  int value = 7;
};

// Existing returns null before the first Instance call and again after DestroyAll. Instance
// creates the object on demand, registers it, and returns that same object on later calls.
TEST_F(SingletoneRegistryTest, InstanceIsCreatedOnceAndClearedWhenDeleted) {
  EXPECT_EQ(Service::Existing(), nullptr);
  Service* first = Service::Instance();
  EXPECT_EQ(Service::Instance(), first);
  EXPECT_EQ(SingletoneRegistry::Singletones().size(), 1u);
  SingletoneRegistry::DestroyAll();
  EXPECT_EQ(Service::Existing(), nullptr);
  EXPECT_EQ(Service::Instance()->value, 7);  // a fresh one, not freed memory
}

}  // namespace
