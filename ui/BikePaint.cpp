/*
 * Recolours a mesh through its vertex colours and lets menu buttons choose them. At start the
 * vertices are sorted into groups by the key colour they carry; painting writes each group's slot
 * colour into a fresh mesh copy. A swatch click goes through the picker, which strengthens the
 * colour and passes it with the selected slot to the painter. The painter saves it in the player
 * preferences, reloads the slots and repaints.
 */
#include "ui/BikePaint.h"

#include <cmath>

#include "core/GameTexts.h"
#include "core/PlayerPrefsExtensions.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/Strings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace menu = texts::menu;

// The order matters: entry k selects the vertices of Groups[k], and kSlotOfGroup[k] gives their
// paint slot. Any two keys differ by at least 0.1 in some channel, which keeps them apart under
// the 0.05 tolerance of ColorMatches.
VertexColorPainter::VertexColorPainter()
    : KeyColors{{{0.1f, 0.0f, 0.0f, 1.0f}, {0.2f, 0.0f, 0.0f, 1.0f}, {0.3f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.1f, 1.0f},
                 {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.2f, 0.0f, 1.0f}, {0.0f, 0.3f, 0.0f, 1.0f}, {0.0f, 0.1f, 0.0f, 1.0f},
                 {0.6f, 0.0f, 0.0f, 1.0f}, {0.8f, 1.0f, 0.0f, 1.0f}, {0.8f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f},
                 {0.4f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.75f, 1.0f}, {0.9f, 0.0f, 0.0f, 1.0f},
                 {0.0f, 0.5f, 0.0f, 1.0f}}} {}

void VertexColorPainter::Reflect(engine::TypeBuilder<VertexColorPainter>& type) {
  type.Field("TargetRenderer", &VertexColorPainter::TargetRenderer)
      .Field("KeyColors", &VertexColorPainter::KeyColors)
      .Field("PaintColors", &VertexColorPainter::PaintColors)
      .Method("SetPaintColor", &VertexColorPainter::SetPaintColor);
}

// The slot must lie within 0 and kPaintSlotCount - 1, since the name table is read unchecked.
// Renaming a slot changes its key, so colours saved under the old name are no longer found.
std::string VertexColorPainter::SlotKey(int slot) {
  return std::string(menu::kPaintKeyPrefix) + engine::text::ToLowerInvariant(kPaintSlotNames[static_cast<std::size_t>(slot)]);
}

bool VertexColorPainter::ColorMatches(engine::Color a, engine::Color b) {
  return std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f;
}

void VertexColorPainter::Start() {
  // Groups must be built while the renderer still holds the key-coloured mesh, because ApplyColors
  // swaps in a copy whose painted colours no longer identify the groups.
  BuildGroups();
  StoreDefaultColors();
  LoadColors();
  ApplyColors(PaintColors);
}

void VertexColorPainter::BuildGroups() {
  for (auto& g : Groups) g.clear();
  const std::vector<engine::Color>& colours = TargetRenderer->sharedMesh()->colorData();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t k = 0; k < KeyColors.size(); ++k) {
      if (ColorMatches(colours[i], KeyColors[k])) Groups[k].push_back(static_cast<int>(i));
    }
  }
}

void VertexColorPainter::StoreDefaultColors() {
  // The flag keeps later starts from overwriting the player's saved colours with the component's
  // defaults.
  if (PlayerPrefsExtensions::GetBool(menu::kPaintSaved)) return;
  PlayerPrefsExtensions::SetBool(menu::kPaintSaved, true);
  for (int s = 0; s < kPaintSlotCount; ++s) PlayerPrefsExtensions::SetColor(SlotKey(s), PaintColors[static_cast<std::size_t>(s)]);
}

void VertexColorPainter::LoadColors() {
  if (!PlayerPrefsExtensions::GetBool(menu::kPaintSaved)) return;
  for (int s = 0; s < kPaintSlotCount; ++s) PaintColors[static_cast<std::size_t>(s)] = PlayerPrefsExtensions::GetColor(SlotKey(s));
}

