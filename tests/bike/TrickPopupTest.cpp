/*
 * Checks the text that names the tricks of a jump and the labels that show it. The first test
 * builds texts from steps alone. The others send tricks through the scorer on the full bike, then
 * step frames and read text and alpha of the labels, which take turns so that an older text can
 * fade while a newer one appears.
 */
#include "TrickFixture.h"

namespace {

TEST(TrickPopupText, StepsAreWrittenAsSpinsFlipsAndNamesInCapitals) {
  struct Case {
    TrickSegment step;
    int closed;
    const char* text;
  };
  // A step holds spins, flips and trick numbers. Spins are multiplied by 360 and a negative count
  // reads REVERSE, so -3 gives REVERSE 1080; negative flips are backflips. Any closed steps before
  // it put a single plus in front, whether one or two. A flip leaves a space at its end even with
  // no name after it.
  for (const Case& c : {Case{TrickSegment(2, 0, {3}), 0, "720 SUPERMAN"},
                        Case{TrickSegment(-1, -2, {}), 0, "REVERSE 360 DOUBLE BACKFLIP "},
                        Case{TrickSegment(0, 0, {1, 2}), 1, "+ TAILWHIP + BARSPIN"},
                        Case{TrickSegment(0, 3, {14}), 0, "TRIPLE FRONTFLIP CAN CAN"},
                        Case{TrickSegment(0, 1, {}), 0, "FRONTFLIP "},
                        Case{TrickSegment(1, -1, {40}), 2, "+ 360 BACKFLIP MANUAL"},
                        Case{TrickSegment(0, 4, {}), 0, "QUADRUPLE FRONTFLIP "},
                        Case{TrickSegment(0, -7, {}), 0, "MULTI BACKFLIP "},
                        Case{TrickSegment(-3, 0, {48}), 0, "REVERSE 1080 NOSE MANUAL"},
                        Case{TrickSegment(0, 0, {49}), 0, "TRICK"},
                        Case{TrickSegment(0, 0, {6, 33, 34}), 0, "TRICK + QUAD TWISTER + QUAD TWISTER"},
                        Case{TrickSegment(0, 0, {}), 0, ""}})
    EXPECT_EQ(TrickPopup::BuildText(c.step, c.closed), c.text);
  EXPECT_EQ(TrickPopup::FlipWord(1), texts::popup::kSingle);
  EXPECT_EQ(TrickPopup::TrickName(0), texts::popup::kFallbackName);
}

class TrickPopupTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    physics->isHeld = true;
  }
  std::string Text(int label) const { return popup->labels[static_cast<std::size_t>(label)]->text(); }
  float Alpha(int label) const { return popup->labels[static_cast<std::size_t>(label)]->color().a; }
};

TEST_F(TrickPopupTest, EventsOfOneFrameShowOnConsecutiveFramesOnTheLabelsInTurn) {
  Airborne();
  scorer->AddTrick(1);
  // Second event in the same frame, so its text is held back for the next frame and the next
  // label.
  scorer->AddTrick(2);
  EXPECT_EQ(Text(0), "TAILWHIP");
  EXPECT_EQ(Text(1), "");
  Step(1);
  EXPECT_EQ(Text(1), "TAILWHIP + BARSPIN") << "the deferred text shows the list as it stands a frame later";
  for (int id : {3, 4, 5}) {
    // A frame before each trick gives every event a frame of its own, so its text appears without
    // delay.
    Step(1);
    scorer->AddTrick(id);
  }
  EXPECT_EQ(Text(2), "TAILWHIP + BARSPIN + SUPERMAN");
  EXPECT_EQ(Text(3), "TAILWHIP + BARSPIN + SUPERMAN + TOBOGGAN");
  EXPECT_EQ(Text(0), "TAILWHIP + BARSPIN + SUPERMAN + TOBOGGAN + HANDS FREE") << "after the fourth, the first again";
}

TEST_F(TrickPopupTest, TheTextLeavesHalfASecondAfterTheLandingButWaitsForAManual) {
  Airborne();
  scorer->AddTrick(3);
  StepSeconds(1.0);
  ASSERT_NEAR(Alpha(0), 1.0f, 1e-3f);
  scorer->CancelCombo();
  // Otherwise the component's update could release the sticks and end the manual.
  input->set_enabled(false);
  input->leftPressed = input->rightPressed = true;  // both sticks keep the manual
  state->IsManualHeld = true;
  Land();
  StepSeconds(1.0);
  EXPECT_NEAR(Alpha(0), 1.0f, 1e-3f) << "a held manual keeps it";
  state->IsManualHeld = false;
  // The wait begins when the manual ends, not at the landing. After 0.4 s the text is still full;
  // after 0.8 s the 0.7 s of wait and fade are over.
  StepSeconds(0.4);
  EXPECT_NEAR(Alpha(0), 1.0f, 1e-3f);
  StepSeconds(0.4);
  EXPECT_NEAR(Alpha(0), 0.0f, 1e-3f) << "0.5 s, then a 0.2 s fade";
}

TEST_F(TrickPopupTest, ACrashHidesTheTextAtOnce) {
  Airborne();
  scorer->AddTrick(3);
  StepSeconds(0.7);
  detector->ForceCrash();
  // Enough for the 0.2 s fade but not for the 0.5 s wait of a landing, so a crash that waited
  // would still show the text.
  StepSeconds(0.25);
  EXPECT_NEAR(Alpha(0), 0.0f, 1e-3f);
  EXPECT_FALSE(popup->shown);
}

}  // namespace
