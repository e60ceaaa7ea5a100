/*
 * Connects the UI to the engine: it registers the types for reflection, hooks the per-frame passes
 * into the engine's phases and describes the UI as text. The input phase refreshes the root rects
 * before polling and processing events, scroll rects step after the late update, and the rendering
 * phase updates states, fades and meshes. The passes work on the canvases and graphics held in the
 * shared state, and on the engine's object lists.
 */
#include "engine/ui/UI.h"

#include <set>
#include <sstream>

#include "UiState.h"
#include "engine/ui/EventTrigger.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/MathText.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"

namespace engine::ui {

void PollInput();  // InputBridge.cpp
void InstallClickResolver();

// The second template argument names the base type, and within this list each base comes before
// the types derived from it. Keep to that order when adding a type.
void RegisterTypes(TypeRegistry& r) {
  r.Register<RectTransform, Transform>("RectTransform");
  r.RegisterEnum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                            {"WorldSpace", RenderMode::WorldSpace}});
  r.RegisterEnum<CanvasScaler::ScaleMode>("ScaleMode", {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                                        {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                                                        {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}});
  r.RegisterEnum<Image::Type>("ImageType", {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced},
                                            {"Tiled", Image::Type::Tiled}, {"Filled", Image::Type::Filled}});
  r.RegisterEnum<Image::FillMethod>("FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                   {"Vertical", Image::FillMethod::Vertical},
                                                   {"Radial90", Image::FillMethod::Radial90},
                                                   {"Radial180", Image::FillMethod::Radial180},
                                                   {"Radial360", Image::FillMethod::Radial360}});
  r.RegisterEnum<Selectable::Transition>("Transition", {{"None", Selectable::Transition::None},
                                                        {"ColorTint", Selectable::Transition::ColorTint},
                                                        {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                                        {"Animation", Selectable::Transition::Animation}});
  // Slider and Scrollbar each have a nested Direction with the same value names, so the two are
  // registered under different names.
  r.RegisterEnum<Slider::Direction>("SliderDirection", {{"LeftToRight", Slider::Direction::LeftToRight},
                                                        {"RightToLeft", Slider::Direction::RightToLeft},
                                                        {"BottomToTop", Slider::Direction::BottomToTop},
                                                        {"TopToBottom", Slider::Direction::TopToBottom}});
  r.RegisterEnum<Scrollbar::Direction>("ScrollbarDirection", {{"LeftToRight", Scrollbar::Direction::LeftToRight},
                                                              {"RightToLeft", Scrollbar::Direction::RightToLeft},
                                                              {"BottomToTop", Scrollbar::Direction::BottomToTop},
                                                              {"TopToBottom", Scrollbar::Direction::TopToBottom}});
  r.RegisterEnum<ScrollRect::MovementType>("MovementType", {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                                            {"Elastic", ScrollRect::MovementType::Elastic},
                                                            {"Clamped", ScrollRect::MovementType::Clamped}});
  r.RegisterEnum<TextAlignmentOptions>(
      "TextAlignmentOptions",
      {{"TopLeft", TextAlignmentOptions::TopLeft}, {"Top", TextAlignmentOptions::Top},
       {"TopRight", TextAlignmentOptions::TopRight}, {"Left", TextAlignmentOptions::Left},
       {"Center", TextAlignmentOptions::Center}, {"Right", TextAlignmentOptions::Right},
       {"BottomLeft", TextAlignmentOptions::BottomLeft}, {"Bottom", TextAlignmentOptions::Bottom},
       {"BottomRight", TextAlignmentOptions::BottomRight}});
  r.RegisterStruct<ColorBlock>("ColorBlock")
      .Field("normalColor", &ColorBlock::normalColor)
      .Field("highlightedColor", &ColorBlock::highlightedColor)
      .Field("pressedColor", &ColorBlock::pressedColor)
      .Field("selectedColor", &ColorBlock::selectedColor)
      .Field("disabledColor", &ColorBlock::disabledColor)
      .Field("colorMultiplier", &ColorBlock::colorMultiplier)
      .Field("fadeDuration", &ColorBlock::fadeDuration);
  r.Register<Canvas, Behaviour>("Canvas");
  r.Register<CanvasScaler, Behaviour>("CanvasScaler");
  r.Register<CanvasGroup, Component>("CanvasGroup");
  r.Register<CanvasRenderer, Component>("CanvasRenderer");
  r.Register<Graphic, Behaviour>("Graphic");
  r.Register<MaskableGraphic, Graphic>("MaskableGraphic");
  r.Register<Image, MaskableGraphic>("Image");
  r.Register<RawImage, MaskableGraphic>("RawImage");
  r.Register<Selectable, Behaviour>("Selectable");
  r.Register<Button, Selectable>("Button");
  r.Register<ToggleGroup, Behaviour>("ToggleGroup");
  r.Register<Toggle, Selectable>("Toggle");
  r.Register<Slider, Selectable>("Slider");
  r.Register<Scrollbar, Selectable>("Scrollbar");
  r.Register<ScrollRect, Behaviour>("ScrollRect");
  r.Register<EventSystem, Behaviour>("EventSystem");
  RegisterEventTriggerTypes(r);
  r.Register<TMP_Text, MaskableGraphic>("TMP_Text");
  r.Register<TextMeshProUGUI, TMP_Text>("TextMeshProUGUI");
  r.Register<TextMeshPro, TMP_Text>("TextMeshPro");
}

