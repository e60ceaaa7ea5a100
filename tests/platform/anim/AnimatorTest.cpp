/*
 * Drives the Animator and the legacy Animation component through chosen frame times and checks
 * state, pose and events. Clips and controllers are built from JSON: a clip goes into a map by
 * name, and the controller's resolver looks it up there, so clips must exist before the controller
 * that names them. The rig puts the component and an event receiver on a root whose child Hips is
 * the target of the curves. Tests then step frames and read the child's transform or the
 * receiver's counters.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// Target for clip events. calls keeps the order of the handlers that log there, and Contacts
// counts on both sides of its yield so a test can tell started from resumed.
class EventReceiver : public MonoBehaviour {
public:
  int hits = 0, routineSteps = 0;
  float lastValue = -1.0f;
  std::vector<std::string> calls;
  void Hit() { ++hits; calls.push_back("Hit"); }
  void Safe() { calls.push_back("Safe"); }
  void Finished() { calls.push_back("Finished"); }
  void Value(float v) { lastValue = v; }
  Coroutine Contacts() {
    ++routineSteps;
    co_yield nullptr;
    ++routineSteps;
  }
};

class AnimatorTest : public test::EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override {
    // Clip events find their handler by these registered strings, so a function name in a clip
    // must match one here.
    r.Register<EventReceiver>("EventReceiver")
        .Method("Hit", &EventReceiver::Hit)
        .Method("Safe", &EventReceiver::Safe)
        .Method("Finished", &EventReceiver::Finished)
        .Method("Value", &EventReceiver::Value)
        .CoroutineMethod("Contacts", &EventReceiver::Contacts);
  }

  // Fails the test on any parse problem, then stores the clip under name for Controller to
  // resolve; a second clip with the same name replaces the first.
  Ref<AnimationClip> Clip(const std::string& name, const char* json) {
    std::vector<ParseProblem> problems;
    Ref<AnimationClip> c = AnimationClip::FromJson(nlohmann::json::parse(json), name, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].field + ": " + problems[0].message);
    clips[name] = c;
    return c;
  }

  // With problemsOut the caller takes over the problems and may expect them; without it any
  // problem fails the test. An unknown clip name resolves to an empty Ref, which the parser
  // reports as a problem.
  Ref<RuntimeAnimatorController> Controller(const char* json, std::vector<ParseProblem>* problemsOut = nullptr) {
    std::vector<ParseProblem> problems;
    auto resolve = [this](const std::string& ref, const std::string&) { return clips.count(ref) ? clips[ref] : Ref<AnimationClip>(); };
    Ref<RuntimeAnimatorController> c = RuntimeAnimatorController::FromJson(nlohmann::json::parse(json), "test", resolve, problems);
    if (problemsOut) *problemsOut = problems;
    else EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].field + ": " + problems[0].message);
    return c;
  }

  // A rider with a child bone, the animator and the event receiver on the root.
  Ref<Animator> Rig(Ref<RuntimeAnimatorController> c) {
    Ref<GameObject> root = Spawn("Rider");
    Spawn("Hips", Ref<Transform>(&root->transform()));
    // receiver is overwritten by each rig, so it and Hips() refer to the newest one.
    receiver = root->AddComponent<EventReceiver>();
    Ref<Animator> a = root->AddComponent<Animator>();
    a->runtimeAnimatorController = c;
    return a;
  }

  Transform& Hips() { return *receiver->transform().Find("Hips"); }

  std::map<std::string, Ref<AnimationClip>> clips;
  Ref<EventReceiver> receiver;
};

// Idle goes to Ride by a bool, a trick needs its trigger and index 1 together from whatever state
// is playing, and the trick leaves by exit time alone. No transition leads back to Idle.
constexpr const char* kRiderController = R"({ "format": 1,
  "parameters": [ { "name": "Riding", "type": "Bool" }, { "name": "TrickIndex", "type": "Int" },
                  { "name": "TrickTrigger", "type": "Trigger" } ],
  "layers": [ { "name": "Base Layer", "default": "Idle",
    "states": [ { "name": "Idle", "clip": "idle" }, { "name": "Ride", "clip": "ride" },
                { "name": "Trick01", "clip": "trick", "tag": "Trick" } ],
    "transitions": [
      { "from": "Idle", "to": "Ride", "conditions": [ { "param": "Riding", "mode": "If" } ] },
      { "from": "Any", "to": "Trick01", "conditions": [ { "param": "TrickTrigger", "mode": "If" },
                                                         { "param": "TrickIndex", "mode": "Equals", "value": 1 } ] },
      { "from": "Trick01", "to": "Ride", "hasExitTime": true, "exitTime": 1.0 } ] } ] })";

class RiderTest : public AnimatorTest {
protected:
  void SetUp() override {
    AnimatorTest::SetUp();
    // Each clip holds the x of Hips at its own constant, 0 for idle, 1 for ride and 2 for trick,
    // so the pose shows which state is playing.
    Clip("idle", R"({ "format": 1, "length": 1, "loop": true,
        "curves": [ { "path": "Hips", "property": "localPosition.x", "keys": [[0, 0], [1, 0]] } ] })");
    Clip("ride", R"({ "format": 1, "length": 1, "loop": true,
        "curves": [ { "path": "Hips", "property": "localPosition.x", "keys": [[0, 1], [1, 1]] } ] })");
    Clip("trick", R"({ "format": 1, "length": 0.5, "loop": false,
        "events": [ { "time": 0.3, "function": "Safe" }, { "time": 0.5, "function": "Finished" } ],
        "curves": [ { "path": "Hips", "property": "localPosition.x", "keys": [[0, 2], [0.5, 2]] } ] })");
    animator = Rig(Controller(kRiderController));
    Step();
  }
  bool In(const char* state) { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }
  Ref<Animator> animator;
};

TEST_F(RiderTest, PlayTakesEffectAtTheNextUpdate) {
  animator->Play("Ride");
  EXPECT_TRUE(In("Idle"));
  Step();
  EXPECT_TRUE(In("Ride"));
  EXPECT_TRUE(In("Base Layer.Ride"));
  EXPECT_FLOAT_EQ(Hips().localPosition().x, 1.0f);
}

TEST_F(RiderTest, TriggerPersistsUntilATransitionConsumesIt) {
  animator->SetTrigger("TrickTrigger");
  Step(5);  // TrickIndex is 0: the Any transition does not hold, the trigger stays set
  EXPECT_TRUE(In("Idle"));
  // The trigger set five frames ago now meets its second condition, so the transition fires
  // without another SetTrigger.
  animator->SetInteger("TrickIndex", 1);
  Step();
  EXPECT_TRUE(In("Trick01"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Trick"));
  StepSeconds(0.6);  // back to Ride by exit time; the consumed trigger does not restart the trick
  EXPECT_TRUE(In("Ride"));
  Step(3);
  EXPECT_TRUE(In("Ride"));
}

TEST_F(RiderTest, ResetTriggerClearsAPendingTrigger) {
  // Setting by hash and clearing by name reach the same parameter. The index is set afterwards so
  // that only the missing trigger holds the transition back.
  animator->SetTrigger(Animator::StringToHash("TrickTrigger"));
  animator->ResetTrigger("TrickTrigger");
  animator->SetInteger("TrickIndex", 1);
  Step(2);
  EXPECT_TRUE(In("Idle"));
}

TEST_F(RiderTest, AnyTransitionDoesNotReenterThePlayingState) {
  animator->SetInteger("TrickIndex", 1);
  animator->SetTrigger("TrickTrigger");
  Step();
  ASSERT_TRUE(In("Trick01"));
  StepFrame(0.2);
  // The trick is 0.5 s long, so 0.2 s puts it near 0.4. A restart would drop normalizedTime
  // towards 0, which is why a later value proves the state ran on.
  const float before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  animator->SetTrigger("TrickTrigger");
  Step();
  EXPECT_TRUE(In("Trick01"));
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
}

TEST_F(RiderTest, ExitTimeLeavesTheTrickOnlyAfterItsEndEvent) {
  animator->SetInteger("TrickIndex", 1);
  animator->SetTrigger("TrickTrigger");
  Step();
  receiver->calls.clear();
  // 0.35 s passes the event at 0.3 but not the end at 0.5. The next 0.2 s goes beyond the end, so
  // one update both fires Finished and takes the exit transition, without losing the event.
  StepFrame(0.35);
  EXPECT_TRUE(In("Trick01"));
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"Safe"});
  StepFrame(0.2);
  EXPECT_TRUE(In("Ride"));
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Safe", "Finished"}));
  StepSeconds(1.0);
  EXPECT_EQ(receiver->calls.size(), 2u);  // the end event fired once
}

TEST_F(RiderTest, SpeedZeroFreezesTimeEventsAndTransitions) {
  animator->SetInteger("TrickIndex", 1);
  animator->SetTrigger("TrickTrigger");
  Step();
  StepFrame(0.1);
  const float t = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  animator->speed = 0.0f;
  animator->SetBool("Riding", true);
  // Two seconds are four clip lengths, yet at speed 0 normalizedTime stays at t, no event fires
  // and the exit time is not reached.
  StepSeconds(2.0);
  EXPECT_TRUE(In("Trick01"));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
  EXPECT_TRUE(receiver->calls.empty());
  animator->speed = 1.0f;
  StepSeconds(1.0);
  EXPECT_TRUE(In("Ride"));
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Safe", "Finished"}));
}

TEST_F(RiderTest, KeepStateOnDisableDecidesWhatReenableRestores) {
  // The false pass runs first and ends with state and parameters back at their defaults, so the
  // true pass begins from Idle on the same animator.
  for (bool keep : {false, true}) {
    animator->keepAnimatorControllerStateOnDisable = keep;
    animator->Play("Ride");
    animator->SetBool("Riding", true);
    Step();
    animator->set_enabled(false);
    animator->SetInteger("TrickIndex", 7);  // written while disabled
    Step();
    animator->set_enabled(true);
    // Checked before any further step: the restore or reset happens while enabling. Without
    // keeping, even the 7 written while disabled is lost.
    EXPECT_EQ(In("Ride"), keep) << "keep " << keep;
    EXPECT_EQ(animator->GetBool("Riding"), keep);
    EXPECT_EQ(animator->GetInteger("TrickIndex"), keep ? 7 : 0);
  }
}

TEST_F(RiderTest, AnimatedTransformsAreRewrittenAndOthersKeepCodeWrites) {
  animator->Play("Ride");
  Step();
  Hips().set_localPosition(Vector3(5.0f, 3.0f, 0.0f));
  Step();
  EXPECT_FLOAT_EQ(Hips().localPosition().x, 1.0f);  // animated: rewritten every update
  EXPECT_FLOAT_EQ(Hips().localPosition().y, 3.0f);  // not animated: the code's value stays
}

TEST_F(RiderTest, UnknownParametersAndStatesWarnAndChangeNothing) {
  animator->SetFloat("Nope", 1.0f);
  animator->SetFloat("Riding", 1.0f);  // wrong type
  animator->Play("Nowhere");
  Step();
  EXPECT_TRUE(In("Idle"));
  // One warning for each of the three calls above: unknown parameter, parameter of another type,
  // unknown state. A layer index out of range throws instead.
  EXPECT_EQ(log().Count(LogLevel::Warning), 3);
  EXPECT_THROW(animator->GetCurrentAnimatorStateInfo(3), IndexOutOfRange);
}

// Each case builds a controller with one condition from A to B and checks whether B is reached. No
// default state is named, so the first one listed, A, is entered. Equal values fail both Greater
// and Less.
TEST_F(AnimatorTest, ConditionModesCompareParameters) {
  struct Case {
    const char* type;
    const char* mode;
    float value;
    float written;
    bool moves;
  };
  const Case cases[] = {
      {"Float", "Greater", 0.5f, 0.6f, true}, {"Float", "Greater", 0.5f, 0.5f, false},
      {"Float", "Less", 0.5f, 0.4f, true},    {"Float", "Less", 0.5f, 0.5f, false},
      {"Int", "Equals", 2.0f, 2.0f, true},    {"Int", "Equals", 2.0f, 3.0f, false},
      {"Int", "NotEqual", 2.0f, 3.0f, true},  {"Int", "NotEqual", 2.0f, 2.0f, false},
      {"Int", "Greater", 2.0f, 3.0f, true},   {"Bool", "IfNot", 0.0f, 0.0f, true},
      {"Bool", "IfNot", 0.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    const std::string json = std::string(R"({ "format": 1, "parameters": [ { "name": "P", "type": ")") + c.type +
                             R"(", "default": )" + (std::string(c.type) == "Bool" ? "true" : "0") + R"( } ],
      "layers": [ { "name": "L", "states": [ { "name": "A" }, { "name": "B" } ],
        "transitions": [ { "from": "A", "to": "B", "conditions": [ { "param": "P", "mode": ")" + c.mode +
                             R"(", "value": )" + std::to_string(c.value) + R"( } ] } ] } ] })";
    Ref<Animator> a = Rig(Controller(json.c_str()));
    // The parameter is written before the animator's first update and must survive its start.
    if (std::string(c.type) == "Float") a->SetFloat("P", c.written);
    if (std::string(c.type) == "Int") a->SetInteger("P", static_cast<int>(c.written));
    if (std::string(c.type) == "Bool") a->SetBool("P", c.written != 0.0f);
    Step(2);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), c.moves) << c.type << " " << c.mode << " " << c.written;
  }
}

TEST_F(AnimatorTest, LoopingClipEventsFireOncePerCrossingAcrossWraps) {
  Clip("loop", R"({ "format": 1, "length": 0.5, "loop": true,
      "events": [ { "time": 0.12, "function": "Hit" }, { "time": 0.37, "function": "Value", "float": 2.5 } ] })");
  Rig(Controller(R"({ "format": 1, "layers": [ { "name": "L", "states": [ { "name": "S", "clip": "loop" } ] } ] })"));
  Step();  // frame of Start: the first update
  receiver->hits = 0;
  // 1.2 s over a 0.5 s loop crosses the Hit event at 0.12, 0.62 and 1.12, giving three hits; the
  // next would be at 1.62.
  for (int i = 0; i < 24; ++i) StepFrame(0.05);  // about 1.2 s more
  EXPECT_EQ(receiver->hits, 3);
  EXPECT_FLOAT_EQ(receiver->lastValue, 2.5f);
}

TEST_F(AnimatorTest, EventAtTimeZeroFiresWhenTheStateStarts) {
  Clip("once", R"({ "format": 1, "length": 1, "events": [ { "time": 0, "function": "Hit" } ] })");
  Rig(Controller(R"({ "format": 1, "layers": [ { "name": "L", "states": [ { "name": "S", "clip": "once" } ] } ] })"));
  // Two seconds are twice the clip's length, and the single hit shows that a clip without a loop
  // key does not repeat.
  StepSeconds(2.0);
  EXPECT_EQ(receiver->hits, 1);
}

TEST_F(AnimatorTest, CoroutineReturningHandlerIsStartedAsACoroutine) {
  Clip("c", R"({ "format": 1, "length": 1, "events": [ { "time": 0.1, "function": "Contacts" } ] })");
  Rig(Controller(R"({ "format": 1, "layers": [ { "name": "L", "states": [ { "name": "S", "clip": "c" } ] } ] })"));
  // Passing 0.1 s starts the routine, which runs to its yield in the same frame; the next frame
  // resumes it.
  StepFrame(0.15);
  EXPECT_EQ(receiver->routineSteps, 1);
  Step();
  EXPECT_EQ(receiver->routineSteps, 2);
}

TEST_F(AnimatorTest, EventWithoutReceiverLogsAnError) {
  ExpectErrors(1);
  Clip("c", R"({ "format": 1, "length": 1, "events": [ { "time": 0.1, "function": "Missing" } ] })");
  Rig(Controller(R"({ "format": 1, "layers": [ { "name": "L", "states": [ { "name": "S", "clip": "c" } ] } ] })"));
  StepFrame(0.2);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Missing"));
}

TEST_F(AnimatorTest, BlendTreeWeightsTwoClipsByItsParameter) {
  Clip("a", R"({ "format": 1, "length": 1, "loop": true, "curves": [ { "path": "Hips", "property": "localPosition.x", "keys": [[0, 0]] } ] })");
  Clip("b", R"({ "format": 1, "length": 1, "loop": true, "curves": [ { "path": "Hips", "property": "localPosition.x", "keys": [[0, 10]] } ] })");
  Ref<Animator> an = Rig(Controller(R"({ "format": 1, "parameters": [ { "name": "Blend", "type": "Float", "default": 0.25 } ],
      "layers": [ { "name": "L", "states": [ { "name": "Ride", "blendTree": { "parameter": "Blend",
          "children": [ { "threshold": 0, "clip": "a" }, { "threshold": 1, "clip": "b" } ] } } ] } ] })"));
  Step();
  // 0.25 lies between thresholds 0 and 1, so the pose is 0.75 * 0 + 0.25 * 10 = 2.5.
  EXPECT_NEAR(Hips().localPosition().x, 2.5f, 1e-5f);
  an->SetFloat("Blend", 2.0f);  // beyond the last threshold: the last child only
  Step();
  EXPECT_NEAR(Hips().localPosition().x, 10.0f, 1e-5f);
}

TEST_F(AnimatorTest, LayerWeightBlendsAPropertyOverTheBaseLayer) {
  Clip("base", R"({ "format": 1, "length": 1, "loop": true, "curves": [ { "path": "Hips", "property": "localEulerAngles.z", "keys": [[0, 0]] } ] })");
  Clip("lean", R"({ "format": 1, "length": 1, "loop": true, "curves": [ { "path": "Hips", "property": "localEulerAngles.z", "keys": [[0, 40]] } ] })");
  Ref<Animator> an = Rig(Controller(R"({ "format": 1, "layers": [
      { "name": "Base", "states": [ { "name": "S", "clip": "base" } ] },
      { "name": "Lean", "weight": 0.5, "states": [ { "name": "S", "clip": "lean" } ] } ] })"));
  // The upper layer mixes towards 40 from the base's 0, so 0.5 gives 20. Going from 20 to 0 shows
  // that the result is rebuilt each update and does not add to the previous pose.
  const struct { float weight, angle; } cases[] = {{0.5f, 20.0f}, {0.0f, 0.0f}, {1.0f, 40.0f}};
  for (const auto& c : cases) {
    an->SetLayerWeight(1, c.weight);
    Step();
    EXPECT_NEAR(Hips().localEulerAngles().z, c.angle, 1e-3f) << "weight " << c.weight;
  }
  EXPECT_EQ(an->layerCount(), 2);
}

TEST_F(AnimatorTest, CrossFadeBlendsOverItsDuration) {
  Clip("a", R"({ "format": 1, "length": 1, "loop": true, "curves": [ { "path": "Hips", "property": "localScale.y", "keys": [[0, 1]] } ] })");
  Clip("b", R"({ "format": 1, "length": 1, "loop": true, "curves": [ { "path": "Hips", "property": "localScale.y", "keys": [[0, 3]] } ] })");
  Ref<Animator> an = Rig(Controller(R"({ "format": 1, "layers": [ { "name": "L",
      "states": [ { "name": "A", "clip": "a" }, { "name": "B", "clip": "b" } ] } ] })"));
  Step();
  an->CrossFade("B", 0.5f);
  StepFrame(0.25);  // the fade starts and advances in this update
  EXPECT_TRUE(an->IsInTransition(0));
  // Half of the 0.5 s fade has passed, so the scale is midway between 1 and 3; after 0.3 s more
  // the fade is over and only B counts.
  EXPECT_NEAR(Hips().localScale().y, 2.0f, 1e-4f);
  StepFrame(0.3);
  EXPECT_FALSE(an->IsInTransition(0));
  EXPECT_TRUE(an->GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_NEAR(Hips().localScale().y, 3.0f, 1e-5f);
}

TEST_F(AnimatorTest, StringToHashIsCrc32) {
  // The hash is a signed int, so this CRC-32 value, whose top bit is set, comes out negative; the
  // cast makes the expectation wrap the same way.
  EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u));
  EXPECT_EQ(Animator::StringToHash(""), 0);
}

TEST_F(AnimatorTest, InvalidControllerDataNamesTheField) {
  // Indices in the reported path count from 0 within each array. Parsing with a problem yields an
  // empty Ref.
  const struct { const char* json; const char* field; } cases[] = {
      {R"({ "layers": [ { "name": "L", "states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "Z", "hasExitTime": true } ] } ] })",
       "layers[0].transitions[0].to"},
      {R"({ "parameters": [ { "name": "P", "type": "Vector" } ], "layers": [ { "name": "L", "states": [ { "name": "A" } ] } ] })",
       "parameters[0].type"},
      {R"({ "layers": [ { "name": "L", "states": [ { "name": "A", "clip": "missing" } ] } ] })", "layers[0].states[0].clip"},
      {R"({ "parameters": [ { "name": "P", "type": "Bool" } ], "layers": [ { "name": "L", "states": [ { "name": "A" } ],
          "transitions": [ { "from": "A", "to": "A", "conditions": [ { "param": "P", "mode": "Greater", "value": 1 } ] } ] } ] })",
       "layers[0].transitions[0].conditions[0].mode"},
  };
  for (const auto& c : cases) {
    std::vector<ParseProblem> problems;
    EXPECT_FALSE(Controller(c.json, &problems));
    ASSERT_FALSE(problems.empty()) << c.field;
    EXPECT_EQ(problems[0].field, c.field);
  }
}

TEST_F(AnimatorTest, InvalidClipDataIsRefused) {
  // The event at 2 lies past the length of 1. An event exactly at the length is accepted, as
  // Finished in the trick clip shows.
  const char* bad[] = {
      R"({ "length": -1 })",
      R"({ "length": 1, "curves": [ { "path": "A", "property": "position.x", "keys": [] } ] })",
      R"({ "length": 1, "events": [ { "time": 2, "function": "Hit" } ] })",
      R"({ "length": 1, "curves": [ { "property": "localScale.x", "keys": [[0]] } ] })",
  };
  for (const char* json : bad) {
    std::vector<ParseProblem> problems;
    EXPECT_FALSE(AnimationClip::FromJson(nlohmann::json::parse(json), "bad", problems)) << json;
    EXPECT_FALSE(problems.empty()) << json;
  }
}

// ---- legacy Animation

class LegacyAnimationTest : public AnimatorTest {
protected:
  // Tangents of 1 between (0, 0) and (1, 1) make a straight line, so y equals the clip time and
  // can be read as a clock. The event sits on the very end of the clip.
  Ref<Animation> LegacyRig(const char* wrap) {
    Ref<AnimationClip> c = Clip("swing", (std::string(R"({ "format": 1, "length": 1, "wrapMode": ")") + wrap + R"(",
        "events": [ { "time": 1, "function": "Hit" } ],
        "curves": [ { "path": "Hips", "property": "localPosition.y", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]] } ] })").c_str());
    Ref<GameObject> root = Spawn("Prop");
    Spawn("Hips", Ref<Transform>(&root->transform()));
    receiver = root->AddComponent<EventReceiver>();
    Ref<Animation> a = root->AddComponent<Animation>();
    a->playAutomatically = false;
    a->AddClip(c, "swing");
    return a;
  }
};

TEST_F(LegacyAnimationTest, WrapModesDecideTheEnd) {
  // After 1.5 s, Loop is at 1.5 - 1 = 0.5 and PingPong, on its way back, at 2 - 1.5 = 0.5. Once
  // and ClampForever both hold the end pose, but only Once stops playing. The end is reached once
  // in all four, so hits is 1.
  const struct { const char* wrap; float y; bool playing; int hits; } cases[] = {
      {"Once", 1.0f, false, 1}, {"Loop", 0.5f, true, 1}, {"PingPong", 0.5f, true, 1}, {"ClampForever", 1.0f, true, 1}};
  for (const auto& c : cases) {
    Ref<Animation> a = LegacyRig(c.wrap);
    ASSERT_TRUE(a->Play("swing"));
    for (int i = 0; i < 6; ++i) StepFrame(0.25);  // 1.5 s
    EXPECT_NEAR(Hips().localPosition().y, c.y, 1e-4f) << c.wrap;
    EXPECT_EQ(a->isPlaying(), c.playing) << c.wrap;
    EXPECT_EQ(a->IsPlaying("swing"), c.playing) << c.wrap;
    EXPECT_EQ(receiver->hits, c.hits) << c.wrap;
    Object::DestroyImmediate(Ref<Object>(a->gameObject()));
  }
}

TEST_F(LegacyAnimationTest, FirstFramePoseSequenceLeavesThePose) {
  Ref<Animation> a = LegacyRig("Once");
  Hips().set_localPosition(Vector3(0.0f, 9.0f, 0.0f));
  (*a)["swing"].speed = 0.0f;
  // Poses the prop without a frame passing: Sample writes the pose at once, speed 0 keeps the clip
  // at its start, and Stop leaves the pose alone. The 9 written above makes the change to 0
  // visible.
  a->Rewind("swing");
  a->Play("swing");
  a->Sample();
  a->Stop();
  EXPECT_FLOAT_EQ(Hips().localPosition().y, 0.0f);
  Step(3);
  EXPECT_FLOAT_EQ(Hips().localPosition().y, 0.0f);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(LegacyAnimationTest, UnknownClipIsRefused) {
  Ref<Animation> a = LegacyRig("Once");
  EXPECT_FALSE(a->Play("nothing"));
  EXPECT_THROW((*a)["nothing"], ArgumentError);
  EXPECT_EQ(a->GetClipCount(), 1);
  EXPECT_FLOAT_EQ((*a)["swing"].length(), 1.0f);
}

}  // namespace
}  // namespace engine
