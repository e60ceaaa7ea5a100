/*
 * Checks the level's ambience loops, the menu music, mixer snapshot changes, button clicks, random
 * sounds and the persistent singleton. Fixtures wire real AudioSource components with named clips,
 * and tests read the result from the sources or from the events AudioRecorder has logged. That log
 * is shared static state, so expected counts include whatever was recorded earlier in the same
 * test. Sound switches live on the fixture's game object and are changed before the calls they
 * should affect.
 */
#include "EffectsFixture.h"
#include "engine/Asset.h"
#include "engine/ui/Selectable.h"
#include "world/audio/AmbienceAudio.h"
#include "world/audio/AudioSnapshots.h"
#include "world/audio/SoundHelpers.h"

namespace {

using engine::AudioEventKind;
using engine::AudioRecorder;

class AmbienceAudioTest : public EffectsFixture {
protected:
  // Builds an AmbienceAudio with both loops and two mixer snapshots wired. Waking does not play
  // the sources, so a source that is heard was started by the component. No frame is stepped here,
  // which lets a test set switches first and count frames from the start.
  engine::Ref<AmbienceAudio> Ambience() {
    auto go = Spawn("Ambience");
    auto a = go->AddComponent<AmbienceAudio>();
    for (auto& s : a->AmbienceSources) {
      s = go->AddComponent<engine::AudioSource>();
      s->playOnAwake = false;
      s->loop = true;
      s->clip = Clip("birds", 10.0f);
    }
    a->NormalSnapshot = engine::LoadAsset<engine::AudioMixerSnapshot>("assets/audio/snapshot_normal");
    a->PausedSnapshot = engine::LoadAsset<engine::AudioMixerSnapshot>("assets/audio/snapshot_paused");
    return a;
  }

  // Reduces the recorder's log to pairs of snapshot name and transition time, in the order they
  // were recorded. For a snapshot event the clip field carries the snapshot's name.
  static std::vector<std::pair<std::string, float>> Snapshots() {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& e : AudioRecorder::events())
      if (e.kind == AudioEventKind::Snapshot) out.emplace_back(e.clip, e.transition);
    return out;
  }
};

TEST_F(AmbienceAudioTest, TheShippedMixerHasTheNormalPausedAndMenuSnapshots) {
  for (const char* name : {"snapshot_normal", "snapshot_paused", "snapshot_menu", "snapshot_menu_side_panel",
                           "snapshot_menu_level_select", "snapshot_menu_level_info"})
    EXPECT_TRUE(engine::LoadAsset<engine::AudioMixerSnapshot>(std::string("assets/audio/") + name)) << name;
  auto normal = engine::LoadAsset<engine::AudioMixerSnapshot>("assets/audio/snapshot_normal");
  auto paused = engine::LoadAsset<engine::AudioMixerSnapshot>("assets/audio/snapshot_paused");
  EXPECT_EQ(normal->audioMixer(), paused->audioMixer()) << "one mixer";
}

TEST_F(AmbienceAudioTest, TheLevelStartsOnTheNormalMixAndPausingSwitchesMixes) {
  auto a = Ambience();
  Step();
  EXPECT_TRUE(a->AmbienceSources[0]->isPlaying());
  EXPECT_TRUE(a->AmbienceSources[1]->isPlaying());
  EXPECT_TRUE(Snapshots().empty()) << "the normal mix comes a frame later";
  Step();
  a->TransitionToPaused();
  a->TransitionToNormal();
  // The first entry is the level's own start, blending over 1 s; the two calls made by the test
  // blend over 0.2 s. Comparing the whole list also catches a missing, extra or misplaced switch.
  const std::vector<std::pair<std::string, float>> expected = {{"Normal", 1.0f}, {"Paused", 0.2f}, {"Normal", 0.2f}};
  EXPECT_EQ(Snapshots(), expected);
  EXPECT_EQ(a->NormalSnapshot->audioMixer()->currentSnapshot(), a->NormalSnapshot);
}

TEST_F(AmbienceAudioTest, WithTheAmbientSwitchOffNothingPlaysAndPausingChangesNoMix) {
  // The switch goes off before the component exists, so its start already sees it.
  game->AmbientSoundOn = false;
  auto a = Ambience();
  Step(3);
  a->TransitionToPaused();
  a->TransitionToNormal();
  EXPECT_FALSE(a->AmbienceSources[0]->isPlaying());
  EXPECT_TRUE(Snapshots().empty());
}

TEST_F(AmbienceAudioTest, FadeOutStopsBothSourcesAndALaterFadeInIsNotUndone) {
  auto a = Ambience();
  Step(2);
  a->FadeOut();
  StepSeconds(1.1);
  EXPECT_FALSE(a->AmbienceSources[0]->isPlaying());
  EXPECT_FALSE(a->AmbienceSources[1]->isPlaying());
  a->FadeIn();
  StepSeconds(0.5);
  // The second fade out is interrupted after 0.5 s. The 1.5 s that follow are longer than the 1.1
  // s given to a full fade out, so a stop still pending from it would silence the sources before
  // the checks.
  a->FadeOut();
  StepSeconds(0.5);
  a->FadeIn();
  StepSeconds(1.5);
  for (auto& s : a->AmbienceSources) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  }
}