void VertexColorPainter::ApplyColors(const PaintColorSet& colors) {
  engine::Ref<engine::Mesh> current = TargetRenderer->sharedMesh();
  // Vertices that match no key keep this transparent black.
  std::vector<engine::Color> painted(current->colorData().size(), engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
  for (std::size_t k = 0; k < Groups.size(); ++k) {
    const engine::Color colour = colors[static_cast<std::size_t>(kSlotOfGroup[k])];
    for (int i : Groups[k]) {
      if (static_cast<std::size_t>(i) < painted.size()) painted[static_cast<std::size_t>(i)] = colour;
    }
  }
  // Painting a copy leaves the mesh asset, which other renderers may share, unchanged.
  engine::Ref<engine::Mesh> copy = engine::Object::Instantiate(current);
  copy->set_colors(std::move(painted));
  TargetRenderer->set_sharedMesh(copy);
  // On a repaint the current mesh is normally the previous copy, so it is released only after it
  // has been cloned and replaced. On the first call ownCopy_ is empty and the original mesh is
  // left alone.
  if (ownCopy_) engine::Object::Destroy(engine::Ref<engine::Object>(ownCopy_));
  ownCopy_ = copy;
}

void VertexColorPainter::SetPaintColor(int slot, engine::Color colour) {
  // A slot out of range saves nothing; the mesh is then just repainted from the saved colours.
  if (slot >= 0 && slot < kPaintSlotCount) PlayerPrefsExtensions::SetColor(SlotKey(slot), colour);
  LoadColors();
  ApplyColors(PaintColors);
}

// ---------------------------------------------------------------------------------------------

void PaintColorPicker::Reflect(engine::TypeBuilder<PaintColorPicker>& type) {
  type.Field("PartButtons", &PaintColorPicker::PartButtons)
      .Method("SelectPart", &PaintColorPicker::SelectPart)
      .Method("SelectSlot", &PaintColorPicker::SelectSlot)
      .Method("PickSwatch", &PaintColorPicker::PickSwatch);
}

void PaintColorPicker::Start() {
  // One past the last slot means that no part is chosen: SetPaintColor rejects it, so a swatch
  // picked too early changes no saved colour.
  SelectedSlot = kPaintSlotCount;
  Painter = engine::Object::FindObjectOfType<VertexColorPainter>();
}

void PaintColorPicker::SelectPart(engine::Ref<engine::GameObject> partButton) {
  const std::string name = partButton->name();
  int slot = -1;
  for (int s = 0; s < kPaintSlotCount; ++s) {
    if (kPaintSlotNames[static_cast<std::size_t>(s)] == name) slot = s;
  }
  // An unknown name keeps the earlier selection and its highlight.
  if (slot < 0) {
    engine::Debug::LogWarning(std::string(menu::kUnknownPaintSlot) + name);
    return;
  }
  SelectedSlot = slot;
  // Each listed button is set again, so the one chosen before loses its accent.
  for (auto& button : PartButtons) SetButtonHighlight(*button, button->gameObject().get() == partButton.get());
}

void PaintColorPicker::SelectSlot(int slot) { SelectedSlot = slot; }

void PaintColorPicker::SetButtonHighlight(engine::ui::Button& button, bool selected) {
  const engine::Color accent{0.8352941f, 0.3098039f, 0.172549f, 1.0f};
  engine::ui::ColorBlock block;
  block.normalColor = block.highlightedColor = block.pressedColor = block.selectedColor = block.disabledColor =
      engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  block.colorMultiplier = 0.0f;
  block.fadeDuration = 0.0f;
  block.normalColor = engine::Color::white();
  block.highlightedColor = accent;
  block.pressedColor = accent;
  block.colorMultiplier = 1.0f;
  if (selected) block.normalColor = accent;
  button.set_colors(block);
}

engine::Color PaintColorPicker::PaintOf(engine::Color swatch) {
  float h = 0.0f, s = 0.0f, v = 0.0f;
  engine::Color::RGBToHSV(swatch, h, s, v);
  // Saturation rises by half and stops at 1: 0.5 becomes 0.75, while 0.8 would give 1.2 and
  // becomes 1. Greys have no saturation and stay grey.
  s = engine::Mathf::Clamp(s * 1.5f, 0.0f, 1.0f);
  return engine::Color::HSVToRGB(h, s, v);
}

void PaintColorPicker::PickSwatch(engine::Ref<engine::GameObject> swatch) {
  const engine::Color colour = swatch->GetComponent<engine::ui::Graphic>()->color();
  Painter->SetPaintColor(SelectedSlot, PaintOf(colour));
}

// ---------------------------------------------------------------------------------------------

void ColorSwatchButton::Reflect(engine::TypeBuilder<ColorSwatchButton>& type) {
  type.Method("OnClick", &ColorSwatchButton::OnClick);
}

void ColorSwatchButton::Start() {
  engine::Ref<engine::Transform> up = transform().parent();
  // Three steps up from the parent reach the fourth ancestor, where the picker must sit, so
  // changing the nesting of a swatch breaks the link. A shorter chain leaves Picker empty.
  for (int i = 0; i < 3 && up; ++i) up = up->parent();
  Picker = up ? up->GetComponent<PaintColorPicker>() : engine::Ref<PaintColorPicker>();
  GetComponent<engine::ui::Button>()->onClick.AddListener(this, &ColorSwatchButton::OnClick);
}

void ColorSwatchButton::OnClick() {
  Picker->PickSwatch(gameObject());
}
