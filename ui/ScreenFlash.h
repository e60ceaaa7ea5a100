#pragma once
#include <array>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector2.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/VertexHelper.h"

// The white flash of a photo: two overlay images that rise and fall by themselves in about 0.14 s.
class ScreenFlash : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::Image> flashImage;
  bool on = false;
  engine::Color clearColor = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
  engine::Ref<engine::ui::Image> secondImage;

  void Start() override;
  void FlashOn();
  void FlashOff();
  void Toggle();

  static void Reflect(engine::TypeBuilder<ScreenFlash>& type);
};

// An image that always draws a 200 x 200 square centred on its pivot, whatever its rect.
class UIQuadEffect : public engine::ui::Image, public engine::ui::IMeshModifier {
public:
  std::array<engine::Vector2, 4> corners{};

  void ModifyMesh(engine::ui::VertexHelper& vh) override;

  static void Reflect(engine::TypeBuilder<UIQuadEffect>& type) { (void)type; }
};