class MenuAudioTest : public EffectsFixture {
protected:
  // The base SetUp has to run first, because spawning relies on what the fixture prepares. The
  // music source does not play on waking, so tests begin in silence.
  void SetUp() override {
    EffectsFixture::SetUp();
    snapshots = Spawn<AudioSnapshots>("MenuAudio");
    snapshots->MusicSource = snapshots->gameObject()->AddComponent<engine::AudioSource>();
    snapshots->MusicSource->playOnAwake = false;
    snapshots->MusicSource->loop = true;
    snapshots->MusicSource->clip = Clip("music", 60.0f);
    snapshots->LevelSelectSnapshot = engine::LoadAsset<engine::AudioMixerSnapshot>("assets/audio/snapshot_menu_level_select");
    snapshots->HomeSnapshot = engine::LoadAsset<engine::AudioMixerSnapshot>("assets/audio/snapshot_menu");
  }
  engine::Ref<AudioSnapshots> snapshots;
};

TEST_F(MenuAudioTest, MusicPlaysOnceAtItsVolumeAndFadesOut) {
  auto& music = *snapshots->MusicSource;
  snapshots->FadeOutMusic();
  EXPECT_EQ(AudioRecorder::events().size(), 0u) << "fading silent music does nothing";
  snapshots->PlayMusic();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.volume(), 0.2f);
  // 0.7 is a marker: had the second PlayMusic started the music afresh, the volume would be back
  // at 0.2.
  music.set_volume(0.7f);
  snapshots->PlayMusic();
  EXPECT_FLOAT_EQ(music.volume(), 0.7f) << "playing music is left alone";
  snapshots->FadeOutMusic();
  StepSeconds(0.6);
  EXPECT_FALSE(music.isPlaying());
}

TEST_F(MenuAudioTest, PlayMusicDuringAFadeOutKeepsTheMusic) {
  snapshots->PlayMusic();
  snapshots->FadeOutMusic();
  // The fade is given 0.6 s to finish in the test above, so PlayMusic arrives in the middle of it.
  // It must cancel the coming stop and also bring the volume back to 0.2.
  StepSeconds(0.2);
  snapshots->PlayMusic();
  StepSeconds(1.0);
  EXPECT_TRUE(snapshots->MusicSource->isPlaying());
  EXPECT_FLOAT_EQ(snapshots->MusicSource->volume(), 0.2f);
}

TEST_F(MenuAudioTest, ComingBackFromALevelAppliesTheLevelSelectMixAgainThreeFramesLater) {
  snapshots->TransitionToHome();
  snapshots->TransitionToLevelSelectOnReturn();
  // The first switch happens inside the call. The count is still 1 after two frames and reaches 2
  // by the fourth, which tells the repeat from the immediate one.
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::Snapshot, "MenuLevelSelect"), 1);
  Step(2);
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::Snapshot, "MenuLevelSelect"), 1);
  Step(2);
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::Snapshot, "MenuLevelSelect"), 2);
  for (const auto& e : AudioRecorder::events()) EXPECT_EQ(e.transition, 0.0f) << "menu mixes switch at once";
}

TEST_F(MenuAudioTest, ClickSoundsFollowTheControlAndTheEffectsSwitch) {
  auto go = Spawn("Button");
  auto control = go->AddComponent<engine::ui::Selectable>();
  auto click = go->AddComponent<ButtonClickSound>();
  click->Source = go->AddComponent<engine::AudioSource>();
  click->Source->playOnAwake = false;
  click->Clip = Clip("click", 0.1f);
  Step();
  click->OnClick();
  EXPECT_EQ(OneShots("click"), 1);
  control->set_enabled(false);
  click->OnClick();
  EXPECT_EQ(OneShots("click"), 1) << "a disabled control plays nothing";
  control->set_enabled(true);
  game->EffectsSoundOn = false;
  click->OnClick();
  // PlayClick is called directly as well, so the effects switch has to hold for both ways of
  // playing the click.
  click->PlayClick();
  EXPECT_EQ(OneShots("click"), 1);
}

TEST_F(MenuAudioTest, ARandomSoundPlaysOneOfItsClipsAndASecondSingletonGoesAway) {
  auto go = Spawn("Sound");
  auto player = go->AddComponent<RandomSoundPlayer>();
  player->Source = go->AddComponent<engine::AudioSource>();
  player->Source->playOnAwake = false;
  player->Clips = {Clip("a"), Clip("b")};
  Step();
  // Which clip is picked is random, so the test adds both counts: exactly one sound has played,
  // without any call besides the frame step.
  EXPECT_EQ(OneShots("a") + OneShots("b"), 1);

  auto first = Spawn<PersistentSingleton>("Keep");
  Step();
  auto second = Spawn<PersistentSingleton>("Keep");
  Step(2);
  EXPECT_TRUE(first);
  // A reference tests false once its object is destroyed, so the local variable shows what
  // happened to the copy.
  EXPECT_FALSE(second) << "the copy destroys its own object";
  EXPECT_EQ(PersistentSingleton::Instance(), first);
}

}  // namespace
