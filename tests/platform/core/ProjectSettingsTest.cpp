/*
 * Checks how project settings are read from JSON, how problems are reported, and how layer names
 * reach LayerMask. The first test reads the game's real project file, so a change to its scenes,
 * layers or screen size must be matched here. Parse comes in two forms: one fills a list of
 * errors, the other throws a DataError. LayerMask reads the current settings, which are global, so
 * the test that replaces them also resets them.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/ProjectSettings.h"

namespace engine {
namespace {

using json = nlohmann::json;

TEST(ProjectSettingsTest, GameSettingsLoad) {
  const ProjectSettings s = ProjectSettings::LoadFile(std::filesystem::path(STUNTBIKE_DATA_DIR) / "project.json");
  ASSERT_EQ(s.scenes.size(), 55u);  // the fixed scenes, the 40 levels, the ten world maps, the creatures scene
  EXPECT_EQ(s.scenes[0], "splash");
  EXPECT_EQ(s.SceneIndex("menu_main"), 1);
  EXPECT_EQ(s.SceneIndex("1-1"), 4);
  // Levels fill indexes 4 to 43 in worlds of eight, so 5-8 sits at 4 + 4 * 8 + 7 = 43.
  EXPECT_EQ(s.SceneIndex("5-8"), 43);
  EXPECT_EQ(s.SceneIndex("world_1"), 44) << "the world maps after the levels";
  EXPECT_EQ(s.SceneIndex("dev_creatures"), 54) << "the development scene last";
  EXPECT_EQ(s.time.fixedDeltaTime, 0.02f);
  EXPECT_EQ(s.time.maximumDeltaTime, 0.3333333f);
  for (const char* tag : {"Untagged", "MainCamera", "Player", "Ground", "ZoneB", "CrashZone", "AmbientCharacter",
                          "SpotArea", "SpotPoint"})
    EXPECT_TRUE(s.HasTag(tag)) << tag;
  EXPECT_EQ(s.NameToLayer("ShadowQuads"), 20);
  EXPECT_EQ(s.NameToLayer("ShadowReceivers"), 21);
  for (int layer : {9, 10, 11, 12, 15, 16}) EXPECT_FALSE(s.LayerToName(layer).empty()) << layer;
  // Lower numbers run earlier, so input is handled before components left at the default order of
  // 0.
  EXPECT_LT(s.ExecutionOrderOf("PlayerInput"), 0);
  EXPECT_LT(s.ExecutionOrderOf("CinemachineBrain"), s.ExecutionOrderOf("SpeedCameraEffects"));
  EXPECT_EQ(s.screen.width, 2436);
  EXPECT_EQ(s.screen.height, 1125);
  EXPECT_FALSE(s.player.isEditor);
  ASSERT_EQ(s.input.buttons.size(), 2u);
}

TEST(ProjectSettingsTest, ProblemsNameTheField) {
  struct Case {
    const char* patch;  // merged into a valid document
    const char* field;
  };
  // A field is named by its dotted path, with list positions in brackets counted from 0, as in
  // tags[2] for the third tag.
  const Case cases[] = {
      {R"({"format": 2})", "format"},
      {R"({"colour": 1})", "colour"},
      {R"({"time": {"fixedDeltaTime": -1}})", "time.fixedDeltaTime"},
      {R"({"time": {"fixedDeltaTime": 0.5, "maximumDeltaTime": 0.1}})", "time.maximumDeltaTime"},
      {R"({"time": {"targetFrameRate": 3000000000}})", "time.targetFrameRate"},
      {R"({"tags": ["Untagged"]})", "tags"},
      {R"({"tags": ["Untagged", "MainCamera", "Untagged"]})", "tags[2]"},
      {R"({"scenes": ["a", 3]})", "scenes[1]"},
      {R"({"layers": {"40": "Far"}})", "layers.40"},
      {R"({"layers": {"3": "Default"}})", "layers.3"},
      {R"({"physics": {"ignoreCollisions": [["Default", "Nope"]]}})", "physics.ignoreCollisions[0]"},
      {R"({"physics": {"gravity": [0, "down", 0]}})", "physics.gravity[1]"},
      {R"({"screen": {"width": "wide"}})", "screen.width"},
      {R"({"input": {"buttons": {"Fire": "Mouse0"}}})", "input.buttons.Fire"},
      {R"({"player": {"interfaceIdiom": "tv"}})", "player.interfaceIdiom"},
      {R"({"executionOrder": {"A": 1.5}})", "executionOrder.A"},
  };
  for (const Case& c : cases) {
    json doc = {{"format", 1}, {"scenes", {"a"}}, {"layers", {{"0", "Default"}}}};
    // A merge patch combines objects key by key but replaces arrays whole. Adding layer 3
    // therefore keeps layer 0, and "Default" is then used twice, whereas a "tags" patch is the
    // complete list.
    doc.merge_patch(json::parse(c.patch));
    std::vector<DataError> errors;
    ProjectSettings::Parse(doc, "data/project.json", errors);
    // Exactly one error is required, so a single mistake must not cause follow-up reports. For
    // instance, 3000000000 lies above the int32 limit of 2147483647 and is reported once.
    ASSERT_EQ(errors.size(), 1u) << c.patch;
    EXPECT_EQ(errors[0].file(), "data/project.json");
    EXPECT_EQ(errors[0].field(), c.field) << c.patch << ": " << errors[0].what();
  }
}

TEST(ProjectSettingsTest, ThrowingParseGivesTheFirstProblem) {
  const json doc = json::parse(R"({"format": 1, "time": {"fixedDeltaTime": "fast"}})");
  LogCapture capture;
  try {
    ProjectSettings::Parse(doc, "project.json");
    // Reached only if Parse returns normally, which would mean the bad value was accepted.
    FAIL() << "no DataError";
  } catch (const DataError& e) {
    EXPECT_EQ(e.field(), "time.fixedDeltaTime");
  }
  // Counted before the LoadFile call below, so it covers the single error that Parse logs as it
  // throws.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_THROW(ProjectSettings::LoadFile("/nonexistent/project.json"), DataError);
}

TEST(ProjectSettingsTest, LayerMaskUsesTheCurrentLayerNames) {
  ProjectSettings s = ProjectSettings::Defaults();
  s.layers[11] = "Track";
  // LayerMask's static calls see the new name only once these settings are made current, since s
  // is just a local object until then.
  ProjectSettings::SetCurrent(s);
  EXPECT_EQ(LayerMask::NameToLayer("Track"), 11);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(11), "Track");
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // Layers run from 0 to 31, so 32 is out of range and gives the same empty name as the unnamed
  // layer 3.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  // An unknown name adds no bit instead of spoiling the mask, so the result is 1 + 2048 = 2049.
  EXPECT_EQ(LayerMask::GetMask("Default", "Track", "Nope"), (1 << 0) | (1 << 11));
  // The current settings outlive this test, so leaving "Track" in place would change what later
  // tests see.
  ProjectSettings::ResetCurrent();
  EXPECT_EQ(LayerMask::NameToLayer("Track"), -1);
}

}  // namespace
}  // namespace engine
