#pragma once
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
namespace ui {
class RectTransform;
}
}  // namespace engine

// The one-line hint banner of the first five levels: which hint slides in depends on the level, the
// restarts so far and which of the first tier's challenges are still open.
class LevelHintPanel : public engine::MonoBehaviour {
public:
  static constexpr int kHintCount = 12;
  static constexpr int kTrickZoneHint = 9;
  static constexpr float kHiddenY = -175.0f;
  static constexpr float kShownY = 91.0f;

  engine::Ref<engine::TMP_Text> BannerText;
  engine::Ref<engine::ui::RectTransform> Banner;
  std::vector<std::string> HintTexts;  // twelve; 9 is the trick-zone hint
  int RestartCount = -1;
  int Tier = 0;
  std::string LevelKey;
  int World = 0;
  int Level = 0;
  bool FirstDone = false;
  bool SecondDone = false;
  bool ThirdDone = false;

  void Start() override;
  void ShowNextHint(bool hideOnly);
  void Hide();
  void ShowTrickZoneHint();
  void ShowHint(const std::string& text);
  void LoadCompletionFlags();
  void DisableText();

  // The hint number the restart table gives, or -1 for none.
  static int ChooseHint(int world, int level, int tier, int restartCount, bool firstDone, bool secondDone,
                        bool thirdDone);

  static void Reflect(engine::TypeBuilder<LevelHintPanel>& type);

private:
  const std::string& HintText(int number) const;
};
