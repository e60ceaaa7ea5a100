/*
 * Gives simple UI objects their behaviour, from hold-to-confirm buttons to panel switches, scene
 * loads and the Game Center sign-in. The two hold buttons share one step function: pressing and
 * releasing only change a flag, while Update advances the time and acts on the single frame in
 * which the step reports completion. The delayed switch keeps its target value in a field and has
 * at most one wait running. The other classes are independent of each other and mostly act in
 * Start or on a call.
 */
#include "ui/SmallButtons.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Audio.h"
#include "engine/GameCenterKit.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/HudController.h"

namespace {

// With no GameManager instance, effects count as off.
bool EffectsOn() {
  auto game = GameManager::Instance();
  return game && game->EffectsSoundOn;
}

// The step shared by both hold buttons; true on the frame the hold completes.
bool HoldStep(float holdTime, engine::ui::Image& fill, float& elapsed, bool& done, bool held) {
  // Once done is set, the step changes nothing more, so completion is reported once even if the
  // button stays held.
  if (done) return false;
  bool completed = false;
  if (elapsed < holdTime && !held) {
    elapsed = 0.0f;  // letting go starts the hold over
  } else if (elapsed >= holdTime) {
    // Completion comes on the frame after the time is reached, held or not. With a hold time of 1
    // s and frames of 0.4 s, elapsed goes 0.4, 0.8, 1.2, and the fourth call completes.
    done = true;
    fill.set_fillAmount(1.0f);
    completed = true;
  } else {
    elapsed += engine::Time::deltaTime();
  }
  // Runs after every branch, so letting go early empties the fill in the same frame.
  fill.set_fillAmount(elapsed / holdTime);
  return completed;
}

}  // namespace

void HoldConfirmButton::Press() {
  isHeld = true;
  if (EffectsOn()) holdSource->PlayOneShot(holdClip);
}

void HoldConfirmButton::Release() {
  isHeld = false;
  // After completion the same source is playing doneClip, and stopping it on release would cut
  // that sound off.
  if (EffectsOn() && !holdDone) holdSource->Stop();
}

void HoldConfirmButton::Update() {
  if (HoldStep(holdTime, *holdFill, holdElapsed, holdDone, isHeld)) Complete();
}

void HoldConfirmButton::Complete() {
  // The tutorial is optional; the button completes the same way in a scene that has none.
  if (auto tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial)) tutorial->CountOpeningTap();
  holdFill->set_enabled(false);
  doneMarker->set_enabled(true);
  if (EffectsOn()) holdSource->PlayOneShot(doneClip);
}

// The release event may not arrive once the app is in the background, so a pause counts as letting
// go. Otherwise the hold would carry on after the resume.
void HoldConfirmButton::OnApplicationPause(bool paused) {
  if (paused) Release();
}

void HoldConfirmButton::Reflect(engine::TypeBuilder<HoldConfirmButton>& type) {
  type.Field("holdTime", &HoldConfirmButton::holdTime)
      .Field("holdFill", &HoldConfirmButton::holdFill)
      .Field("holdElapsed", &HoldConfirmButton::holdElapsed)
      .Field("holdDone", &HoldConfirmButton::holdDone)
      .Field("isHeld", &HoldConfirmButton::isHeld)
      .Field("doneMarker", &HoldConfirmButton::doneMarker)
      .Field("holdSource", &HoldConfirmButton::holdSource)
      .Field("holdClip", &HoldConfirmButton::holdClip)
      .Field("doneClip", &HoldConfirmButton::doneClip)
      .Method("Press", &HoldConfirmButton::Press)
      .Method("Release", &HoldConfirmButton::Release);
}

void HoldFillButton::Update() {
  if (!HoldStep(holdTime, *holdFill, holdElapsed, holdDone, isHeld)) return;
  holdFill->set_enabled(false);
  // Listeners run last, when holdDone is already true and the fill is hidden.
  onFilled.Invoke();
}

void HoldFillButton::OnApplicationPause(bool paused) {
  if (paused) Release();
}

void HoldFillButton::Reflect(engine::TypeBuilder<HoldFillButton>& type) {
  type.Field("holdTime", &HoldFillButton::holdTime)
      .Field("holdFill", &HoldFillButton::holdFill)
      .Field("holdElapsed", &HoldFillButton::holdElapsed)
      .Field("holdDone", &HoldFillButton::holdDone)
      .Field("isHeld", &HoldFillButton::isHeld)
      .Field("onFilled", &HoldFillButton::onFilled)
      .Method("Press", &HoldFillButton::Press)
      .Method("Release", &HoldFillButton::Release);
}

