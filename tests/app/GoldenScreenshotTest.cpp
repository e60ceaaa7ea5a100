// The picture of level 1-1 at a fixed frame against the stored golden image. After an intended change of
// the look, write the golden image again with:
//   ./build/stuntbike run --data data --in-memory-stores --scene 1-1 --frames 120 --seed 1 --screen 320x180
//       --screenshot tests/data/golden_1-1.png   (one command line)
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolderTest.h"
#include "app/Runner.h"
#include "engine/Render.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

bool Read(const std::filesystem::path& file, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

class GoldenScreenshotTest : public TempFolderTest {};

TEST_F(GoldenScreenshotTest, Level11AtFrame120MatchesTheGoldenImage) {
  RunnerOptions options;
  options.dataDir = STUNTBIKE_DATA_DIR;
  options.inMemoryStores = true;
  options.userDir = dir / "user";
  options.scene = "1-1";
  options.frames = 120;
  options.seed = 1;
  options.screen = "320x180";
  options.render = "gl";
  options.screenshot = dir / "shot.png";
  ASSERT_EQ(RunGame(options, out), kExitOk) << out.str();
  if (!engine::render::BackendDrawsPixels()) GTEST_SKIP() << "no OpenGL on this machine";
  Picture shot, golden;
  ASSERT_TRUE(Read(options.screenshot, shot));
  ASSERT_TRUE(Read(std::filesystem::path(STUNTBIKE_TEST_DATA_DIR) / "golden_1-1.png", golden));
  ASSERT_EQ(shot.width, golden.width);
  ASSERT_EQ(shot.height, golden.height);
  // Rasterisers may differ by a little along edges: most pixels must agree closely.
  std::size_t off = 0;
  for (std::size_t i = 0; i < shot.rgb.size(); i += 3) {
    int worst = 0;
    for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(shot.rgb[i + c] - golden.rgb[i + c]));
    if (worst > 12) ++off;
  }
  const std::size_t pixels = shot.rgb.size() / 3;
  EXPECT_LE(off, pixels / 100) << off << " of " << pixels << " pixels differ";
}

}  // namespace