namespace {
// Per-frame passes visit snapshots kept in these buffers, so a steady frame allocates nothing.
template <class T>
const std::vector<T*>& Snapshot(const std::vector<T*>& from) {
  // One buffer per element type. Looping over the copy lets the loop body change the source list,
  // but a nested Snapshot of the same type would overwrite the one still being visited.
  static std::vector<T*> buffer;
  buffer.assign(from.begin(), from.end());
  return buffer;
}

void UpdateRootRects() {
  for (Canvas* c : Snapshot(State().canvases)) c->UpdateRootRect();
}
}  // namespace

// The order matters: root rects come first because sizes depend on them, then selectable states,
// which may start fades, then each graphic advances its fade and rebuilds. A tint that starts here
// is therefore picked up in the same frame.
void UpdateCanvases() {
  UpdateRootRects();
  const float dt = Time::deltaTime(), udt = Time::unscaledDeltaTime();
  // Every active control is polled, since a group can turn interaction off without any event
  // reaching the control.
  for (Selectable* s : Snapshot(engine::detail::AllObjectsOfType<Selectable>()))
    if (!s->isDestroyed() && !s->isMarkedForDestroy() && s->isActiveAndEnabled()) s->UpdateState();
  for (Graphic* g : Snapshot(State().graphics)) {
    // Each entry is tested again at its turn, as the snapshot was taken before the earlier
    // graphics were processed.
    if (!Ref<Graphic>(g) || !g->isActiveAndEnabled()) continue;
    // Comes before the canvas test, so fades progress even on a graphic that has no canvas.
    g->AdvanceFade(dt, udt);
    // Labels rebuild without a canvas, so only the other graphics walk up for one.
    auto* label = dynamic_cast<TMP_Text*>(g);
    if (!label && !g->canvas()) continue;
    // A label also rebuilds when its rect no longer matches the one it was laid out in, even if
    // nothing marked it dirty.
    if (g->isDirty() || (label && label->layoutDirty()))
      detail::Boundary(*g, "Rebuild", [&] {
        // Other graphics need a RectTransform to have an area to fill; a label may go without one.
        if (dynamic_cast<RectTransform*>(&g->transform()) || label) g->Rebuild();
      });
  }
}

