/*
 * Builds tweens for an audio source's volume and for material values by giving MakeShortcut a
 * getter, a setter, an end value and a duration. The versions that take a property name turn it
 * into an integer id once, when the tween is made, and use that id at each read and write.
 */
#include "engine/tween/MediaShortcuts.h"

#include "engine/tween/Shortcuts.h"

namespace engine::tween {

Tween DOFade(AudioSource& target, float end, float duration) {
  return MakeShortcut<float, AudioSource>(
      target, [](AudioSource& a) { return a.volume(); }, [](AudioSource& a, float v) { a.set_volume(v); }, end,
      duration);
}

Tween DOFloat(Material& target, float end, std::string_view property, float duration) {
  // The lambdas capture the id by value, so the text behind the string_view need not outlive this
  // call.
  const int id = Shader::PropertyToID(property);
  return MakeShortcut<float, Material>(
      target, [id](Material& m) { return m.GetFloat(id); }, [id](Material& m, float v) { m.SetFloat(id, v); }, end,
      duration);
}

Tween DOColor(Material& target, Color end, float duration) {
  return MakeShortcut<Color, Material>(
      target, [](Material& m) { return m.color(); }, [](Material& m, Color c) { m.set_color(c); }, end, duration);
}

Tween DOColor(Material& target, Color end, std::string_view property, float duration) {
  const int id = Shader::PropertyToID(property);
  return MakeShortcut<Color, Material>(
      target, [id](Material& m) { return m.GetColor(id); }, [id](Material& m, Color c) { m.SetColor(id, c); }, end,
      duration);
}

}  // namespace engine::tween
