/*
 * Drives the review prompt with a clock the test controls and simulated launches, then reads the
 * recorded prompts. A prompt needs enough launches, enough hours since the first launch and enough
 * hours since the previous prompt. Launches are counted as the stores are opened and survive
 * closing them, so reopening the same folder acts as a relaunch.
 */
#include "engine/EtceteraKit.h"

#include <gtest/gtest.h>

#include "engine/Services.h"
#include "support/EngineFixture.h"

namespace engine::services {
namespace {

class EtceteraKitTest : public test::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The clock reads the member at each call, so a test moves time by adding seconds to now.
    Clock::Set([this] { return now; });
    SetIdiom(Idiom::Phone);
  }
  // The limits used throughout: 3 launches, 24 hours since the first one and 48 hours between
  // prompts.
  void Ask() { EtceteraKit::AskForReview(3, 24.0f, "Enjoying it?", "Rate us", "id123", 48.0f); }
  double now = 1'700'000'000.0;
};

TEST_F(EtceteraKitTest, PromptFollowsLaunchesAndHours) {
  namespace fs = std::filesystem;
  const fs::path dir = tempDir / "kit";
  OpenStores(dir, false);
  Clock::Set([this] { return now; });
  SetIdiom(Idiom::Phone);
  EXPECT_EQ(EtceteraKit::launches(), 1);
  struct StepCase {
    int relaunches;
    double hoursLater;
    bool shown;
  };
  const StepCase steps[] = {
      {0, 30.0, false},  // 1 launch
      {2, 0.0, true},    // 3 launches, 30 h since the first
      {0, 1.0, false},   // 1 h since the prompt
      {1, 48.0, true},   // 49 h since the prompt
  };
  for (const StepCase& s : steps) {
    // Each reopening adds a launch, so the count goes from 1 to 3 in the second step and to 4 in
    // the last.
    for (int i = 0; i < s.relaunches; ++i) {
      CloseStores();
      OpenStores(dir, false);
      Clock::Set([this] { return now; });
      SetIdiom(Idiom::Phone);
    }
    now += s.hoursLater * 3600.0;
    // Comparing the count before and after shows whether this step's request added a prompt.
    const std::size_t before = EtceteraKit::record().prompts.size();
    Ask();
    EXPECT_EQ(EtceteraKit::record().prompts.size() > before, s.shown) << "after " << EtceteraKit::launches() << " launches";
  }
  ASSERT_FALSE(EtceteraKit::record().prompts.empty());
  EXPECT_EQ(EtceteraKit::record().prompts.back().title, "Enjoying it?");
  EXPECT_EQ(EtceteraKit::record().prompts.back().appId, "id123");
  EXPECT_EQ(EtceteraKit::launches(), 4);
  EXPECT_TRUE(log().Contains("Enjoying it?"));
  CloseStores();
}

TEST_F(EtceteraKitTest, NothingOnAPad) {
  SetIdiom(Idiom::Pad);
  // All limits are zero and much time has passed, so the idiom alone can hold the prompt back. The
  // same call on a phone below does show it.
  now += 1000.0 * 3600.0;
  EtceteraKit::AskForReview(0, 0.0f, "t", "m", "id", 0.0f);
  // The request is not even counted as asked on a pad.
  EXPECT_EQ(EtceteraKit::record().asks, 0);
  EXPECT_TRUE(EtceteraKit::record().prompts.empty());
  SetIdiom(Idiom::Phone);
  EtceteraKit::AskForReview(0, 0.0f, "t", "m", "id", 0.0f);
  EXPECT_EQ(EtceteraKit::record().prompts.size(), 1u);
}

}  // namespace
}  // namespace engine::services
