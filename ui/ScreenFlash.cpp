/*
 * Plays a short white flash as a chain of tweens and, separately, replaces an image's quad with a
 * fixed square. FlashOn raises both images, its completion calls FlashOff, and the completion of
 * that calls Start, which restores the idle state. Start therefore has to be repeatable, not just
 * a one-time setup.
 */
#include "ui/ScreenFlash.h"

#include "engine/tween/UiShortcuts.h"

using namespace engine::tween;

void ScreenFlash::Reflect(engine::TypeBuilder<ScreenFlash>& type) {
  type.Field("secondImage", &ScreenFlash::secondImage)
      .Method("FlashOn", &ScreenFlash::FlashOn)
      .Method("FlashOff", &ScreenFlash::FlashOff)
      .Method("Toggle", &ScreenFlash::Toggle);
}

// Also the end of every flash: both images off, the flash fully transparent white.
void ScreenFlash::Start() {
  flashImage = GetComponent<engine::ui::Image>();
  clearColor = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
  flashImage->set_color(clearColor);
  secondImage->set_enabled(false);
  flashImage->set_enabled(false);
}

void ScreenFlash::FlashOn() {
  flashImage->set_enabled(true);
  secondImage->set_enabled(true);
  // The callback sits on the longer fade (0.07 s against 0.05 s), so the second image has reached
  // its peak before the fall begins.
  DOFade(*flashImage, 0.2f, 0.07f).OnComplete(this, &ScreenFlash::FlashOff);
  DOFade(*secondImage, 0.04f, 0.05f);
}

void ScreenFlash::FlashOff() {
  DOFade(*flashImage, 0.0f, 0.07f).OnComplete(this, &ScreenFlash::Start);
  DOFade(*secondImage, 0.0f, 0.07f);
}

void ScreenFlash::Toggle() {
  if (!on) {
    on = true;
    FlashOn();
    return;
  }
  flashImage->set_color(clearColor);
  secondImage->set_color(clearColor);
  flashImage->set_enabled(false);
  secondImage->set_enabled(false);
  on = false;
}

void UIQuadEffect::ModifyMesh(engine::ui::VertexHelper& vh) {
  // Only a simple image's single quad can be remapped corner by corner.
  if (vh.currentVertCount() != 4) return;
  corners = {engine::Vector2{-100.0f, -100.0f}, {100.0f, -100.0f}, {100.0f, 100.0f}, {-100.0f, 100.0f}};
  std::array<engine::ui::UIVertex, 4> quad;
  for (int i = 0; i < 4; ++i) {
    // Reading the vertex first keeps its colour and texture coordinates; only the position is
    // replaced.
    vh.PopulateUIVertex(quad[static_cast<std::size_t>(i)], i);
    const engine::Vector2 c = corners[static_cast<std::size_t>(i)];
    quad[static_cast<std::size_t>(i)].position = engine::Vector3(c.x, c.y, 0.0f);
  }
  // Without this the old quad would stay in the mesh beside the new one.
  vh.Clear();
  vh.AddUIVertexQuad(quad);
}
