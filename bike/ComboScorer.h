#pragma once
#include <vector>

#include "core/TrickSegment.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"

class AirTrickRotation;
class BikeAudio;
class BikeState;
class ChallengeManager;
class HudController;
class TrickPopup;
class TutorialController;

// Raised after every added trick, level-up and registered rotation: the open step and the number
// of closed steps of the combo.
using TrickEvent = engine::UnityEvent<TrickSegment, int>;

// Turns what the rider does into points: keeps the combo as steps, registers whole spins and flips,
// accrues points while the bike rotates, a trick plays or a contact lasts, and banks the combo with
// its multiplier at landing or when a manual or ground trick ends.
class ComboScorer : public engine::MonoBehaviour {
public:
  std::vector<TrickSegment> combo;
  TrickSegment current;
  engine::Ref<AirTrickRotation> airRotation;
  engine::Ref<BikeState> bikeState;
  engine::Ref<BikeAudio> bikeAudio;
  TrickEvent onTrick;
  int currentTrickId = 0;
  int trickLevel = 0;
  int comboPoints = 0;
  engine::Ref<HudController> hud;
  engine::Ref<ChallengeManager> challengeManager;
  bool flipHold = false;
  bool spinHold = false;
  int flipPointsBase = 1500;
  int spinPointsBase = 1500;
  std::vector<int> trickCounts = std::vector<int>(50, 0);
  int trickSlots = 50;
  float multiplier = 1.0f;
  float trickTime = 0.0f;
  std::vector<float> trickTimes = std::vector<float>(50, 0.0f);
  engine::Ref<TutorialController> tutorial;
  engine::Ref<TrickPopup> trickPopup;
  bool showTrickTime = false;
  bool showTrickTotal = false;
  int surfaceBonus = 0;
  int contactPoints = 0;
  int contactCount = 0;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void UpdateContactPoints();
  void AddTrick(int id);
  void AddPoints(int n);
  void LevelUpTrick();
  void CancelCombo();
  void FinishGroundTrick(bool bank);
  void FinishManual(bool bank);
  void Land();
  void ClearCombo();
  virtual void ResetScore();
  void AddContact();
  int GetComboPoints() const;
  void SetFlipHold();
  void ClearFlipHold();
  void SetSpinHold();
  void ClearSpinHold();
  void RegisterRotation(int code);
  void CommitTrick();
  void UpdateMultiplier();
  void Bank();
  void UpdateSurfaceBonus();
  void LogMessage();

  static bool IsManualTrick(int id);
  static int LevelIdOf(int id, int level);
  static float RoundToTenth(float x);

  engine::Coroutine PointsTextRoutine();

  static void Reflect(engine::TypeBuilder<ComboScorer>& type);

private:
  int ClosedSteps() const { return static_cast<int>(combo.size()); }
  void RaiseTrick() { onTrick.Invoke(current, ClosedSteps()); }
  void ShowCombo();
  int& TrickCountAt(int id);
  float& TrickTimeAt(int id);
};
