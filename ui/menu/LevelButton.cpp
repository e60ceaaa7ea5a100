/*
 * Shows a world's menu button as locked, pending or open and plays the unlock when the pending
 * lock is tapped. The state comes from the GameManager's unlock record, a stored seen flag and the
 * worlds that are open by default. Start caches the counts, then updates lock, unlock record and
 * labels in that order, and a cloud change repeats those three steps. Unlock stores the seen flag
 * and tweens the lock away, after which ShowUnlockedLabels brings in the open labels. A smaller
 * label shows a world's completed count from the same GameManager.
 */
#include "ui/menu/LevelButton.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/GameObject.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

using namespace engine::tween;
namespace menu = texts::menu;

namespace {

const engine::Color kOrange{0.8352941f, 0.3098039f, 0.1725490f, 1.0f};
const engine::Color kGrey{0.245f, 0.2210976f, 0.215122f, 1.0f};

template <class T>
engine::Ref<T> Child(engine::Transform& parent, std::string_view name) {
  // A child that is not found gives an empty reference, so GetComponent is not called on a null
  // transform.
  engine::Ref<engine::Transform> t = parent.Find(name);
  return t ? t->GetComponent<T>() : engine::Ref<T>();
}

// The cast is unchecked: pass only components of UI objects, whose transform is a RectTransform.
engine::ui::RectTransform& RectOf(engine::Component& c) {
  return static_cast<engine::ui::RectTransform&>(c.transform());
}

}  // namespace

void LevelButton::Reflect(engine::TypeBuilder<LevelButton>& type) {
  type.Field("World", &LevelButton::World)
      .Method("Unlock", &LevelButton::Unlock)
      .Method("ShowUnlockedLabels", &LevelButton::ShowUnlockedLabels)
      .Method("RemoveCloudHandler", &LevelButton::RemoveCloudHandler);
}

// Worlds 2 to 5 depend on one shared flag; any number outside 1 to 5 is closed by default.
bool LevelButton::IsUnlockedByDefault(int world) {
  if (world == 1) return true;
  if (world >= 2 && world <= 5) return PrefsBool::GetBool(texts::cloudkeys::kUnlockAll);
  return false;
}

bool LevelButton::SeenFlag() const { return PrefsBool::GetBool(std::string(menu::kWorldSeenPrefix) + std::to_string(World)); }

void LevelButton::Start() {
  Picture = Child<engine::ui::Image>(transform(), menu::kChildPicture);
  TitleText = Child<engine::TMP_Text>(transform(), menu::kChildTitle);
  Lock = Child<engine::ui::RectTransform>(transform(), menu::kChildLock);
  // Searched below Lock, not below the button, so Lock has to be found first.
  LockText = Child<engine::TMP_Text>(*Lock, menu::kChildLockText);
  CountText = Child<engine::TMP_Text>(transform(), menu::kChildCount);
  auto game = GameManager::Instance();
  TotalCompleted = game->GetTotalCompleted();
  Requirement = game->GetWorldRequirement(World);
  // TryUnlock must come before UpdateLabels, which reads the unlock record it may have just
  // changed; the other way round, a world that has just met its requirement could still be
  // labelled locked.
  UpdateLock();
  TryUnlock();
  UpdateLabels();
  engine::services::CloudPrefs::keyValueStoreDidChangeExternally().AddListener(this, &LevelButton::OnCloudStoreChanged);
}

void LevelButton::OnDestroy() { RemoveCloudHandler(); }

void LevelButton::RemoveCloudHandler() {
  engine::services::CloudPrefs::keyValueStoreDidChangeExternally().RemoveListener(this, &LevelButton::OnCloudStoreChanged);
}

// The cached total and requirement stay: a world opened from elsewhere shows pending.
void LevelButton::OnCloudStoreChanged(std::vector<std::string>) {
  UpdateLock();
  TryUnlock();
  UpdateLabels();
}

// Handles two cases: the lock is hidden for an open world, or shown with both buttons disabled
// while challenges are missing. A world that has met its requirement but is not yet seen is left
// alone here, and the pending case of UpdateLabels sets its buttons.
void LevelButton::UpdateLock() {
  if (World != 1 && !SeenFlag() && !IsUnlockedByDefault(World)) {
    if (Requirement > TotalCompleted) {
      LockText->set_text(std::string(menu::kButtonLocked));
      Lock->GetComponent<engine::ui::Button>()->set_interactable(false);
      Lock->gameObject()->SetActive(true);
      GetComponent<engine::ui::Button>()->set_interactable(false);
    }
  } else {
    Lock->gameObject()->SetActive(false);
  }
}

void LevelButton::TryUnlock() {
  if (TotalCompleted >= Requirement) GameManager::Instance()->UnlockWorld(World);
}

// World 3 without the shared flag goes through all three states: locked while it has no unlock
// record, pending once it has one, and open after Unlock stores the seen flag. World 1 and worlds
// open by default skip pending.
LevelButton::State LevelButton::CurrentState() const {
  const bool unlocked = GameManager::Instance()->IsWorldUnlocked(World);
  if (!unlocked && !IsUnlockedByDefault(World)) return State::Locked;
  if (unlocked && !SeenFlag() && World != 1 && !IsUnlockedByDefault(World)) return State::Pending;
  return State::Open;
}

