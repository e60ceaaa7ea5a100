/*
 * Moves the targets of all records to a common pose: SetStart writes it at once, PlayIn, PlayStep2
 * and PlayStep3 go through PlayPose, and PlayOut runs its own tweens. When an out fade on a canvas
 * group ends, the set switches its own object off, unless another pose was played meanwhile. The
 * counter outGeneration_ decides this: PlayPose raises it and PlayOut remembers its value.
 */
#include "ui/tween/PanelTweenSet.h"

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "ui/tween/PanelTween.h"

void RegisterUITweenValues(engine::TypeRegistry& registry) {
  registry.RegisterStruct<UITweenValues>("UITweenValues")
      .Field("Label", &UITweenValues::Label)
      .Field("target", &UITweenValues::target)
      .Field("StartAlpha", &UITweenValues::StartAlpha)
      .Field("InAlpha", &UITweenValues::InAlpha)
      .Field("Step2Alpha", &UITweenValues::Step2Alpha)
      .Field("Step3Alpha", &UITweenValues::Step3Alpha)
      .Field("OutAlpha", &UITweenValues::OutAlpha)
      .Field("StartPosition", &UITweenValues::StartPosition)
      .Field("InPosition", &UITweenValues::InPosition)
      .Field("Step2Position", &UITweenValues::Step2Position)
      .Field("Step3Position", &UITweenValues::Step3Position)
      .Field("OutPosition", &UITweenValues::OutPosition)
      .Field("InInteractable", &UITweenValues::InInteractable)
      .Field("Step2Interactable", &UITweenValues::Step2Interactable)
      .Field("Step3Interactable", &UITweenValues::Step3Interactable);
}

void PanelTweenSet::Reflect(engine::TypeBuilder<PanelTweenSet>& type) {
  type.Field("Records", &PanelTweenSet::Records)
      .Field("Duration", &PanelTweenSet::Duration)
      .Method("SetStart", &PanelTweenSet::SetStart)
      .Method("PlayIn", &PanelTweenSet::PlayIn)
      .Method("PlayStep2", &PanelTweenSet::PlayStep2)
      .Method("PlayStep3", &PanelTweenSet::PlayStep3)
      .Method("PlayOut", &PanelTweenSet::PlayOut)
      .Method("Deactivate", &PanelTweenSet::Deactivate);
}

namespace {

// Only leaves a log line; the caller goes on, and the target still gets its position.
void NoteFadeless(const engine::GameObject& target) {
  if (!uitween::HasFadeTarget(target)) engine::Debug::Log(texts::uilogs::kNothingToFade);
}

}  // namespace

void PanelTweenSet::Start() { SetStart(); }

void PanelTweenSet::SetStart() {
  for (const UITweenValues& r : Records) {
    NoteFadeless(*r.target);
    uitween::SetPose(*r.target, r.StartPosition, r.StartAlpha);
  }
}

void PanelTweenSet::PlayIn() {
  // The object may have been switched off by an earlier out pose, so it is made active before its
  // records are animated.
  gameObject()->SetActive(true);
  PlayPose(Pose::In);
}

void PanelTweenSet::PlayStep2() { PlayPose(Pose::Step2); }

void PanelTweenSet::PlayStep3() { PlayPose(Pose::Step3); }

void PanelTweenSet::PlayPose(Pose pose) {
  // A shown set must not be switched off by the end of an out pose that is still fading.
  ++outGeneration_;
  for (const UITweenValues& r : Records) {
    // The values of the In pose serve as the default, and the two other poses replace all three
    // together.
    engine::Vector3 position = r.InPosition;
    float alpha = r.InAlpha;
    bool interactable = r.InInteractable;
    if (pose == Pose::Step2) {
      position = r.Step2Position, alpha = r.Step2Alpha, interactable = r.Step2Interactable;
    } else if (pose == Pose::Step3) {
      position = r.Step3Position, alpha = r.Step3Alpha, interactable = r.Step3Interactable;
    }
    NoteFadeless(*r.target);
    // The two false arguments keep these tweens on scaled game time and on the library's default
    // easing, not the shared UI curve.
    uitween::TweenPose(*r.target, position, alpha, Duration, 0.0f, false, false);
    if (auto group = r.target->GetComponent<engine::ui::CanvasGroup>()) {
      // Input is switched when the tween starts, not when it ends, so a panel that fades in can
      // take clicks right away.
      group->set_interactable(interactable);
      group->set_blocksRaycasts(interactable);
    }
  }
}

void PanelTweenSet::PlayOut() {
  // For example, PlayIn raises the counter to 1 and this call remembers 1. If PlayIn runs again
  // during the fade, the counter is 2 when the fade ends, the numbers differ and the set stays on.
  const int generation = outGeneration_;
  for (const UITweenValues& r : Records) {
    NoteFadeless(*r.target);
    // The canvas group case is written out because TweenPose does not hand back the fade, which is
    // needed here for OnComplete. Records without a canvas group take the other branch and do not
    // switch the set off.
    if (auto group = r.target->GetComponent<engine::ui::CanvasGroup>()) {
      if (auto rect = r.target->GetComponent<engine::ui::RectTransform>())
        engine::tween::DOAnchorPos(*rect, {r.OutPosition.x, r.OutPosition.y}, Duration);
      engine::Ref<PanelTweenSet> self(this);
      engine::tween::DOFade(*group, r.OutAlpha, Duration).OnComplete([self, generation] {
        // The set may be destroyed before the fade ends, so the reference is tested first. With
        // several canvas groups this runs once for each, and the repeated switch-off changes
        // nothing.
        if (self && self->outGeneration_ == generation) self->Deactivate();
      });
    } else {
      uitween::TweenPose(*r.target, r.OutPosition, r.OutAlpha, Duration, 0.0f, false, false);
    }
  }
}

void PanelTweenSet::Deactivate() { gameObject()->SetActive(false); }
