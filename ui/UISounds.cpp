/*
 * Plays the menu click 0.1 seconds after it is asked for, and drops the request when there is no
 * game manager or effects are off.
 */
#include "ui/UISounds.h"

#include "core/GameManager.h"
#include "engine/tween/Tween.h"

void UISounds::PlayDelayedClick() {
  auto game = GameManager::Instance();
  if (!game || !game->EffectsSoundOn) return;
  ++delayedClicks;
  engine::tween::DOVirtual::DelayedCall(0.1f, this, &UISounds::PlayClick, true);
}

void UISounds::PlayClick() {
  // The effects switch is not read again here, so a pending click still sounds.
  if (source && clickClip) source->PlayOneShot(clickClip);
}

void UISounds::Reflect(engine::TypeBuilder<UISounds>& type) {
  type.Field("source", &UISounds::source)
      .Field("clickClip", &UISounds::clickClip)
      .Method("PlayDelayedClick", &UISounds::PlayDelayedClick)
      .Method("PlayClick", &UISounds::PlayClick);
}
