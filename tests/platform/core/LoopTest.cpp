/*
 * Checks the order of the phases within a frame and the clocks that scripts see while those phases
 * run. Phase hooks and probes write to one shared trace, which gives the exact sequence of a
 * frame. Frames are stepped with a chosen length or with the default of 1/60 s, against a fixed
 * step of 0.02 s, so the number of fixed steps can be worked out by hand. Time scale, the cap on
 * long frames and the fixed-step context are checked against these numbers.
 */
#include <cmath>

#include "Probe.h"

namespace engine::test {
namespace {

class LoopTest : public EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override { r.Register<Probe>("Probe"); }
  void SetUp() override {
    Trace().clear();
    EngineFixture::SetUp();
  }
};

TEST_F(LoopTest, PhasesRunInOrderAndHooksSitBetweenThem) {
  Ref<GameObject> go = Spawn("A");
  AddProbe(go, "a");
  // Returns a hook that appends its label. The label is captured by value because the hook runs
  // long after this call has returned.
  auto mark = [](std::string s) { return [s] { Trace().push_back(s); }; };
  engine().AddPhaseHook(Phase::BeginFrame, mark("P0"));
  engine().AddPhaseHook(Phase::AfterSceneLoad, mark("P1"));
  engine().AddPhaseHook(Phase::FixedPhysics, mark("P3c"));
  engine().AddPhaseHook(Phase::InputDispatch, mark("P4"));
  engine().AddPhaseHook(Phase::Tweens, mark("P8"));
  engine().AddPhaseHook(Phase::Animation, mark("P9"));
  engine().AddPhaseHook(Phase::Rendering, mark("P13"));
  engine().AddPhaseHook(Phase::AfterDestroy, mark("P16"));
  Trace().clear();
  // A frame of 0.02 s holds exactly one fixed step, so FixedUpdate and the fixed physics hook each
  // appear once.
  StepFrame(0.02);
  const std::vector<std::string> expected = {"P0", "P1", "a.Start", "a.FixedUpdate", "P3c", "P4", "a.Update",
                                             "P8", "P9", "a.LateUpdate", "P13", "P16"};
  EXPECT_EQ(Trace(), expected);
}

TEST_F(LoopTest, ComponentCreatedInAPhaseStartsInTheNextFrame) {
  struct Case {
    Phase phase;
    bool startsSameFrame;
  };
  // AfterSceneLoad comes before the pass that calls Start, so a component made there joins the
  // current frame. The other phases come after that pass, and their components get Awake and
  // OnEnable at once but wait a frame for the rest.
  const Case cases[] = {{Phase::AfterSceneLoad, true}, {Phase::InputDispatch, false}, {Phase::AfterUpdate, false},
                        {Phase::Tweens, false},        {Phase::Rendering, false},    {Phase::EndOfFrame, false}};
  for (const Case& c : cases) {
    Trace().clear();
    bool created = false;
    const Engine::HookId id = engine().AddPhaseHook(c.phase, [&] {
      if (created) return;
      created = true;
      AddProbe(Spawn("late"), "n");
    });
    StepFrame(0.02);
    engine().RemovePhaseHook(id);
    std::vector<std::string> firstFrame = Trace();
    ASSERT_GE(firstFrame.size(), 2u);
    EXPECT_EQ(firstFrame[0], "n.Awake");
    EXPECT_EQ(firstFrame[1], "n.OnEnable");
    if (c.startsSameFrame) {
      EXPECT_EQ(firstFrame, (std::vector<std::string>{"n.Awake", "n.OnEnable", "n.Start", "n.FixedUpdate",
                                                      "n.Update", "n.LateUpdate"}));
    } else {
      EXPECT_EQ(firstFrame.size(), 2u) << "phase " << static_cast<int>(c.phase);
      Trace().clear();
      StepFrame(0.02);
      EXPECT_EQ(Trace(), (std::vector<std::string>{"n.Start", "n.FixedUpdate", "n.Update", "n.LateUpdate"}));
    }
    // The object must be gone before the next case, or its updates would mix into that case's
    // trace.
    Object::Destroy(FindObject("late"));
    Step();
  }
}

// Records the clock values seen in each context. StartCoroutine runs Record straight away, so the
// coroutine reads its delta while still inside the fixed step.
class DeltaRecorder : public MonoBehaviour {
public:
  std::vector<float> fixedDeltas, updateDeltas, fixedTimes, coroutineDeltas;
  std::vector<bool> fixedFlags;
  void FixedUpdate() override {
    fixedDeltas.push_back(Time::deltaTime());
    fixedTimes.push_back(Time::time());
    fixedFlags.push_back(Time::inFixedTimeStep());
    StartCoroutine(Record());
  }
  void Update() override { updateDeltas.push_back(Time::deltaTime()); }
  Coroutine Record() {
    coroutineDeltas.push_back(Time::deltaTime());
    co_return;
  }
};

TEST_F(LoopTest, DeltaTimeIsTheFixedStepInsideTheFixedContext) {
  Ref<DeltaRecorder> r = Spawn<DeltaRecorder>("r");
  Step(10);
  ASSERT_FALSE(r->fixedDeltas.empty());
  for (float d : r->fixedDeltas) EXPECT_EQ(d, 0.02f);
  for (float d : r->coroutineDeltas) EXPECT_EQ(d, 0.02f);
  for (bool f : r->fixedFlags) EXPECT_TRUE(f);
  for (float d : r->updateDeltas) EXPECT_EQ(d, static_cast<float>(1.0 / 60.0));
  // Inside the fixed context Time::time() gives the fixed time, so the last value recorded there
  // equals fixedTime() read from outside.
  EXPECT_EQ(r->fixedTimes.back(), Time::fixedTime());
  EXPECT_FALSE(Time::inFixedTimeStep());
}

class FixedCounter : public MonoBehaviour {
public:
  int fixed = 0;
  void FixedUpdate() override { ++fixed; }
};

TEST_F(LoopTest, SixtyFramesAtSixtyHertzGiveFiftyFixedStepsInAFixedPattern) {
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_EQ(Time::time(), 0.0f);
  Ref<FixedCounter> c = Spawn<FixedCounter>("c");
  std::vector<int> perFrame;
  for (int i = 0; i < 60; ++i) {
    const int before = c->fixed;
    Step();
    perFrame.push_back(c->fixed - before);
  }
  EXPECT_EQ(c->fixed, 50);
  // Fixed steps fall on multiples of 0.02 s. Frame 2 is at 0.0167 and reaches none, frame 3 at
  // 0.0333 reaches 0.02, and so on until frame 7 at 0.1 reaches 0.1. Six frames thus hold five
  // steps, and sixty hold fifty.
  const int pattern[] = {0, 1, 1, 1, 1, 1};
  for (int i = 0; i < 60; ++i) EXPECT_EQ(perFrame[i], pattern[i % 6]) << "frame " << i + 2;
}

TEST_F(LoopTest, TimeScaleDrivesTheFixedStepsAndTheScaledClocks) {
  struct Case {
    float scale;
    int fixedSteps;
  };
  // Sixty frames are one unscaled second. At scale 0.2 that is 0.2 s of scaled time, or 10 steps
  // of 0.02 s.
  for (const Case& tc : {Case{1.0f, 50}, Case{0.2f, 10}, Case{0.0f, 0}}) {
    SetTimeScale(tc.scale);
    Ref<FixedCounter> c = Spawn<FixedCounter>("c");
    Step();  // Start
    const int before = c->fixed;
    const double t0 = Time::timeAsDouble(), u0 = Time::unscaledTimeAsDouble();
    Step(60);
    EXPECT_EQ(c->fixed - before, tc.fixedSteps) << "scale " << tc.scale;
    EXPECT_NEAR(Time::timeAsDouble() - t0, tc.scale * 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTimeAsDouble() - u0, 1.0, 1e-9);
    Object::Destroy(c->gameObject());
  }
}

TEST_F(LoopTest, TimeScaleReadsBackAndRefusesBadValues) {
  SetTimeScale(0.001f);
  EXPECT_EQ(Time::timeScale(), 0.001f);
  SetTimeScale(-1.0f);
  EXPECT_EQ(Time::timeScale(), 0.001f);
  // A negative scale leaves the old value in place, while one that is too large is clamped to 100.
  // Together the two calls log one warning and one error.
  SetTimeScale(250.0f);
  EXPECT_EQ(Time::timeScale(), 100.0f);
  EXPECT_EQ(log().Count(LogLevel::Warning), 1);
  ExpectErrors(1);
}

TEST_F(LoopTest, MaximumDeltaTimeBoundsALongFrame) {
  Ref<FixedCounter> c = Spawn<FixedCounter>("c");
  Step();
  const int before = c->fixed;
  StepFrame(5.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f);
  // The 5 s frame is cut to 1/3 s, which holds at most ceil(16.67) = 17 fixed steps. The realtime
  // clock below is not cut and advances by the full 5 s.
  EXPECT_LE(c->fixed - before, static_cast<int>(std::ceil((1.0 / 3.0) / 0.02)));
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), static_cast<float>(1.0 / 60.0 + 5.0));
}

TEST_F(LoopTest, PlatformIsTheLinuxPlayerOrItsEditorMode) {
  // The editor flag is static and would carry over into other tests, so it is put back at the end.
  // The checks in between use EXPECT, which lets a failure still reach that line.
  const bool wasEditor = Application::isEditor();
  Application::set_isEditor(false);
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  Application::set_isEditor(true);
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxEditor);
  Application::set_isEditor(wasEditor);
}

}  // namespace
}  // namespace engine::test
