/*
 * Lets the player pick a level on the map and enter it. A node records its world and level in
 * GameManager when pressed; on release it moves the shared carousel card to its own screen
 * position and asks for a reveal. The carousel compares the level with the one it last showed: a
 * new level is animated in, the same one again loads its scene. The reveal spans two frames, so
 * that the card is measured before it is collapsed and grown.
 */
#include "ui/LevelCarousel.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"

using namespace engine::tween;

void LevelCarousel::Reflect(engine::TypeBuilder<LevelCarousel>& type) {
  type.Field("partA", &LevelCarousel::partA)
      .Field("partB", &LevelCarousel::partB)
      .Field("stem", &LevelCarousel::stem)
      .Field("nameText", &LevelCarousel::nameText)
      .Field("secondText", &LevelCarousel::secondText)
      .Field("anchor", &LevelCarousel::anchor)
      .Method("StartReveal", &LevelCarousel::StartReveal)
      .CoroutineMethod("RevealRoutine", &LevelCarousel::RevealRoutine);
}

void LevelCarousel::Start() { ResetCard(); }

void LevelCarousel::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::O)) KeepOnScreen();
}

void LevelCarousel::StartReveal(int world, int level) { StartCoroutine(RevealRoutine(world, level)); }

engine::Coroutine LevelCarousel::RevealRoutine(int world, int level) {
  auto game = GameManager::Instance();
  // shownLevel starts at 0, so the first tap on a level numbered from 1 shows its card. World and
  // level are stored before the load because the loaded scene reads them from GameManager.
  if (shownLevel == level) {
    game->CurrentLevel = level;
    game->CurrentWorld = world;
    LoadLevel(world, level);
    co_return;
  }
  // Set before the yield, so a second tap within the waiting frame already counts as the one that
  // enters the level.
  shownLevel = level;
  nameText->set_text(game->GetLevelName(world, level));
  stem->transform().set_localScale({1.0f, 0.0f, 1.0f});
  // The name and partB wait one frame at full scale with the texts transparent. KeepOnScreen has
  // to read the anchor before ResetCard shrinks the parts to zero.
  nameText->transform().set_localScale(engine::Vector3::one());
  partB->transform().set_localScale(engine::Vector3::one());
  nameText->set_alpha(0.0f);
  secondText->set_alpha(0.0f);
  co_yield nullptr;
  KeepOnScreen();
  ResetCard();
  nameText->set_alpha(1.0f);
  secondText->set_alpha(1.0f);
  DOScaleY(stem->transform(), 2.5f, 0.6f).SetDelay(0.1f);
  DOScale(partA->transform(), engine::Vector3::one(), 0.4f);
  DOScale(partB->transform(), engine::Vector3::one(), 0.4f).SetDelay(0.175f);
}

// Collapses the card and stops its tweens, which would otherwise go on growing it. It must run
// before RevealRoutine creates the new tweens, or it would kill those as well.
void LevelCarousel::ResetCard() {
  partA->transform().set_localScale(engine::Vector3::zero());
  partB->transform().set_localScale(engine::Vector3::zero());
  stem->transform().set_localScale({1.0f, 0.0f, 1.0f});
  DOKill(partA->transform());
  DOKill(partB->transform());
  DOKill(stem->transform());
}

void LevelCarousel::KeepOnScreen() {
  engine::Transform& part = partA->transform();
  // Drops the shift of an earlier call, so that shifts don't add up.
  part.set_localPosition(engine::Vector3::zero());
  const float width = static_cast<float>(engine::Screen::width());
  // The anchor's position as a share of the screen width. On a screen 1000 wide, an anchor at 1100
  // gives 1.1, and the part moves left by 0.1 * 1000 = 100. Up to 1.0 the part stays at its local
  // origin.
  const float r = anchor->transform().position().x / width;
  if (r > 1.0f) {
    const engine::Vector3 p = part.position();
    part.set_position({p.x - (r - 1.0f) * width, p.y, p.z});
  }
}

void LevelCarousel::LoadLevel(int world, int level) {
  const std::string key = std::to_string(world) + texts::level::kSeparator + std::to_string(level);
  // A level of a world not yet built has no scene: the card stays.
  if (!engine::SceneManager::IsSceneAvailable(key)) {
    engine::Debug::LogError(std::string("LevelCarousel: ") + std::string(texts::menu::kMissingScene) + key);
    return;
  }
  ++entries;
  engine::SceneManager::LoadScene(key);
}

// ---------------------------------------------------------------------------------------------

void WorldMapNode::Reflect(engine::TypeBuilder<WorldMapNode>& type) {
  type.Field("nodeWorld", &WorldMapNode::nodeWorld)
      .Field("nodeLevel", &WorldMapNode::nodeLevel)
      .Field("appearDelay", &WorldMapNode::appearDelay)
      .Method("OnPress", &WorldMapNode::OnPress)
      .Method("OnRelease", &WorldMapNode::OnRelease)
      .Method("EnableInput", &WorldMapNode::EnableInput);
}

void WorldMapNode::Start() {
  auto game = GameManager::Instance();
  if (game->CurrentWorld != nodeWorld) game->CurrentWorld = nodeWorld;
  // Has to come before the Focus call below, which uses carouselTransform.
  if (auto carousel = engine::GameObject::Find(texts::menu::kLevelCarousel)) carouselTransform = engine::Ref<engine::Transform>(&carousel->transform());
  DOMoveY(*transform().parent(), -0.05f, 0.2f).SetDelay(appearDelay).OnComplete(this, &WorldMapNode::EnableInput);
  // With no level chosen yet, CurrentLevel is 0 and the node of level 1 takes the focus; with 3 it
  // is node 3. That reveal counts as the first, so one tap on this node then enters the level.
  if ((nodeLevel == 1 && game->CurrentLevel == 0) || nodeLevel == game->CurrentLevel) Focus();
}

void WorldMapNode::EnableInput() { GetComponent<engine::Collider>()->set_enabled(true); }

void WorldMapNode::OnPress() {
  DOMoveY(*transform().parent(), -0.15f, 0.2f);
  auto game = GameManager::Instance();
  game->CurrentWorld = nodeWorld;
  game->CurrentLevel = nodeLevel;
}

void WorldMapNode::OnRelease() { Focus(); }

void WorldMapNode::Focus() {
  // The carousel is placed in screen pixels: it takes the node's projected x but keeps its own
  // height.
  const engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(transform().position());
  const engine::Vector3 own = carouselTransform->position();
  carouselTransform->set_position({p.x, own.y, p.z});
  carouselTransform->GetComponent<LevelCarousel>()->StartReveal(nodeWorld, nodeLevel);
  DOMoveY(*transform().parent(), -0.05f, 0.2f);
}
