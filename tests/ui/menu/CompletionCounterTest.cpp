#include "ui/UiGameFixture.h"
#include "ui/menu/CompletionCounter.h"

TEST(CompletionCounterFrames, OneSecondOfFramesAndNoEndlessCount) {
  struct Case {
    float dt;
    int frames;
  };
  // 1 / (1/60 in single precision) is 59.999996, truncated.
  const Case cases[] = {{0.0f, 0}, {0.0005f, 0}, {1.0f / 60.0f, 59}, {0.5f, 2}, {1.5f, 0}, {0.001f, 999}};
  for (const Case& c : cases) EXPECT_EQ(CompletionCounter::FramesFor(c.dt), c.frames) << c.dt;
}

class CompletionCounterTest : public UiGameFixture {};

// A first frame of no time writes the final text at once.
TEST_F(CompletionCounterTest, ZeroFirstFrameWritesTheFinalText) {
  auto go = Rect("Counter");
  auto counter = go->AddComponent<CompletionCounter>();
  counter->Text = go->AddComponent<engine::TMP_Text>();
  StepFrame(0.0);
  counter->StartCoroutine("CountUpRoutine", 50.0f);
  EXPECT_EQ(counter->Text->text(), "50%");
}
