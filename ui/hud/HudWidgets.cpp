/*
 * Holds small HUD and menu widgets: the interface sound player, a pulsing two-state button, an
 * on/off label, a level item with a completion bar, and a starter for a panel animation. They do
 * not call one another; what the sound player and the level item share is the GameManager
 * instance, read afresh at each use for the effects switch, the current world and the level
 * percent. Several widgets fetch their label, button or bar in Start, so their other methods rely
 * on Start having run. Reflect publishes the methods that can be called by name.
 */
#include "ui/hud/HudWidgets.h"

#include <string>

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/TMP_Text.h"
#include "engine/Transform.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/MenuNavigator.h"
#include "ui/tween/PanelTween.h"

namespace {

// The instance is used without a null check, so a GameManager has to exist before a sound is
// requested.
bool EffectsOn() { return GameManager::Instance()->EffectsSoundOn; }

}  // namespace

void UISounds::Reflect(engine::TypeBuilder<UISounds>& type) {
  type.Field("Source", &UISounds::Source)
      .Field("LoopClip", &UISounds::LoopClip)
      .Field("ClickClip", &UISounds::ClickClip)
      .Field("ButtonClip", &UISounds::ButtonClip)
      .Field("SlideClip", &UISounds::SlideClip)
      .Field("OpenClip", &UISounds::OpenClip)
      .Field("CloseClip", &UISounds::CloseClip)
      .Field("ObstacleClip", &UISounds::ObstacleClip)
      .Field("ChallengeClip", &UISounds::ChallengeClip)
      .Method("PlayChallengeSound", &UISounds::PlayChallengeSound)
      .Method("PlayObstacleSound", &UISounds::PlayObstacleSound)
      .Method("StartLoop", &UISounds::StartLoop)
      .Method("StopLoop", &UISounds::StopLoop)
      .Method("PlayDelayedClick", &UISounds::PlayDelayedClick)
      .Method("PlayClick", &UISounds::PlayClick)
      .Method("PlayButtonSound", &UISounds::PlayButtonSound)
      .Method("PlaySlideSound", &UISounds::PlaySlideSound)
      .Method("PlayOpenSound", &UISounds::PlayOpenSound)
      .Method("PlayCloseSound", &UISounds::PlayCloseSound);
}

// Single gate for the one-shot sounds: the switch is tested here, so the short wrappers below need
// no test of their own. One-shots play over a running loop and leave the source's clip alone.
void UISounds::PlayOnce(const engine::Ref<engine::AudioClip>& clip) {
  if (EffectsOn()) Source->PlayOneShot(clip);
}

void UISounds::PlayChallengeSound() { PlayOnce(ChallengeClip); }
void UISounds::PlayObstacleSound() { PlayOnce(ObstacleClip); }
void UISounds::PlayButtonSound() { PlayOnce(ButtonClip); }
void UISounds::PlaySlideSound() { PlayOnce(SlideClip); }
void UISounds::PlayOpenSound() { PlayOnce(OpenClip); }
void UISounds::PlayCloseSound() { PlayOnce(CloseClip); }

void UISounds::StartLoop() {
  if (!EffectsOn()) return;
  // The clip is assigned before Play, which starts whatever the source currently holds. Whether it
  // repeats is up to the source's own loop setting, which is not touched here.
  Source->clip = LoopClip;
  Source->Play();
}

// Stops whatever the switch says: a loop started while sound was on must not outlive the switch.
void UISounds::StopLoop() { Source->Stop(); }

// The switch counts when the click is asked for, not when it plays.
void UISounds::PlayDelayedClick() {
  if (!EffectsOn()) return;
  // Counted at the request, so the number can be ahead of the clicks already heard.
  ++delayedClicks;
  engine::tween::DOVirtual::DelayedCall(0.1f, this, &UISounds::PlayClick, true);
}

// Makes no check of the effects switch, because PlayDelayedClick has already made it. A direct
// call therefore sounds even with effects off.
void UISounds::PlayClick() { Source->PlayOneShot(ClickClip); }

// ---------------------------------------------------------------------------------------------

void PulseToggleButton::Reflect(engine::TypeBuilder<PulseToggleButton>& type) {
  type.Field("IsOn", &PulseToggleButton::IsOn)
      .Field("OffColor", &PulseToggleButton::OffColor)
      .Field("OnColor", &PulseToggleButton::OnColor)
      .Method("SetState", &PulseToggleButton::SetState)
      .Method("Toggle", &PulseToggleButton::Toggle)
      .Method("StartPulse", &PulseToggleButton::StartPulse)
      .CoroutineMethod("PulseRoutine", &PulseToggleButton::PulseRoutine)
      .Method("ScaleUp", &PulseToggleButton::ScaleUp)
      .Method("ScaleDown", &PulseToggleButton::ScaleDown)
      .Method("PulseAndForward", &PulseToggleButton::PulseAndForward);
}

// SetState and PulseRoutine use the label and button found here, so neither may run earlier. Both
// scales are rewritten as well: 1 at rest and 1.5 when pressed, whatever they held before.
void PulseToggleButton::Start() {
  Label = GetComponent<engine::TMP_Text>();
  BaseScale = engine::Vector3::one();
  PressedScale = engine::Vector3::one() * 1.5f;
  Button = GetComponent<engine::ui::Selectable>();
}

