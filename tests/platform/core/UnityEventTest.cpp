/*
 * Checks the order in which UnityEvent runs its calls, and how it copes with lists changed during
 * Invoke, dead receivers, throwing listeners, copies and remapped targets. The event asks two
 * hooks whether an owner is alive and where to report an exception; the fixture installs fakes for
 * both before each test and removes them afterwards. Listeners append tags to the fixture's log,
 * and tests compare the whole sequence, which catches a missing, extra or misplaced call at once.
 */
#include "engine/UnityEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// The hooks are plain functions without a context argument, so what the fakes read and write has
// to live outside the fixture. SetUp clears both containers, or one test's entries would leak into
// the next.
std::set<const void*> destroyedObjects;
std::vector<std::string> reportedErrors;

// An address counts as alive until a test inserts it, so nothing has to be destroyed for real.
bool FakeAlive(const void* p) { return destroyedObjects.count(p) == 0; }
// The exception pointer is null when the thrown value is not a std::exception, and the text then
// ends in "?".
void FakeReport(const std::exception* e, std::string_view where) {
  reportedErrors.push_back(std::string(where) + ": " + (e ? e->what() : "?"));
}

class UnityEventTest : public testing::Test {
protected:
  void SetUp() override {
    destroyedObjects.clear();
    reportedErrors.clear();
    detail::SetAliveHook(FakeAlive);
    detail::SetListenerErrorHook(FakeReport);
  }
  void TearDown() override {
    detail::SetAliveHook(nullptr);
    detail::SetListenerErrorHook(nullptr);
  }
  std::vector<std::string> log;
};

// The log pointer must be set before the event fires, since both methods use it unchecked.
struct Receiver {
  virtual ~Receiver() = default;
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void OnFire() { log->push_back(tag); }
  void OnOther() { log->push_back(tag + "-other"); }
};

// Builds a call that logs its tag. The log is captured by reference and must outlive the call,
// while the tag is copied. The alive and rebind members stay at their defaults, and a call without
// an alive check still runs.
PersistentCall<> Persistent(std::vector<std::string>& log, std::string tag, int target = 0) {
  PersistentCall<> call;
  call.description = "Receiver." + tag;
  call.targetInstanceId = target;
  call.call = [&log, tag] { log.push_back(tag); };
  return call;
}

TEST_F(UnityEventTest, PersistentCallsRunFirstThenRuntimeListenersInAddOrder) {
  UnityEvent<> e;
  // The two kinds are added alternately, so plain registration order would give r1, p1, r2, p2 and
  // fail.
  e.AddListener([&] { log.push_back("r1"); });
  e.AddPersistentCall(Persistent(log, "p1"));
  e.AddListener([&] { log.push_back("r2"); });
  e.AddPersistentCall(Persistent(log, "p2"));
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"p1", "p2", "r1", "r2"}));
  EXPECT_EQ(e.GetPersistentEventCount(), 2);
}

TEST_F(UnityEventTest, ListenerAddedDuringInvokeRunsFromTheNextInvoke) {
  UnityEvent<> e;
  bool added = false;
  e.AddListener([&] {
    log.push_back("first");
    // The flag limits the nested add to the first round. Without it, each later Invoke would add
    // one more listener.
    if (!added) {
      added = true;
      e.AddListener([&] { log.push_back("late"); });
    }
  });
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(UnityEventTest, ListenerRemovedDuringInvokeIsSkippedIfItsTurnHasNotCome) {
  UnityEvent<> e;
  // Captured by reference, because the id does not exist until the next listener is added. The
  // first listener reads it when it runs.
  ListenerId second = 0;
  e.AddListener([&] {
    log.push_back("a");
    e.RemoveListener(second);
  });
  second = e.AddListener([&] { log.push_back("b"); });
  e.AddListener([&] { log.push_back("c"); });
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(e.GetRuntimeListenerCount(), 2);
}

TEST_F(UnityEventTest, RemoveAllDuringInvokeSkipsTheRest) {
  UnityEvent<> e;
  e.AddListener([&] {
    log.push_back("a");
    e.RemoveAllListeners();
  });
  e.AddListener([&] { log.push_back("b"); });
  e.AddPersistentCall(Persistent(log, "p"));
  e.Invoke();
  // The second round logs just "p": clearing the runtime listeners leaves persistent calls in
  // place.
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"p", "a", "p"}));
}

TEST_F(UnityEventTest, DestroyedOwnersAndDeadPersistentTargetsAreSkippedSilently) {
  UnityEvent<> e;
  Receiver alive, dead;
  alive.log = dead.log = &log;
  alive.tag = "alive";
  dead.tag = "dead";
  e.AddListener(&dead, &Receiver::OnFire);
  e.AddListener(&alive, &Receiver::OnFire);
  PersistentCall<> gone = Persistent(log, "gone");
  // Two separate checks are at work: a persistent call carries its own alive test, while a runtime
  // listener's owner is looked up through the hook by address.
  gone.alive = [] { return false; };
  e.AddPersistentCall(gone);
  destroyedObjects.insert(&dead);
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"alive"}));
  EXPECT_TRUE(reportedErrors.empty());
}