void LevelButton::UpdateLabels() {
  auto game = GameManager::Instance();
  switch (CurrentState()) {
    case State::Locked: {
      // With 17 completed and 20 required this gives 3 and the plural text; 1 takes the singular.
      const int missing = Requirement - TotalCompleted;
      TitleText->set_text(std::string(menu::kLockedTitlePrefix) + std::to_string(missing) +
                          std::string(missing == 1 ? menu::kLockedTitleSingular : menu::kLockedTitlePlural));
      CountText->set_text(std::string(menu::kButtonLocked));
      DOFade(*Picture, 0.0f, 0.0f);
      break;
    }
    case State::Pending:
      TitleText->set_text(std::string(menu::kButtonTapToOpen));
      // Loops without end between the current pivot and 0.75, until Unlock kills it.
      DOPivotY(RectOf(*Lock), 0.75f, 0.5f).SetLoops(-1, LoopType::Yoyo);
      Lock->GetComponent<engine::ui::Button>()->set_interactable(true);
      CountText->set_text(std::string(menu::kButtonLocked));
      GetComponent<engine::ui::Button>()->set_interactable(false);
      DOFade(*Picture, 0.0f, 0.0f);
      break;
    case State::Open: {
      const int completed = game->GetWorldCompletedCount(World);
      TitleText->set_text(std::to_string(completed) +
                          std::string(completed == 1 ? menu::kOpenTitleSingular : menu::kOpenTitlePlural));
      const int remaining = game->GetWorldRemaining(World);
      engine::Color colour = kOrange;
      // Up to 9 remaining, the number stands between a prefix and a suffix; from 10 on it is
      // followed by another suffix alone. Only 0 turns the picture grey.
      if (remaining <= 9) {
        CountText->set_text(std::string(menu::kCountPrefix) + std::to_string(remaining) + std::string(menu::kCountSuffix));
        if (remaining == 0) colour = kGrey;
      } else {
        CountText->set_text(std::to_string(remaining) + std::string(menu::kCountSecondSuffix));
      }
      // Full alpha brings back a picture that the locked or pending state had faded out.
      colour.a = 1.0f;
      Picture->set_color(colour);
      break;
    }
  }
}

// The seen flag is stored first, so that the state is open when ShowUnlockedLabels runs at the end
// of the lock's 0.4 second tween.
void LevelButton::Unlock() {
  PrefsBool::SetBool(std::string(menu::kWorldSeenPrefix) + std::to_string(World), true);
  // Ends the endless bobbing, which would otherwise compete with the next tween for the same
  // pivot.
  DOKill(*Lock);
  DOPivotY(*Lock, 3.0f, 0.4f).SetEase(Ease::InBack).OnComplete(this, &LevelButton::ShowUnlockedLabels);
  DOFade(*Lock->GetComponent<engine::ui::CanvasGroup>(), 0.0f, 0.3f);
  DOPivotY(RectOf(*TitleText), 3.0f, 0.3f).SetEase(Ease::InBack);
  DOFade(*TitleText, 0.0f, 0.3f);
  GetComponent<engine::ui::Button>()->set_interactable(true);
}

// Runs once the lock has gone. The title returns from the pivot of 3 where Unlock left it, and the
// count comes in from a pivot of 4, both settling at 0.5.
void LevelButton::ShowUnlockedLabels() {
  CountText->set_alpha(0.0f);
  UpdateLabels();
  DOPivotY(RectOf(*TitleText), 0.5f, 0.3f).SetEase(Ease::InBack);
  DOFade(*TitleText, 1.0f, 0.3f);
  DOFade(*Picture, 1.0f, 0.5f);
  engine::ui::RectTransform& count = RectOf(*CountText);
  count.set_pivot({0.5f, 4.0f});
  CountText->set_alpha(0.0f);
  DOPivotY(count, 0.5f, 0.3f).SetEase(Ease::InBack);
  DOFade(*CountText, 1.0f, 0.3f);
}

// ---------------------------------------------------------------------------------------------

void WorldProgressLabel::Reflect(engine::TypeBuilder<WorldProgressLabel>& type) {
  type.Field("World", &WorldProgressLabel::World).Method("Refresh", &WorldProgressLabel::Refresh);
}

void WorldProgressLabel::Start() {
  Text = Child<engine::TMP_Text>(transform(), menu::kChildTitle);
  Refresh();
}

// No listener is attached, so after Start the text changes only when this is called. A completed
// count of 0 takes the plural text.
void WorldProgressLabel::Refresh() {
  auto game = GameManager::Instance();
  if (!game->IsWorldUnlocked(World)) {
    Text->set_text(std::string(menu::kProgressLocked));
    return;
  }
  const int completed = game->GetWorldCompletedCount(World);
  Text->set_text(std::to_string(completed) +
                 std::string(completed == 1 ? menu::kProgressSingular : menu::kProgressPlural));
}