void PulseToggleButton::Update() {
  // Left Shift works as a hold: on while down, off on release. It writes the flag alone; the text
  // and tint are changed by SetState. A Toggle made during the hold therefore starts from on.
  if (engine::Input::GetKeyDown(engine::KeyCode::LeftShift)) IsOn = true;
  if (engine::Input::GetKeyUp(engine::KeyCode::LeftShift)) IsOn = false;
}

void PulseToggleButton::SetState(bool on) {
  IsOn = on;
  Label->set_text(std::string(on ? texts::uitexts::kOn : texts::uitexts::kOff));
  const engine::Color c = on ? OnColor : OffColor;
  // This is a copy, so the new tint takes effect only through set_colors below. Normal, pressed
  // and highlighted get the same colour, which keeps the state readable under the pointer; the
  // block's other settings are carried over unchanged.
  engine::ui::ColorBlock block = Button->colors();
  block.normalColor = block.pressedColor = block.highlightedColor = c;
  Button->set_colors(block);
}

void PulseToggleButton::Toggle() { SetState(!IsOn); }

void PulseToggleButton::StartPulse() {
  StartCoroutine("PulseRoutine");
  // Returns the button to rest size at once, in case ScaleUp had enlarged it.
  transform().set_localScale(BaseScale);
}

engine::Coroutine PulseToggleButton::PulseRoutine() {
  Button->set_interactable(false);
  // The button is locked for a single frame, which keeps a second press from landing in the same
  // one.
  co_yield nullptr;
  Button->set_interactable(true);
}

void PulseToggleButton::ScaleUp() { transform().set_localScale(PressedScale); }

void PulseToggleButton::ScaleDown() { transform().set_localScale(BaseScale); }

// Which action the target runs is the target's own: it receives the press as a click message.
void PulseToggleButton::PulseAndForward(engine::Ref<engine::Object> target) {
  // The pulse comes first and does not depend on the target, so the button still reacts when
  // nothing can be forwarded.
  StartPulse();
  if (auto go = target.As<engine::GameObject>()) {
    // Raises the target's click event directly, without a pointer press and without asking whether
    // that button is interactable. A target that is not a game object, or has no Button, is
    // skipped.
    if (auto button = go->GetComponent<engine::ui::Button>()) button->onClick.Invoke();
  }
}

// ---------------------------------------------------------------------------------------------

void OnOffLabel::Reflect(engine::TypeBuilder<OnOffLabel>& type) {
  type.Field("Label", &OnOffLabel::Label)
      .Field("Graphic", &OnOffLabel::Graphic)
      .Field("OffGraphicColor", &OnOffLabel::OffGraphicColor)
      .Field("OffLabelColor", &OnOffLabel::OffLabelColor)
      .Field("OnGraphicColor", &OnOffLabel::OnGraphicColor)
      .Field("OnLabelColor", &OnOffLabel::OnLabelColor)
      .Method("ShowOn", &OnOffLabel::ShowOn)
      .Method("ShowOff", &OnOffLabel::ShowOff);
}

// The label keeps no state of its own: the caller decides which of the two looks applies, and
// repeating a call changes nothing.
void OnOffLabel::ShowOn() {
  Label->set_color(OnLabelColor);
  Graphic->set_color(OnGraphicColor);
  Label->set_text(std::string(texts::uitexts::kOn));
}

void OnOffLabel::ShowOff() {
  Label->set_color(OffLabelColor);
  Graphic->set_color(OffGraphicColor);
  Label->set_text(std::string(texts::uitexts::kOff));
}

// ---------------------------------------------------------------------------------------------

void ScoreCounterText::Reflect(engine::TypeBuilder<ScoreCounterText>& type) {
  type.Field("Level", &ScoreCounterText::Level)
      .Field("Navigator", &ScoreCounterText::Navigator)
      .Method("Animate", &ScoreCounterText::Animate)
      .Method("Refresh", &ScoreCounterText::Refresh)
      .Method("Select", &ScoreCounterText::Select);
}

void ScoreCounterText::Start() {
  Label = GetComponent<engine::TMP_Text>();
  // The bar has to be found before Animate, which writes to it straight away. The name text is not
  // set here; that is left to Refresh.
  if (auto bar = transform().Find(texts::uiobjects::kScoreBar))
    Bar = bar->GetComponent<engine::ui::Slider>();
  Animate();
}

void ScoreCounterText::Animate() {
  Bar->set_value(0.0f);
  // Stops a run still in progress, which would otherwise compete with the new one for the slider.
  // At 65 percent the bar is emptied, waits one second and then fills to 0.65 over another.
  BarTween.Kill();
  const auto game = GameManager::Instance();
  const float target = static_cast<float>(game->GetLevelPercent(game->CurrentWorld, Level)) / 100.0f;
  BarTween = engine::tween::DOValue(*Bar, target, 1.0f).SetDelay(1.0f);
}

// Reads the current world again, so it is the call to make after the world changes; Level stays
// fixed for this item.
void ScoreCounterText::Refresh() {
  const auto game = GameManager::Instance();
  Label->set_text(game->GetLevelName(game->CurrentWorld, Level));
  Animate();
}

void ScoreCounterText::Select() { Navigator->Select(GameManager::Instance()->CurrentWorld, Level, true); }

// ---------------------------------------------------------------------------------------------

void ShowPanelOnStart::Start() {
  // An object without a PanelTween is left as it is. Steps count from 0.
  if (auto panel = GetComponent<PanelTween>()) panel->PlayStep(0);
}
