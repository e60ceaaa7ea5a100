/*
 * Checks curves that animate registered component fields as well as transform channels, through
 * the Animation component, the layered Animator and the parser's refusals. Fields are found by the
 * names given in RegisterTypes, so the types must be registered before a clip naming them is
 * parsed. The lamp sits on a child called Bulb, which is the path the curves use from the animated
 * root.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

struct LampSettings {
  float flicker = 0.0f;
};

// A component with registered fields of every animatable kind.
class Lamp : public MonoBehaviour {
public:
  float intensity = 1.0f;
  Color tint = Color::white();
  int level = 0;
  bool lit = false;
  // A nested struct, reached by a dotted property name such as settings.flicker.
  LampSettings settings;
  std::string label = "lamp";
};

class FieldCurveTest : public test::EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override {
    r.RegisterStruct<LampSettings>("LampSettings").Field("flicker", &LampSettings::flicker);
    // label is registered too, although text cannot be animated: a curve on it is then refused for
    // its kind and not as an unknown field.
    r.Register<Lamp>("Lamp")
        .Field("intensity", &Lamp::intensity)
        .Field("tint", &Lamp::tint)
        .Field("level", &Lamp::level)
        .Field("lit", &Lamp::lit)
        .Field("settings", &Lamp::settings)
        .Field("label", &Lamp::label);
  }
  Ref<AnimationClip> Clip(const std::string& name, const std::string& json) {
    std::vector<ParseProblem> problems;
    Ref<AnimationClip> c = AnimationClip::FromJson(nlohmann::json::parse(json), name, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].field + ": " + problems[0].message);
    clips[name] = c;
    return c;
  }
  // A root with a child "Bulb" that holds the lamp.
  Ref<Lamp> MakeLamp(Ref<GameObject>& root) {
    // root is an out parameter: the caller adds the animating component there, while the returned
    // lamp is on the child.
    root = Spawn("Post");
    return Spawn<Lamp>("Bulb", Ref<Transform>(&root->transform()));
  }
  std::map<std::string, Ref<AnimationClip>> clips;
};

// Four-number keys are time, value and two tangents. With these slopes intensity is 2t, tint.g is
// 1 - t, level is 4t and localPosition.y is 3t. The lit curve reaches 1 at 0.5, the single key of
// flicker holds its value throughout, and the curve without a component goes to the transform.
constexpr const char* kGlow = R"({ "format": 1, "length": 1, "curves": [
  { "path": "Bulb", "component": "Lamp", "property": "intensity", "keys": [[0, 0, 2, 2], [1, 2, 2, 2]] },
  { "path": "Bulb", "component": "Lamp", "property": "tint.g", "keys": [[0, 1, -1, -1], [1, 0, -1, -1]] },
  { "path": "Bulb", "component": "Lamp", "property": "level", "keys": [[0, 0, 4, 4], [1, 4, 4, 4]] },
  { "path": "Bulb", "component": "Lamp", "property": "lit", "keys": [[0, 0, 0, 0], [0.5, 1, 0, 0]] },
  { "path": "Bulb", "component": "Lamp", "property": "settings.flicker", "keys": [[0, 0.5]] },
  { "path": "Bulb", "property": "localPosition.y", "keys": [[0, 0, 3, 3], [1, 3, 3, 3]] } ] })";

// The legacy component samples field curves like transform curves, and leaves the fields no curve drives.
TEST_F(FieldCurveTest, LegacyAnimationDrivesComponentFields) {
  Ref<GameObject> root;
  Ref<Lamp> lamp = MakeLamp(root);
  Ref<Animation> a = root->AddComponent<Animation>();
  a->playAutomatically = false;
  a->AddClip(Clip("glow", kGlow), "glow");
  ASSERT_TRUE(a->Play("glow"));
  StepFrame(0.25);
  StepFrame(0.25);
  // Two steps of 0.25 give t = 0.5, so intensity is 2 * 0.5 = 1, tint.g 1 - 0.5 = 0.5, level 4 *
  // 0.5 = 2 and the height 3 * 0.5 = 1.5.
  EXPECT_NEAR(lamp->intensity, 1.0f, 1e-5f);
  EXPECT_NEAR(lamp->tint.g, 0.5f, 1e-5f);
  EXPECT_EQ(lamp->tint.r, 1.0f);  // other channels stay
  EXPECT_EQ(lamp->level, 2);
  EXPECT_TRUE(lamp->lit);
  EXPECT_EQ(lamp->settings.flicker, 0.5f);
  EXPECT_NEAR(lamp->transform().localPosition().y, 1.5f, 1e-5f);
  EXPECT_EQ(lamp->label, "lamp");
  StepFrame(0.25);
  StepFrame(0.3);
  // The steps add up to 1.05 s, past the end, so the fields hold the last keys' values exactly and
  // do not run on along the slope.
  EXPECT_EQ(lamp->intensity, 2.0f);
  EXPECT_EQ(lamp->level, 4);
}

// The animator blends field curves by layer weight, and a destroyed component is skipped.
TEST_F(FieldCurveTest, AnimatorBlendsFieldCurvesByLayerWeight) {
  Clip("dim", R"({ "format": 1, "length": 1, "loop": true, "curves": [
    { "path": "Bulb", "component": "Lamp", "property": "intensity", "keys": [[0, 0]] } ] })");
  Clip("bright", R"({ "format": 1, "length": 1, "loop": true, "curves": [
    { "path": "Bulb", "component": "Lamp", "property": "intensity", "keys": [[0, 8]] } ] })");
  std::vector<ParseProblem> problems;
  auto resolve = [this](const std::string& ref, const std::string&) { return clips.count(ref) ? clips[ref] : Ref<AnimationClip>(); };
  Ref<RuntimeAnimatorController> c = RuntimeAnimatorController::FromJson(nlohmann::json::parse(R"({ "format": 1, "layers": [
      { "name": "Base", "states": [ { "name": "S", "clip": "dim" } ] },
      { "name": "Boost", "weight": 0.25, "states": [ { "name": "S", "clip": "bright" } ] } ] })"),
      "lamp", resolve, problems);
  ASSERT_TRUE(problems.empty());
  Ref<GameObject> root;
  Ref<Lamp> lamp = MakeLamp(root);
  Ref<Animator> an = root->AddComponent<Animator>();
  an->runtimeAnimatorController = c;
  // The base gives 0 and the upper layer 8, so weight 0.25 gives 0.25 * 8 = 2.
  const struct { float weight, intensity; } cases[] = {{0.25f, 2.0f}, {0.0f, 0.0f}, {1.0f, 8.0f}};
  for (const auto& k : cases) {
    an->SetLayerWeight(1, k.weight);
    Step();
    EXPECT_NEAR(lamp->intensity, k.intensity, 1e-5f) << "weight " << k.weight;
  }
  // The root and its animator stay, so the next updates run with curves whose target is gone.
  Object::Destroy(lamp);
  Step(2);
  EXPECT_FALSE(lamp);
}

// Curves naming what cannot be animated are refused with the field and the reason.
TEST_F(FieldCurveTest, BadFieldCurvesAreRefused) {
  // Each entry is spliced between a path and keys that are valid, so the component or property is
  // the only thing to refuse. The field reported is property even where the component type is
  // unknown.
  const struct { const char* curve; const char* says; } cases[] = {
      {R"("component": "Lantern", "property": "intensity")", "unknown component type 'Lantern'"},
      {R"("component": "Lamp", "property": "brightness")", "'brightness' is not a registered field of Lamp"},
      {R"("component": "Lamp", "property": "label")", "is not a number"},
      {R"("component": "Lamp", "property": "tint.q")", "one channel of .r to .a"},
      {R"("component": "Lamp", "property": "settings.gone")", "'gone' is not a registered field of LampSettings"},
      {R"("component": "Lamp", "property": "intensity.x")", "is not a number"},
  };
  for (const auto& c : cases) {
    std::vector<ParseProblem> problems;
    const std::string json = std::string(R"({ "format": 1, "length": 1, "curves": [ { "path": "Bulb", )") + c.curve +
                             R"(, "keys": [[0, 1]] } ] })";
    EXPECT_FALSE(AnimationClip::FromJson(nlohmann::json::parse(json), "bad", problems)) << c.curve;
    // Exactly one problem is allowed, so a refused curve must not cause further messages.
    ASSERT_EQ(problems.size(), 1u) << c.curve;
    EXPECT_EQ(problems[0].field, "curves[0].property");
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
  }
}

}  // namespace
}  // namespace engine
