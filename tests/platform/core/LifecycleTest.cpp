/*
 * Checks when components receive their callbacks as objects are built, activated, disabled and
 * destroyed. Probe components append "label.Callback" entries to a shared trace, which the tests
 * clear just before the part they want to compare. Step advances the engine by frames, so effects
 * that are put off until a later phase or the end of the frame show up only after it. Small helper
 * behaviours cover self-destruction, failing updates, coroutines and timed invokes.
 */
#include "Probe.h"

#include "engine/detail/SceneBuild.h"

namespace engine::test {
namespace {

// ProbeA and ProbeB add no behaviour. They exist to have registered names of their own, since
// execution order is set by type name.
class ProbeA : public Probe {};
class ProbeB : public Probe {};

// The first instance to awake stores itself, and a later one destroys its own GameObject instead.
// A destroyed instance makes the stored Ref read as null, so the next one to awake would take its
// place.
class Singleton : public MonoBehaviour {
public:
  static Ref<Singleton>& Instance() {
    static Ref<Singleton> instance;
    return instance;
  }
  bool started = false;
  void Awake() override {
    if (Instance() && Instance().get() != this) {
      Destroy(gameObject());
      return;
    }
    Instance() = Ref<Singleton>(this);
  }
  void Start() override { started = true; }
};

// The missing reference is left unassigned, so each Update counts itself first and then throws at
// the dereference. The counter therefore shows that the call was made even though it failed.
class Thrower : public MonoBehaviour {
public:
  Ref<Transform> missing;
  int updates = 0;
  void Update() override {
    ++updates;
    missing->set_position(Vector3::zero());
  }
};

// Counts coroutine resumes and invoke calls separately, because deactivation and pausing affect
// the two differently.
class Looper : public MonoBehaviour {
public:
  int steps = 0, ticks = 0;
  std::vector<int> tickFrames;
  Coroutine Loop() {
    while (true) {
      ++steps;
      co_yield nullptr;
    }
  }
  void Tick() {
    ++ticks;
    tickFrames.push_back(Time::frameCount());
  }
  // StartCoroutine and InvokeRepeating are given strings in these tests, so both methods need a
  // registered name.
  static void Reflect(TypeBuilder<Looper>& b) { b.Method("Tick", &Looper::Tick).CoroutineMethod("Loop", &Looper::Loop); }
};

class LifecycleTest : public EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override {
    r.Register<Probe>("Probe");
    r.Register<ProbeA, Probe>("ProbeA");
    r.Register<ProbeB, Probe>("ProbeB");
    r.Register<Singleton>("Singleton");
    r.Register<Thrower>("Thrower");
    r.Register<Looper>("Looper");
  }
  void SetUp() override {
    Trace().clear();
    // The static handle outlives a single test, so one left by an earlier test is dropped before
    // the new engine is set up.
    Singleton::Instance() = {};
    EngineFixture::SetUp();
  }
};

TEST_F(LifecycleTest, SceneObjectsAwakeInExecutionOrderBeforeAnyStart) {
  engine().SetExecutionOrder("ProbeA", 10);
  // Lower values run first: ProbeB at -5, the plain Probe without a set order, then ProbeA at 10.
  // That puts b first although it sits on the child object and was added last.
  engine().SetExecutionOrder("ProbeB", -5);
  const int scene = detail::ActiveSceneIndex();
  Ref<GameObject> g1 = detail::CreateObjectUnawakened("one", nullptr, scene);
  Ref<GameObject> g2 = detail::CreateObjectUnawakened("two", g1.get(), scene);
  const TypeRegistry& types = engine().types();
  // A probe takes its label from this shared value when it is created, so the label must be set
  // before each add.
  NextProbeLabel() = "a";
  detail::AddComponentUnawakened(*g1, *types.Find("ProbeA"));
  NextProbeLabel() = "p";
  detail::AddComponentUnawakened(*g1, *types.Find("Probe"));
  NextProbeLabel() = "b";
  detail::AddComponentUnawakened(*g2, *types.Find("ProbeB"));
  NextProbeLabel() = "probe";
  // Objects built this way stay invisible to Find until they have been awakened.
  EXPECT_FALSE(GameObject::Find("one"));
  // Passing the root is enough, as its child "two" is awakened along with it.
  const Ref<GameObject> roots[] = {g1};
  detail::AwakeNewObjects(roots);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"b.Awake", "b.OnEnable", "p.Awake", "p.OnEnable", "a.Awake",
                                               "a.OnEnable"}));
  Trace().clear();
  Step();
  // Only the first three entries are compared, because the same frame goes on to the update
  // callbacks.
  EXPECT_EQ(std::vector<std::string>(Trace().begin(), Trace().begin() + 3),
            (std::vector<std::string>{"b.Start", "p.Start", "a.Start"}));
}

TEST_F(LifecycleTest, DuplicateSingletonDestroysItselfInAwake) {
  Ref<GameObject> first = Spawn("first");
  Ref<Singleton> s1 = first->AddComponent<Singleton>();
  Step();
  Ref<GameObject> second = Spawn("second");
  Ref<Singleton> s2 = second->AddComponent<Singleton>();
  // Destroy only marks the object, so it still accepts a component and awakens it within this
  // frame. The mark does keep that component from ever reaching Start.
  Ref<Probe> neighbour = AddProbe(second, "n");
  EXPECT_EQ(Trace(), (std::vector<std::string>{"n.Awake", "n.OnEnable"}));
  EXPECT_TRUE(s2);  // marked, not yet destroyed
  Step();
  EXPECT_FALSE(s2);
  EXPECT_FALSE(second);
  EXPECT_FALSE(neighbour);
  EXPECT_TRUE(s1->started);
  EXPECT_EQ(Singleton::Instance(), s1);
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "n.Start"), 0);
}

