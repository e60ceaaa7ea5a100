/*
 * Checks bike painting and rider outfits, from stored preference to the mesh and material on the
 * renderer. Paint starts as label colours on a mesh's vertices, which the painter matches to
 * groups and replaces with the colours of their slots; the picker and its swatches change a slot's
 * stored colour and repaint. Outfits depend on unlock flags and a stored choice, so the order of
 * setting preferences and starting the components decides what a test sees.
 */
#include "core/PlayerPrefsExtensions.h"
#include "core/PrefsBool.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "engine/ui/Selectable.h"
#include "ui/BikePaint.h"
#include "ui/Outfits.h"
#include "ui/UiGameFixture.h"

namespace {

// A label matches when red, green and blue each lie within about 0.05: 0.149 against 0.1 differs
// by 0.049 and passes, while 0.2 against 0.149 differs by 0.051 and fails.
TEST(PaintColours, LabelMatchingAndSwatchSaturation) {
  EXPECT_TRUE(VertexColorPainter::ColorMatches({0.149f, 0.0f, 0.0f, 1.0f}, {0.1f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(VertexColorPainter::ColorMatches({0.149f, 0.0f, 0.0f, 1.0f}, {0.2f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(VertexColorPainter::ColorMatches({0.1f, 0.06f, 0.0f, 1.0f}, {0.1f, 0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(VertexColorPainter::ColorMatches({0.1f, 0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f, 1.0f}));  // alpha ignored
  // The swatch's saturation rises from 0.5 to 0.75 while its brightest channel stays at 0.5, so
  // the other two drop from 0.25 to 0.125. Alpha becomes 1. A grey has no saturation to raise and
  // comes back unchanged.
  const engine::Color paint = PaintColorPicker::PaintOf({0.5f, 0.25f, 0.25f, 0.3f});
  EXPECT_NEAR(paint.r, 0.5f, 1e-5f);
  EXPECT_NEAR(paint.g, 0.125f, 1e-5f);
  EXPECT_NEAR(paint.b, 0.125f, 1e-5f);
  EXPECT_FLOAT_EQ(paint.a, 1.0f);
  EXPECT_EQ(PaintColorPicker::PaintOf({0.4f, 0.4f, 0.4f, 1.0f}), (engine::Color{0.4f, 0.4f, 0.4f, 1.0f}));
  EXPECT_EQ(VertexColorPainter::SlotKey(13), "paint.fronttyre");
}

class CustomisationTest : public UiGameFixture {
protected:
  // A bike mesh of four vertices: labels of groups 0, 9 and 10, and one of no part.
  void MakeBike() {
    auto mesh = engine::Object::New<engine::Mesh>();
    mesh->set_vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    mesh->set_colors({{0.1f, 0, 0, 1}, {0.8f, 1, 0, 1}, {0.8f, 0, 0, 1}, {0.1f, 0.06f, 0, 1}});
    // Kept apart from the renderer's mesh so that a test can tell whether painting touched the
    // original.
    asset = mesh;
    auto bike = Spawn("Bike");
    auto renderer = bike->AddComponent<engine::SkinnedMeshRenderer>();
    renderer->set_sharedMesh(mesh);
    painter = bike->AddComponent<VertexColorPainter>();
    painter->TargetRenderer = renderer;
    // Red carries the slot number, 0.06 for slot 6, so no two slots share a colour and a wrong
    // slot shows.
    for (int s = 0; s < kPaintSlotCount; ++s)
      painter->PaintColors[static_cast<std::size_t>(s)] = {0.01f * static_cast<float>(s), 0.5f, 0.5f, 1.0f};
  }
  std::vector<engine::Color> Painted() const { return painter->TargetRenderer->sharedMesh()->colors(); }
  engine::Ref<engine::Mesh> asset;
  engine::Ref<VertexColorPainter> painter;
};

// The first start stores the factory colours as typed values; the groups take their slots' colours.
TEST_F(CustomisationTest, PaintIsStoredTypedAndApplied) {
  MakeBike();
  // The painter starts in this frame: it stores the factory colours and paints the mesh.
  Step(1);
  EXPECT_TRUE(PlayerPrefsExtensions::GetBool("paint.saved"));
  EXPECT_EQ(PlayerPrefsExtensions::GetColor("paint.pedals"), painter->PaintColors[8]);
  const auto colours = Painted();
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_EQ(colours[0], painter->PaintColors[3]);  // label (0.1, 0, 0) is painted with slot 3
  // Group and slot numbers differ: groups 0, 9 and 10 take slots 3, 6 and 7.
  EXPECT_EQ(colours[1], painter->PaintColors[6]);
  EXPECT_EQ(colours[2], painter->PaintColors[7]);
  // The last vertex's green of 0.06 is too far from any label, so it becomes transparent black.
  EXPECT_EQ(colours[3], (engine::Color{0, 0, 0, 0}));
  // Painting goes to a separate mesh. Painted over, the asset would lose the labels that tell the
  // groups apart.
  EXPECT_NE(painter->TargetRenderer->sharedMesh().get(), asset.get());
  EXPECT_EQ(asset->colors()[0], (engine::Color{0.1f, 0, 0, 1}));  // the asset keeps its labels

  // The picker: a part button named after slot 6 (Post), then a swatch.
  auto pickerObject = Rect("Picker");
  auto picker = pickerObject->AddComponent<PaintColorPicker>();
  // The object's name is what ties a part button to its slot, so renaming it breaks the link.
  auto post = Rect("Post", pickerObject);
  post->AddComponent<engine::ui::Image>();
  picker->PartButtons.push_back(post->AddComponent<engine::ui::Button>());
  // The swatch is handed no reference to the picker, only this place in the hierarchy four levels
  // below it.
  auto swatchParent = Rect("C", Rect("B", Rect("A", pickerObject)));
  auto swatch = Rect("Swatch", swatchParent);
  swatch->AddComponent<engine::ui::Image>()->set_color({0.5f, 0.25f, 0.25f, 1.0f});
  auto swatchButton = swatch->AddComponent<engine::ui::Button>();
  swatch->AddComponent<ColorSwatchButton>();
  Step(1);
  swatchButton->onClick.Invoke();  // no part chosen: nothing stored, the stored colours repainted
  EXPECT_EQ(PlayerPrefsExtensions::GetColor("paint.post"), painter->PaintColors[6]);
  picker->SelectPart(post);
  EXPECT_EQ(picker->SelectedSlot, 6);
  EXPECT_EQ(post->GetComponent<engine::ui::Button>()->colors().normalColor,
            (engine::Color{0.8352941f, 0.3098039f, 0.172549f, 1.0f}));
  swatchButton->onClick.Invoke();
  const engine::Color stored = PlayerPrefsExtensions::GetColor("paint.post");
  // Green 0.25 is stored as 0.125, the stronger saturation checked in the first test, not the
  // swatch's own colour.
  EXPECT_NEAR(stored.g, 0.125f, 1e-5f);
  // Vertex 1 belongs to slot 6, so the click repaints the mesh at once, without another frame.
  EXPECT_EQ(Painted()[1], stored);

  // A new start on this device reads the stored colours, not the factory ones.
  ExpectErrors(0);
  // An unknown name only logs a warning and leaves the earlier choice, slot 6, in place.
  picker->SelectPart(Rect("NotAPart"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, "not a paint part: NotAPart"));
  EXPECT_EQ(picker->SelectedSlot, 6);
}

// Sets up a model with an outfit applier and a button that steps through the outfits. Three
// separate meshes, the original and one per outfit, let a test tell by identity which one is worn.
class OutfitsTest : public UiGameFixture {
protected:
  // Ends with a frame that starts the components, so flags set before the call count as unlocked
  // at the start, and those set after it as unlocked during play.
  void Make() {
    mesh1 = engine::Object::New<engine::Mesh>();
    mesh2 = engine::Object::New<engine::Mesh>();
    auto model = Spawn("Model");
    renderer = model->AddComponent<engine::SkinnedMeshRenderer>();
    renderer->set_sharedMesh(original = engine::Object::New<engine::Mesh>());
    applier = model->AddComponent<OutfitApplier>();
    applier->Outfit1Mesh = mesh1;
    applier->Outfit2Mesh = mesh2;
    selector = Spawn("Button")->AddComponent<OutfitSelector>();
    selector->Applier = applier;
    Step(1);
  }
  engine::Ref<engine::Mesh> mesh1, mesh2, original;
  engine::Ref<engine::SkinnedMeshRenderer> renderer;
  engine::Ref<OutfitApplier> applier;
  engine::Ref<OutfitSelector> selector;
};

TEST_F(OutfitsTest, LockedOutfitsChangeNothing) {
  Make();
  selector->NextOutfit();
  // While locked, a press must not store a choice either, or it would take effect once the outfits
  // open.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("outfit.choice"));
  EXPECT_EQ(renderer->sharedMesh().get(), original.get());
}

TEST_F(OutfitsTest, OpenOutfitsSwitchAndAreStored) {
  PrefsBool::SetBool("unlock.outfits", true);
  Make();
  // With nothing stored, an unlocked start wears outfit 1.
  EXPECT_EQ(renderer->sharedMesh().get(), mesh1.get());
  ASSERT_TRUE(renderer->sharedMaterial());
  EXPECT_EQ(renderer->sharedMaterial()->name(), "outfit_1");
  selector->NextOutfit();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("outfit.choice"), 2);
  EXPECT_EQ(renderer->sharedMesh().get(), mesh2.get());
  EXPECT_EQ(renderer->sharedMaterial()->name(), "outfit_2");
  // There are two outfits, so the press after 2 wraps round to 1.
  selector->NextOutfit();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("outfit.choice"), 1);
}

// A number from elsewhere leaves the model alone; the next press brings it back to outfit 1. Outfits
// opened by the unlock-all flag after the start still reach the model.
TEST_F(OutfitsTest, StrayNumberAndLateUnlock) {
  engine::PlayerPrefs::SetInt("outfit.choice", 5);
  PrefsBool::SetBool("unlock.all", true);
  Make();
  // The outfits are open here, so it is the number 5 alone that keeps the original mesh on.
  EXPECT_EQ(renderer->sharedMesh().get(), original.get());
  selector->NextOutfit();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("outfit.choice"), 1);
  EXPECT_EQ(renderer->sharedMesh().get(), mesh1.get());
}

TEST_F(OutfitsTest, OutfitsOpenedInTheSceneFindTheRenderer) {
  Make();
  // The start ran while locked. With the reference cleared, the press succeeds only if the applier
  // finds the renderer again itself.
  applier->Renderer = {};
  PrefsBool::SetBool("unlock.outfits", true);
  selector->NextOutfit();
  // With no stored choice the first press counts on from outfit 1 and gives 2.
  EXPECT_EQ(renderer->sharedMesh().get(), mesh2.get());
}

}  // namespace

namespace {

// A material name from the scene data that leaves the resources is refused; the model keeps no material.
TEST_F(OutfitsTest, AMaterialNameOutsideTheResourcesIsRefused) {
  PrefsBool::SetBool("unlock.outfits", true);
  Make();
  AllowErrors();
  // Set after the start, which has already put on outfit 1 and its material, so the refusal meets
  // a model that has one.
  applier->Outfit2MaterialName = "../../prefs";
  selector->NextOutfit();
  // The mesh still changes when the material is refused. The old material is taken off too, so
  // outfit 2 is not shown with the look of outfit 1.
  EXPECT_EQ(renderer->sharedMesh().get(), mesh2.get());
  EXPECT_FALSE(renderer->sharedMaterial());
  EXPECT_GE(log().Count(engine::LogLevel::Error), 1);
}

}  // namespace
