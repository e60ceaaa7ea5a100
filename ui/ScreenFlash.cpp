#include "ui/ScreenFlash.h"

void ScreenFlash::Start() {
  flashImage = GetComponent<engine::ui::Image>();
  if (flashImage) flashImage->set_enabled(false);
}

void ScreenFlash::FlashOn() {
  if (flashImage) flashImage->set_enabled(true);
}

void ScreenFlash::Reflect(engine::TypeBuilder<ScreenFlash>& type) { type.Method("FlashOn", &ScreenFlash::FlashOn); }