TEST_F(LifecycleTest, DestroyedHandlesReadNullFromTheEndOfTheFrameAndImmediateAtOnce) {
  Ref<Probe> deferred = AddProbe(Spawn("d"), "d");
  Ref<Probe> immediate = AddProbe(Spawn("i"), "i");
  Object::Destroy(deferred->gameObject());
  EXPECT_TRUE(deferred);
  Object::DestroyImmediate(immediate->gameObject());
  EXPECT_FALSE(immediate);
  EXPECT_TRUE(immediate == nullptr);
  immediate->label = "still reachable";  // memory lives until the end of the frame
  EXPECT_EQ(immediate->label, "still reachable");
  // The arrow operator still reaches the memory at this point, but the accessors check the
  // destroyed state themselves and throw.
  EXPECT_THROW(immediate->transform(), MissingReference);
  EXPECT_THROW(immediate->gameObject(), MissingReference);
  Trace().clear();
  Step();
  EXPECT_FALSE(deferred);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"d.OnDisable", "d.OnDestroy"}));
  // Once the frame has ended the memory is gone too, so now the arrow operator itself throws.
  EXPECT_THROW(immediate->label = "x", MissingReference);
  EXPECT_THROW(deferred.get_checked(), MissingReference);
}

TEST_F(LifecycleTest, MissingReferenceIsLoggedOncePerCallAndUpdateRunsAgain) {
  Ref<Thrower> t = Spawn<Thrower>("Root");
  Step(3);
  EXPECT_EQ(t->updates, 3);
  // One error per frame over three frames shows that a throwing Update neither disables the
  // component nor silences later reports.
  ExpectErrors(3);
  ASSERT_FALSE(log().lines().empty());
  EXPECT_EQ(log().lines().front().text, "MissingReference in Thrower.Update on Root: Ref<Transform> is null");
}

TEST_F(LifecycleTest, SetActiveVisitsAThreeLevelHierarchyDepthFirst) {
  Ref<GameObject> root = Spawn("root");
  Ref<GameObject> child = Spawn("child", Ref<Transform>(&root->transform()));
  Ref<GameObject> grandchild = Spawn("grandchild", Ref<Transform>(&child->transform()));
  AddProbe(root, "r");
  AddProbe(child, "c");
  AddProbe(grandchild, "g");
  Trace().clear();
  root->SetActive(false);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.OnDisable", "c.OnDisable", "g.OnDisable"}));
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_TRUE(grandchild->activeSelf());
  Trace().clear();
  // The child is already inactive through its parent, so this only changes its own flag and adds
  // nothing to the trace. When the root comes back, the child and grandchild stay off.
  child->SetActive(false);
  root->SetActive(true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.OnEnable"}));
  Trace().clear();
  child->SetActive(true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"c.OnEnable", "g.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentsOnAnInactiveObjectAwakeAtFirstActivation) {
  Ref<GameObject> go = Spawn("go");
  go->SetActive(false);
  AddProbe(go, "p");
  EXPECT_TRUE(Trace().empty());
  go->SetActive(true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivationStopsCoroutinesButNotInvokes) {
  Ref<Looper> l = Spawn<Looper>("l");
  Step();
  l->StartCoroutine("Loop");
  l->InvokeRepeating("Tick", 0.0f, 1.0f / 60.0f);
  Step(2);
  const int steps = l->steps;
  l->gameObject()->SetActive(false);
  // Ticks are read after the deactivation and steps before it. With a rate of one frame, the three
  // following frames must add exactly three ticks while the step count stands still.
  const int ticks = l->ticks;
  Step(3);
  EXPECT_EQ(l->steps, steps);
  EXPECT_EQ(l->ticks, ticks + 3);
  EXPECT_TRUE(l->IsInvoking("Tick"));
}

TEST_F(LifecycleTest, StartCoroutineOnAnInactiveObjectFailsWithOneError) {
  Ref<Looper> l = Spawn<Looper>("l");
  l->gameObject()->SetActive(false);
  CoroutineHandle h = l->StartCoroutine("Loop");
  EXPECT_FALSE(h.running());
  EXPECT_EQ(l->steps, 0);
  ExpectErrors(1);
}

TEST_F(LifecycleTest, InvokeRepeatingFiresTheSameFrameThenEveryFourthFrameAndNotWhilePaused) {
  Ref<Looper> l = Spawn<Looper>("l");
  Step();
  const int first = Time::frameCount() + 1;
  // The hook runs each frame, so the flag limits it to one registration. With zero delay, an
  // invoke registered after Update is still due in the same frame, which is why the first tick
  // falls in the frame numbered first.
  engine().AddPhaseHook(Phase::AfterUpdate, [l, done = false]() mutable {
    if (done) return;
    done = true;
    l.get_checked()->InvokeRepeating("Tick", 0.0f, 0.066f);
  });
  Step(13);
  EXPECT_EQ(l->tickFrames, (std::vector<int>{first, first + 4, first + 8, first + 12}));
  // Invokes follow scaled time, so at scale 0 the next due time is never reached and the count
  // stays at 4.
  SetTimeScale(0.0f);
  Step(10);
  EXPECT_EQ(l->ticks, 4);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesButKeepsItsInvokes) {
  Ref<Looper> l = Spawn<Looper>("l");
  Ref<Probe> p = AddProbe(Spawn("p"), "p");
  Step();
  l->InvokeRepeating("Tick", 0.0f, 1.0f / 60.0f);
  p->set_enabled(false);
  l->set_enabled(false);
  Trace().clear();
  Step(2);
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(l->ticks, 2);
}

}  // namespace
}  // namespace engine::test
