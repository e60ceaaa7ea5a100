/*
 * Checks two small widgets on objects built by hand: a sound player that obeys the effects switch,
 * and a button that toggles between two looks and can pulse. Sounds are judged by what the audio
 * recorder counted and by whether the source is still playing.
 */
#include "engine/Audio.h"
#include "engine/ui/Selectable.h"
#include "ui/UiGameFixture.h"
#include "ui/hud/HudWidgets.h"

using engine::AudioEventKind;
using engine::AudioRecorder;

class HudWidgetsTest : public UiGameFixture {
protected:
  engine::Ref<UISounds> MakeSounds() {
    auto go = Rect("Sounds");
    auto s = go->AddComponent<UISounds>();
    s->Source = go->AddComponent<engine::AudioSource>();
    s->Source->playOnAwake = false;
    // 441000 samples at 44100 per second last 10 s, so the loop cannot end by itself within the
    // test; the other two clips last 0.1 s.
    s->LoopClip = engine::AudioClip::Create("loop", 441000, 1, 44100);
    s->ClickClip = engine::AudioClip::Create("click", 4410, 1, 44100);
    s->SlideClip = engine::AudioClip::Create("slide", 4410, 1, 44100);
    return s;
  }
};

// With the switch off nothing sounds, except a click asked for while it was on; a loop started with the
// switch on stops whatever the switch says.
TEST_F(HudWidgetsTest, SoundsFollowTheEffectsSwitch) {
  auto sounds = MakeSounds();
  Step(1);
  game->EffectsSoundOn = true;
  sounds->StartLoop();
  sounds->PlayDelayedClick();
  game->EffectsSoundOn = false;
  sounds->PlaySlideSound();
  sounds->PlayDelayedClick();
  // The click still has to arrive with the clock stopped, so its delay runs on unscaled time.
  SetTimeScale(0.0f);
  StepSeconds(0.2);
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::OneShot, "click"), 1);
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::OneShot, "slide"), 0);
  EXPECT_TRUE(sounds->Source->isPlaying());
  sounds->StopLoop();
  EXPECT_FALSE(sounds->Source->isPlaying());
}

TEST_F(HudWidgetsTest, ToggleTwiceReturnsToTheFirstState) {
  auto go = Rect("Prompt");
  go->AddComponent<engine::TMP_Text>();
  go->AddComponent<engine::ui::Button>();
  auto button = go->AddComponent<PulseToggleButton>();
  button->OnColor = {0, 1, 0, 1};
  button->OffColor = {1, 0, 0, 1};
  Step(1);
  // Sets a known starting state, so the first toggle must lead to on.
  button->SetState(false);
  button->Toggle();
  EXPECT_TRUE(button->IsOn);
  EXPECT_EQ(button->Label->text(), "ON");
  EXPECT_EQ(button->Button->colors().pressedColor, (engine::Color{0, 1, 0, 1}));
  button->Toggle();
  EXPECT_FALSE(button->IsOn);
  EXPECT_EQ(button->Label->text(), "OFF");
  EXPECT_EQ(button->Button->colors().normalColor, (engine::Color{1, 0, 0, 1}));
  // The button refuses input from the call until the next frame.
  button->StartPulse();
  EXPECT_FALSE(button->Button->interactable());
  Step(1);
  EXPECT_TRUE(button->Button->interactable());
}