void DelayedInteractable::Set(bool interactable, float delay) {
  targetInteractable = interactable;
  // An earlier wait must end first, or it would fire later and apply its change at a time this
  // call did not ask for. After Set(true, 2) and then Set(false, 0), the control is off at once
  // and no wait remains.
  StopRoutine();
  if (delay <= 0.0f) {
    GetComponent<engine::ui::Selectable>()->set_interactable(targetInteractable);
  } else {
    StartCoroutine("SetRoutine", delay);
  }
}

void DelayedInteractable::StopRoutine() { StopCoroutine("SetRoutine"); }

engine::Coroutine DelayedInteractable::SetRoutine(float delay) {
  // Real time lets the wait run out even while the game is stopped at time scale 0.
  co_yield engine::WaitForSecondsRealtime{delay};
  GetComponent<engine::ui::Selectable>()->set_interactable(targetInteractable);
}

void DelayedInteractable::Reflect(engine::TypeBuilder<DelayedInteractable>& type) {
  type.Field("targetInteractable", &DelayedInteractable::targetInteractable)
      .Method("Set", &DelayedInteractable::Set)
      .Method("StopRoutine", &DelayedInteractable::StopRoutine)
      .CoroutineMethod("SetRoutine", &DelayedInteractable::SetRoutine);
}

void ButtonLockOnStart::Start() { GetComponent<engine::ui::Selectable>()->set_interactable(false); }

// Lock relies on this lookup, so it must not be called before Start has run.
void ButtonLocker::Start() { selectable = GetComponent<engine::ui::Selectable>(); }

void ButtonLocker::Lock() { selectable->set_interactable(false); }

void ButtonLocker::Reflect(engine::TypeBuilder<ButtonLocker>& type) { type.Method("Lock", &ButtonLocker::Lock); }

void PanelSwitch::ShowFirst() {
  firstPanel->SetActive(true);
  secondPanel->SetActive(false);
}

void PanelSwitch::ShowSecond() {
  firstPanel->SetActive(false);
  secondPanel->SetActive(true);
}

void PanelSwitch::Reflect(engine::TypeBuilder<PanelSwitch>& type) {
  type.Field("firstPanel", &PanelSwitch::firstPanel)
      .Field("secondPanel", &PanelSwitch::secondPanel)
      .Method("ShowFirst", &PanelSwitch::ShowFirst)
      .Method("ShowSecond", &PanelSwitch::ShowSecond);
}

// The load happens at the end of the frame, so the level chosen after the call is the one the scene opens.
void SceneButtons::LoadSceneC() {
  engine::SceneManager::LoadScene(texts::scenes::kExtra);
  GameManager::Instance()->CurrentLevel = 1;
}

void SceneButtons::LoadSceneBFirstLevel() {
  engine::SceneManager::LoadScene(texts::scenes::kHub);
  auto game = GameManager::Instance();
  // The world is set here as well; LoadSceneC changes only the level and keeps the current world.
  game->CurrentWorld = 1;
  game->CurrentLevel = 1;
}

void SceneButtons::Reflect(engine::TypeBuilder<SceneButtons>& type) {
  type.Method("LoadSceneC", &SceneButtons::LoadSceneC)
      .Method("LoadSceneBFirstLevel", &SceneButtons::LoadSceneBFirstLevel);
}

// Looked up once, so an object created later is not picked up.
void FindByName::Start() { foundObject = engine::GameObject::Find(texts::objects::kBikeBody); }

void FindByName::Reflect(engine::TypeBuilder<FindByName>& type) { type.Field("foundObject", &FindByName::foundObject); }

void GameCenterLogin::Start() {
  // A player who is already signed in is not asked again when the scene is reopened.
  if (!engine::services::GameCenterKit::IsPlayerAuthenticated())
    engine::services::GameCenterKit::Authenticate(showLoginScreen);
}

void GameCenterLogin::Reflect(engine::TypeBuilder<GameCenterLogin>& type) {
  type.Field("showLoginScreen", &GameCenterLogin::showLoginScreen);
}
