#pragma once
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine

// The button of one world in the main menu: locked (with the challenges still needed), pending (a
// bobbing lock waits for a tap) or open (done and open counts); the tap plays the unlock once per world.
class LevelButton : public engine::MonoBehaviour {
public:
  int World = 1;
  engine::Ref<engine::TMP_Text> TitleText;
  int TotalCompleted = 0;
  int Requirement = 0;
  engine::Ref<engine::ui::RectTransform> Lock;
  engine::Ref<engine::TMP_Text> LockText;
  engine::Ref<engine::TMP_Text> CountText;
  engine::Ref<engine::ui::Image> Picture;

  void Start() override;
  void OnDestroy() override;
  void OnCloudStoreChanged(std::vector<std::string> keys);
  void RemoveCloudHandler();
  void Unlock();
  void ShowUnlockedLabels();
  static bool IsUnlockedByDefault(int world);
  void UpdateLock();
  void TryUnlock();
  void UpdateLabels();

  // What the labels show: the state the rules give for the stored flags and the cached counts.
  enum class State { Locked, Pending, Open };
  State CurrentState() const;

  static void Reflect(engine::TypeBuilder<LevelButton>& type);

private:
  bool SeenFlag() const;
};

// The completed challenges of one world, or a fixed text while the world is locked.
class WorldProgressLabel : public engine::MonoBehaviour {
public:
  int World = 1;
  engine::Ref<engine::TMP_Text> Text;

  void Start() override;
  void Refresh();

  static void Reflect(engine::TypeBuilder<WorldProgressLabel>& type);
};
