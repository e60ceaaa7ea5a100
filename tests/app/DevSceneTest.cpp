/*
 * Plays one scripted run of the dev_creatures scene and checks the GUI lines in its text output
 * frame by frame.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;

// Adds nothing to the base fixture, which supplies the temporary folder and the output stream; it
// gives the suite its name.
class DevSceneTest : public TempFolderTest {};

// The development scene's panel under the immediate-mode GUI: its buttons are drawn every pass, clicks
// reach the creatures' spawner (the pause caption follows its state) and the camera button hides the labels.
TEST_F(DevSceneTest, PanelButtonsDriveTheCreaturesOfTheDevelopmentScene) {
  RunnerOptions options;
  options.dataDir = STUNTBIKE_DATA_DIR;
  options.userDir = dir / "user";
  options.cacheDir = dir / "cache";
  options.inMemoryStores = true;
  options.scene = "dev_creatures";
  options.gui = true;
  options.frames = 90;
  options.inputFile = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "dev_creatures.jsonl";
  ASSERT_EQ(RunGame(options, out), kExitOk) << out.str();
  const std::string text = out.str();
  // Looks for the start of a GUI line, so trailing details may be left out. The colon after the
  // number keeps frame 1 from matching frame 11.
  auto line = [&](long frame, const std::string& rest) {
    return text.find("frame " + std::to_string(frame) + ": gui " + rest) != std::string::npos;
  };
  EXPECT_TRUE(line(1, "Button \"Spawn\" at (10, 10, 150, 50) from DevelopmentPanel")) << text;
  EXPECT_TRUE(line(1, "Label \"Click a creature to knock it down\" at (170, 30, 1014, 20)")) << text;
  EXPECT_TRUE(line(10, "Button \"Pause\" at (10, 170, 150, 50) from DevelopmentPanel, clicked")) << text;
  // A click in frame 10 shows in the caption one frame later, as the button was already drawn with
  // its old text when it was clicked.
  EXPECT_TRUE(line(11, "Button \"Resume\"")) << "the spawner paused its creatures";
  EXPECT_TRUE(line(20, "Button \"Resume\" at (10, 170, 150, 50) from DevelopmentPanel, clicked")) << text;
  EXPECT_TRUE(line(21, "Button \"Pause\""));
  EXPECT_TRUE(line(30, "Button \"Camera\" at (10, 110, 150, 50) from DevelopmentPanel, clicked"));
  // The bare word matches a label with any text, so this proves that none was logged in the frame.
  EXPECT_FALSE(line(31, "Label")) << "the second camera shows no labels";
  EXPECT_TRUE(line(41, "Label")) << "back on the first camera";
  EXPECT_TRUE(line(50, "Button \"Flee\" at (10, 70, 150, 30) from DevelopmentPanel, clicked"));
  EXPECT_NE(text.find("errors: 0"), std::string::npos) << text;
}

}  // namespace
