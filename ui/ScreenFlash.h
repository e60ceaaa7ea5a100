#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/ui/Graphic.h"

// The white flash of a photo over the screen.
class ScreenFlash : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::Image> flashImage;

  void Start() override;
  void FlashOn();

  static void Reflect(engine::TypeBuilder<ScreenFlash>& type);
};