namespace {
void StepScrollRects() {
  // Unscaled time keeps scrolling and its inertia running while the game's time scale is zero.
  const float udt = Time::unscaledDeltaTime();
  for (ScrollRect* s : Snapshot(engine::detail::AllObjectsOfType<ScrollRect>()))
    if (!s->isDestroyed() && !s->isMarkedForDestroy() && s->isActiveAndEnabled())
      detail::Boundary(*s, "LateUpdate", [&] { s->StepMovement(udt); });
}
}  // namespace

// Safe to call repeatedly for the same engine: the set of installed engines keeps the hooks from
// being added twice.
void Install(Engine& engine) {
  static std::set<const Engine*> installed;
  if (!installed.insert(&engine).second) return;
  // On a static reset the engine leaves the set, so a later Install hooks it up again, and queued
  // UI state from the previous run is dropped.
  engine.AddStaticReset([&engine] {
    installed.erase(&engine);
    State().queue.clear();
    GUI::Reset();
  });
  InstallClickResolver();
  GUI::Reset();
  Input::SetGuiClickHandler(&GUI::Click);
  engine.AddPhaseHook(Phase::InputDispatch, [] {
    // Hit tests depend on the root sizes, so these are refreshed before input is read and events
    // are processed.
    UpdateRootRects();
    PollInput();
    EventSystem::Process();
  });
  engine.AddPhaseHook(Phase::AfterLateUpdate, &StepScrollRects);
  engine.AddPhaseHook(Phase::Rendering, &UpdateCanvases);
  engine.AddPhaseHook(Phase::Rendering, &GUI::RunPass);
}

// Lists labels in creation order, not hierarchy order, with the text as displayed, so without
// markup when rich text is on.
std::vector<LabelInfo> EnabledLabels() {
  std::vector<LabelInfo> out;
  for (Object* o : engine::detail::ObjectsInCreationOrder())
    if (auto* t = dynamic_cast<TMP_Text*>(o); t && !t->isMarkedForDestroy() && t->isActiveAndEnabled())
      out.push_back({t->ownerUnchecked()->path(), t->displayedText()});
  return out;
}

namespace {
// Writes one line per enabled graphic, parents before children. An inactive object ends its whole
// branch, while a disabled graphic loses only its own line and the children are still visited.
void Describe(const GameObject& go, std::ostringstream& out) {
  if (!go.activeInHierarchy()) return;
  for (Component* c : go.components()) {
    auto* g = dynamic_cast<Graphic*>(c);
    if (!g || !g->enabled()) continue;
    // Zero-initialized, so a graphic without a RectTransform prints an all-zero rect.
    std::array<Vector3, 4> corners{};
    if (auto* rt = dynamic_cast<RectTransform*>(&go.transform())) rt->GetWorldCorners(corners);
    const Color col = g->displayedColor();
    // The rect is printed as two opposite world corners, indices 0 and 2, not as position and
    // size. Fixed decimals keep the text steady against tiny rounding differences.
    out << go.path() << " " << g->typeName() << " rect=(" << ToStringFixed(corners[0].x, 2) << ", "
        << ToStringFixed(corners[0].y, 2) << ", " << ToStringFixed(corners[2].x, 2) << ", " << ToStringFixed(corners[2].y, 2)
        << ") color=(" << ToStringFixed(col.r, 2) << ", " << ToStringFixed(col.g, 2) << ", " << ToStringFixed(col.b, 2) << ", "
        << ToStringFixed(col.a, 2) << ")";
    if (auto* img = dynamic_cast<Image*>(g); img && img->type() == Image::Type::Filled)
      out << " fill=" << ToStringFixed(img->fillAmount(), 2);
    if (auto* t = dynamic_cast<TMP_Text*>(g)) out << " text=\"" << t->displayedText() << "\"";
    out << "\n";
  }
  for (Transform* child : go.transform().children()) Describe(detail::OwnerObject(*child), out);
}
}  // namespace

// The canvas must have an owner, since the pointer is dereferenced without a test.
std::string DescribeCanvas(const Canvas& canvas) {
  std::ostringstream out;
  Describe(*canvas.ownerUnchecked(), out);
  return out.str();
}

}  // namespace engine::ui
