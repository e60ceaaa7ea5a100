#pragma once
// Shortcuts on materials and audio sources. A material tween's target is the material (an asset, so
// it has no owner); an audio fade's target is the source, its owner the source's game object.
#include <string>
#include <string_view>

#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

// Writes `volume` (clamped by the source).
Tween DOFade(AudioSource& target, float endValue, float duration);
// The named float property; a property the material lacks starts from 0.
Tween DOFloat(Material& target, float endValue, std::string_view property, float duration);
// The main colour (`Color`), or the named colour property.
Tween DOColor(Material& target, Color endValue, float duration);
Tween DOColor(Material& target, Color endValue, std::string_view property, float duration);

}  // namespace engine::tween
