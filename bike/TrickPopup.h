#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/TrickSegment.h"
#include "engine/Color.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/TMP_Text.h"

class BikeState;

// Shows the name of the current combo step on the HUD canvas each time the combo scorer raises its
// trick event, on four labels used in turn; hides it after the landing or at a crash.
class TrickPopup : public engine::MonoBehaviour {
public:
  std::array<engine::Ref<engine::TMP_Text>, 4> labels;
  engine::Ref<engine::TMP_Text> currentLabel;
  int labelIndex = 1;
  engine::Color shownColor = engine::Color::white();
  engine::Color hiddenColor = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
  std::string text;
  engine::Ref<BikeState> bikeState;
  bool shownThisFrame = false;
  bool hideTimerFlag = false;
  bool shown = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTrick(TrickSegment step, int closedSteps);
  void OnCrash();
  void Hide();
  void StopHideTimer();
  void HideLabel();
  void HideNow();
  void Show(const std::string& value);
  void RestartHideTimer();
  engine::Ref<engine::TMP_Text> NextLabel();

  static std::string BuildText(const TrickSegment& step, int closedSteps);
  static std::string_view FlipWord(int flips);
  static std::string_view TrickName(int id);

  engine::Coroutine ResetAfterRoutine();
  engine::Coroutine DelayedShowRoutine(TrickSegment step, int closedSteps);

  static void Reflect(engine::TypeBuilder<TrickPopup>& type);

private:
  void HideLabelOver(float moveSeconds, float fadeSeconds);
};
