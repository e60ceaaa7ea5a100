#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class GameObject;
class Mesh;
class SkinnedMeshRenderer;
namespace ui {
class Button;
}
}  // namespace engine

// The 17 paint slots; the part buttons are named after the members.
enum class PaintSlot {
  Frame, Fork, Bars, Stem, Grips, Seat, Post, Cranks, Pedals, Chain, Sprocket,
  FrontRim, RearRim, FrontTyre, RearTyre, Pegs, Brakes
};
inline constexpr int kPaintSlotCount = 17;
inline constexpr std::array<std::string_view, kPaintSlotCount> kPaintSlotNames = {
    "Frame", "Fork", "Bars", "Stem", "Grips", "Seat", "Post", "Cranks", "Pedals", "Chain", "Sprocket",
    "FrontRim", "RearRim", "FrontTyre", "RearTyre", "Pegs", "Brakes"};

// The colour of each of the 17 paint slots, copied and passed as a whole.
using PaintColorSet = std::array<engine::Color, kPaintSlotCount>;

// Paints the bike part by part: the mesh's vertex colours are part labels; each label group is
// given the stored paint colour of its slot.
class VertexColorPainter : public engine::MonoBehaviour {
public:
  engine::Ref<engine::SkinnedMeshRenderer> TargetRenderer;
  std::array<engine::Color, kPaintSlotCount> KeyColors;
  std::array<std::vector<int>, kPaintSlotCount> Groups;
  PaintColorSet PaintColors{};

  // The paint slot of each label group.
  static constexpr std::array<int, kPaintSlotCount> kSlotOfGroup = {3, 2, 4, 16, 11, 13, 15, 12, 5, 6, 7, 8, 0, 1, 9, 10, 14};

  VertexColorPainter();
  void Start() override;
  void BuildGroups();
  void StoreDefaultColors();
  void LoadColors();
  void ApplyColors(const PaintColorSet& colors);
  void SetPaintColor(int slot, engine::Color colour);
  static bool ColorMatches(engine::Color a, engine::Color b);
  static std::string SlotKey(int slot);

  static void Reflect(engine::TypeBuilder<VertexColorPainter>& type);

private:
  engine::Ref<engine::Mesh> ownCopy_;  // the copy the last repaint made; the asset itself is never changed
};

// Keeps the part chosen in the customisation menu and hands swatch colours to the painter.
class PaintColorPicker : public engine::MonoBehaviour {
public:
  int SelectedSlot = kPaintSlotCount;  // none chosen
  engine::Ref<VertexColorPainter> Painter;
  std::vector<engine::Ref<engine::ui::Button>> PartButtons;

  void Start() override;
  void SelectPart(engine::Ref<engine::GameObject> partButton);
  void SelectSlot(int slot);
  void PickSwatch(engine::Ref<engine::GameObject> swatch);
  static void SetButtonHighlight(engine::ui::Button& button, bool selected);
  // The swatch's colour made more saturated, as the paint it gives.
  static engine::Color PaintOf(engine::Color swatch);

  static void Reflect(engine::TypeBuilder<PaintColorPicker>& type);
};

// A colour swatch of the customisation menu.
class ColorSwatchButton : public engine::MonoBehaviour {
public:
  engine::Ref<PaintColorPicker> Picker;

  void Start() override;
  void OnClick();

  static void Reflect(engine::TypeBuilder<ColorSwatchButton>& type);
};