TEST_F(UnityEventTest, RemoveListenerByOwnerAndMethodRemovesOnlyThatPair) {
  UnityEvent<> e;
  Receiver r;
  r.log = &log;
  r.tag = "r";
  e.AddListener(&r, &Receiver::OnFire);
  e.AddListener(&r, &Receiver::OnOther);
  e.RemoveListener(&r, &Receiver::OnFire);
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"r-other"}));
  // A null owner is refused, and id 0 signals that nothing was added.
  EXPECT_EQ(e.AddListener(static_cast<Receiver*>(nullptr), &Receiver::OnFire), 0u);
}

TEST_F(UnityEventTest, ThrowingListenerIsReportedAndTheNextStillRuns) {
  UnityEvent<> e;
  PersistentCall<> bad = Persistent(log, "bad");
  bad.call = [] { throw std::out_of_range("index 2"); };
  e.AddPersistentCall(bad);
  // An int is not a std::exception, so this takes the null path of the reporter. Runtime listeners
  // have no description and are reported under a general name.
  e.AddListener([] { throw 42; });
  e.AddListener([&] { log.push_back("next"); });
  EXPECT_NO_THROW(e.Invoke());
  EXPECT_EQ(log, (std::vector<std::string>{"next"}));
  EXPECT_EQ(reportedErrors, (std::vector<std::string>{"Receiver.bad: index 2", "UnityEvent listener: ?"}));
}

TEST_F(UnityEventTest, CopyKeepsPersistentCallsAndDropsRuntimeListeners) {
  UnityEvent<> e;
  e.AddPersistentCall(Persistent(log, "p"));
  e.AddListener([&] { log.push_back("r"); });
  UnityEvent<> copy = e;
  copy.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"p"}));
  // Emptying the copy must leave the source's count at 1, which shows that the two lists are
  // separate.
  copy.ClearPersistentCalls();
  EXPECT_EQ(e.GetPersistentEventCount(), 1);
}

TEST_F(UnityEventTest, RemapRebindsPersistentCallsToTheNewTarget) {
  UnityEvent<> e;
  PersistentCall<> call = Persistent(log, "old", 10);
  // The rebind function gets the new id and returns a complete replacement call, not merely a
  // changed id.
  call.rebind = [this](int id) { return Persistent(log, "new" + std::to_string(id), id); };
  e.AddPersistentCall(call);
  // This call has no rebind function, and its id maps to itself, so it must come through
  // unchanged.
  e.AddPersistentCall(Persistent(log, "outside", 99));
  UnityEvent<> copy = e;
  copy.RemapPersistentCalls([](int id) { return id == 10 ? 20 : id; });
  copy.Invoke();
  // Invoking the source after the copy shows that it still holds the old binding.
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"new20", "outside", "old", "outside"}));
  ASSERT_NE(copy.GetPersistentCall(0), nullptr);
  EXPECT_EQ(copy.GetPersistentCall(0)->targetInstanceId, 20);
  EXPECT_EQ(copy.GetPersistentCall(5), nullptr);
}

TEST_F(UnityEventTest, ListenerMayDestroyTheEventItIsCalledFrom) {
  auto e = std::make_unique<UnityEvent<>>();
  // The event is gone once the first listener returns, yet the second must still run, so Invoke
  // cannot rely on the event object for the rest of its loop.
  e->AddListener([&] { e.reset(); });
  e->AddListener([&] { log.push_back("after"); });
  e->Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

struct Vec3 {
  float x, y, z;
};
// Holds a growable member, so a listener's change to a shared instance would be visible to the
// next one.
struct TrickLike {
  std::string name;
  std::vector<int> parts;
};

// Sums its arguments, so that calls from several sources show up in a single total.
struct ShapeReceiver {
  virtual ~ShapeReceiver() = default;
  int ints = 0;
  float floats = 0;
  void OnPair(int i, float f) {
    ints += i;
    floats += f;
  }
};

TEST_F(UnityEventTest, EventShapesPassTheirArgumentsByValue) {
  UnityEvent<bool> onBool;
  bool gotBool = false;
  onBool.AddListener([&](bool b) { gotBool = b; });
  onBool.Invoke(true);
  EXPECT_TRUE(gotBool);

  UnityEvent<int, float> onPair;
  ShapeReceiver r;
  onPair.AddListener(&r, &ShapeReceiver::OnPair);
  PersistentCall<int, float> pc;
  pc.call = [&](int i, float) { r.ints += 10 * i; };
  onPair.AddPersistentCall(pc);
  onPair.Invoke(2, 0.5f);
  // The persistent call adds 10 x 2 and the method adds 2.
  EXPECT_EQ(r.ints, 22);
  EXPECT_FLOAT_EQ(r.floats, 0.5f);

  UnityEvent<Vec3> onVec;
  float y = 0;
  onVec.AddListener([&](Vec3 v) { y = v.y; });
  onVec.Invoke(Vec3{1, 2, 3});
  EXPECT_EQ(y, 2.0f);

  UnityEvent<TrickLike, int> onTrick;
  std::vector<std::string> names;
  onTrick.AddListener([&](TrickLike t, int n) {
    t.parts.push_back(n);  // each listener gets its own copy
    names.push_back(t.name + std::to_string(t.parts.size()));
  });
  onTrick.AddListener([&](TrickLike t, int) { names.push_back(t.name + std::to_string(t.parts.size())); });
  // The first listener grows its copy of parts from 1 to 2 entries, and the second must still see
  // 1.
  onTrick.Invoke(TrickLike{"flip", {1}}, 5);
  EXPECT_EQ(names, (std::vector<std::string>{"flip2", "flip1"}));
}

}  // namespace
}  // namespace engine
