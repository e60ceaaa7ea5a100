#pragma once
// Entry points of the canvas kit: type registration, hooks into the loop, and readable state.
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {
class Engine;
}

namespace engine::ui {

// Registers every type of the kit and TMP_Text, TextMeshProUGUI, TextMeshPro (the font asset kind is the
// text module's).
void RegisterTypes(TypeRegistry& registry);
// P4: pointer events from the input module, then routing; P10 (after LateUpdate): scroll rects;
// P13: canvas roots, colour fades, graphic rebuilds and text layout, then the immediate-mode GUI pass. A
// second call does nothing.
void Install(Engine& engine);

// The canvas update of P13 on its own (tests).
void UpdateCanvases();

struct LabelInfo {
  std::string path;
  std::string text;
};
// Enabled labels on active objects, in creation order.
std::vector<LabelInfo> EnabledLabels();
// One line per active graphic below the canvas: path, world rect, displayed colour, and fill or text.
std::string DescribeCanvas(const Canvas& canvas);

}  // namespace engine::ui
