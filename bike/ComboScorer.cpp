/*
 * Scores a ride as a combo of segments, each holding signed spin and flip counts and a list of
 * trick ids. Update turns the totals in AirTrickRotation into counted rotations, AddTrick and
 * LevelUpTrick change the open segment, and CommitTrick moves that segment into combo. Points
 * gather in comboPoints and surfaceBonus until Bank multiplies their sum into BikeState's Score
 * and clears the combo. Challenge checks that read combo must run after the commit and before the
 * bank. Contact points bypass the multiplier and go straight into Score.
 */
#include "bike/ComboScorer.h"

#include <cmath>
#include <string>

#include "bike/AirTrickRotation.h"
#include "bike/BikeState.h"
#include "bike/TrickIds.h"
#include "bike/TrickPopup.h"
#include "core/AchievementManager.h"
#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Strings.h"
#include "engine/Time.h"
#include "ui/HudController.h"
#include "world/audio/BikeAudio.h"

using engine::Time;

namespace {
// Signs give the direction, so magnitudes are added: spins -2, flips 1 and two tricks make 5
// steps.
int StepCount(const TrickSegment& s) {
  return std::abs(s.spins) + std::abs(s.flips) + static_cast<int>(s.tricks().size());
}
}  // namespace

void ComboScorer::Start() {
  trickCounts.assign(static_cast<std::size_t>(trickSlots), 0);
  trickTimes.assign(static_cast<std::size_t>(trickSlots), 0.0f);
  combo.clear();
  current.trickList = std::make_shared<std::vector<int>>();
  airRotation = GetComponent<AirTrickRotation>();
  bikeState = GetComponent<BikeState>();
  bikeAudio = GetComponent<BikeAudio>();
  hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
  challengeManager = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  trickPopup = engine::FindComponent<TrickPopup>(texts::objects::kHudCanvas);
  tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial);
}

void ComboScorer::Update() {
  BikeState& state = *bikeState;
  if (state.IsCrashed || !state.IsRunning) return;

  // A spin counts 45 degrees into its turn, not at the end: with n = 0 it registers past 45, with
  // n = 1 past 405. The sign test stops unwinding from counting as a new spin: at n = -1 and s =
  // -200 the first comparison holds, since -200 > -315, but s > 0 does not.
  const float s = airRotation->spinTotal;
  const int n = current.spins;
  if (s > static_cast<float>(n) * 360.0f + 45.0f && s > 0.0f) {
    RegisterRotation(kCodeRight);
    if (auto a = AchievementManager::Instance()) a->AddSpin();
  } else if (s < static_cast<float>(n) * 360.0f - 45.0f && s < 0.0f) {
    RegisterRotation(kCodeLeft);
    if (auto a = AchievementManager::Instance()) a->AddSpin();
  }

  // Flips use the same scheme with a 60 degree lead, so the first counts past 60 and the second
  // past 420.
  const float f = airRotation->flipTurns;
  const int m = current.flips;
  if (f > static_cast<float>(m) * 360.0f + 60.0f && f > 0.0f) {
    RegisterRotation(kCodeUp);
    if (auto a = AchievementManager::Instance()) a->AddFlip();
  } else if (f < static_cast<float>(m) * 360.0f - 60.0f && f < 0.0f) {
    RegisterRotation(kCodeDown);
    if (auto a = AchievementManager::Instance()) a->AddFlip();
  }

  if ((flipHold || spinHold) && state.IsAirborne) {
    const float dt = Time::deltaTime();
    // A time scale below 1 truncates to 0: no rotation points in slow motion.
    const float t = std::trunc(Time::timeScale());
    // A lower rotation rate earns more: with the default base of 1500, rate 0 gives 2000 points a
    // second and rate 400 gives 1800. The cast drops each frame's fraction.
    if (flipHold)
      comboPoints += static_cast<int>(dt * ((1000.0f - airRotation->flipRate) * 0.5f + static_cast<float>(flipPointsBase)) * t);
    if (spinHold)
      comboPoints += static_cast<int>(dt * ((1000.0f - airRotation->spinRate) * 0.5f + static_cast<float>(spinPointsBase)) * t);
    ShowCombo();
  }

  UpdateSurfaceBonus();
}

void ComboScorer::LateUpdate() { UpdateContactPoints(); }

// Recomputed from the distance instead of added up, at 200 points a unit and nothing below 400:
// 1.5 units give 300 and so 0, while 2.5 units give 500.
void ComboScorer::UpdateSurfaceBonus() {
  const int b = static_cast<int>(bikeState->SurfaceDistance * 200.0f);
  surfaceBonus = b >= 400 ? b : 0;
  if (b >= 400 && bikeState->IsAirborne) ShowCombo();
}

void ComboScorer::ShowCombo() { hud->ShowCombo(comboPoints + surfaceBonus, multiplier); }

// Ids index the vector directly, and Start sizes it from trickSlots. LevelIdOf returns ids up to
// 46, so trickSlots has to stay above that.
int& ComboScorer::TrickCountAt(int id) {
  if (id < 0 || id >= static_cast<int>(trickCounts.size()))
    throw engine::IndexOutOfRange("ComboScorer: trick id " + std::to_string(id) + " outside the trick counts");
  return trickCounts[static_cast<std::size_t>(id)];
}

float& ComboScorer::TrickTimeAt(int id) {
  if (id < 0 || id >= static_cast<int>(trickTimes.size()))
    throw engine::IndexOutOfRange("ComboScorer: trick id " + std::to_string(id) + " outside the trick times");
  return trickTimes[static_cast<std::size_t>(id)];
}

// A rotation after a ground trick or manual opens a new segment. Committing only while both counts
// are zero means it cannot wipe counts that Update compares with the rotation totals.
void ComboScorer::RegisterRotation(int code) {
  if (IsManualTrick(currentTrickId) && current.spins == 0 && current.flips == 0) CommitTrick();
  switch (code) {
    case kCodeRight: current.spins += 1; break;
    case kCodeLeft: current.spins -= 1; break;
    case kCodeUp: current.flips += 1; break;
    case kCodeDown: current.flips -= 1; break;
    default: break;
  }
  RaiseTrick();
  UpdateMultiplier();
}

void ComboScorer::AddTrick(int id) {
  // Ground tricks and manuals start a segment of their own. The totals must be zeroed along with
  // the counts that CommitTrick clears: with spinTotal left at 400 and spins back at 0, the next
  // Update would count the old spin again.
  if (IsManualTrick(currentTrickId) || IsManualTrick(id)) {
    CommitTrick();
    // Rotations count afresh after a manual-type trick.
    airRotation->spinTotal = 0.0f;
    airRotation->flipTurns = 0.0f;
  }
  bikeState->LastComboTrickId = id;
  currentTrickId = id;
  int& count = TrickCountAt(id);
  current.trickList->push_back(id);
  count += 1;
  RaiseTrick();
  UpdateMultiplier();
  StartCoroutine("PointsTextRoutine");
  if (!IsManualTrick(id)) bikeAudio->PlayTrickSound();
  bikeAudio->PlayTrickLoop();
  // Mode 1 shows the time summed for this trick id, mode 2 the time of this trick alone and mode 0
  // none. Other values leave the flags as they were.
  switch (challengeManager->GetTrickTimeMode(id)) {
    case 0: showTrickTime = showTrickTotal = false; break;
    case 1: showTrickTime = showTrickTotal = true; break;
    case 2:
      showTrickTime = true;
      showTrickTotal = false;
      break;
    default: break;
  }
}

void ComboScorer::AddPoints(int n) {
  comboPoints += n;
  ShowCombo();
}

// Pays 2000 points a second, so a frame of 0.025 s adds 50. The first pass skips the stored total
// and the message, so that frame's time enters trickTime but not trickTimes.
engine::Coroutine ComboScorer::PointsTextRoutine() {
  trickTime = 0.0f;
  bool first = true;
  for (;;) {
    const float dt = Time::deltaTime();
    if (!first) {
      float& total = TrickTimeAt(currentTrickId);
      total += dt;
      if (showTrickTime) {
        const float v = showTrickTotal ? total : trickTime;
        const std::string text =
            v == 0.0f ? std::string()
                      : engine::ToStringFixed(v, texts::combo::kTrickTimeDigits) + std::string(texts::combo::kTrickTimeSuffix);
        hud->ShowMessage(text, false, 0);
      }
    }
    first = false;
    trickTime += dt;
    AddPoints(static_cast<int>(dt * 2000.0f));
    co_yield nullptr;
  }
}

// Ends the running trick but keeps the combo and its points. The report needs currentTrickId, so
// the Finish methods call this before CommitTrick sets the id to 0.
void ComboScorer::CancelCombo() {
  bikeState->LastComboTrickId = 0;
  challengeManager->ReportTrickTime(currentTrickId, trickTime);
  StopCoroutine("PointsTextRoutine");
  bikeAudio->StopTrickLoop();
  showTrickTime = showTrickTotal = false;
}

// Swaps the open trick for its next level: id 1 becomes 17, then 18, up to 20 at level 4. The
// count moves with it, so one trick is not counted twice. currentTrickId keeps the base id because
// LevelIdOf accepts no other.
void ComboScorer::LevelUpTrick() {
  bikeAudio->PlayTrickSound();
  if (trickLevel > 3) return;
  const int oldId = LevelIdOf(currentTrickId, trickLevel);
  trickLevel += 1;
  const int newId = LevelIdOf(currentTrickId, trickLevel);
  if (newId == 0) return;
  TrickCountAt(oldId) -= 1;
  TrickCountAt(newId) += 1;
  if (!current.trickList->empty()) current.trickList->back() = newId;
  UpdateMultiplier();
  RaiseTrick();
}

// An empty segment is not stored. The list's contents are passed on, not the shared pointer,
// because the list is cleared and reused right after.
void ComboScorer::CommitTrick() {
  if (current.spins == 0 && current.flips == 0 && current.tricks().empty()) return;
  currentTrickId = 0;
  combo.emplace_back(current.spins, current.flips, *current.trickList);
  current.spins = current.flips = 0;
  current.trickList->clear();
  trickLevel = 0;
}

// Steps are counted over the closed segments and the open one, so a commit leaves the result
// unchanged. Two steps give 1.2 and five give 1.8.
void ComboScorer::UpdateMultiplier() {
  int n = StepCount(current);
  for (const TrickSegment& s : combo) n += StepCount(s);
  if (n == 1) {
    multiplier = 1.0f;
    return;
  }
  multiplier = 1.0f + 0.2f * static_cast<float>(n - 1);
  if (multiplier > 1.0f) bikeAudio->PlayComboSound();
}

void ComboScorer::Bank() {
  CommitTrick();
  // Repeated here because CommitTrick returns early on an empty segment and then leaves both
  // fields alone.
  currentTrickId = 0;
  trickLevel = 0;
  const int a = comboPoints + surfaceBonus;
  hud->ShowCombo(a, multiplier);
  // With 1000 combo points, a bonus of 500 and a multiplier of 1.2, this banks 1800.
  const int banked = static_cast<int>(multiplier * static_cast<float>(a));
  challengeManager->ReportBankedPoints(banked);
  bikeState->Score += banked;
  multiplier = 1.0f;
  hud->SetScore(bikeState->Score);
  comboPoints = 0;
  surfaceBonus = 0;
  contactPoints = 0;
  combo.clear();
}

// Distances are reported even when the landing is blocked, but the combo then stays open and
// unbanked. The checks that take combo sit between CommitTrick, which adds the last segment, and
// Bank, which empties the vector. CheckScore comes after Bank, when Score holds the banked points.
void ComboScorer::Land() {
  BikeState& state = *bikeState;
  ChallengeManager& challenges = *challengeManager;
  state.TotalSurfaceDistance += state.SurfaceDistance;
  challenges.ReportJumpAirTime(RoundToTenth(state.SurfaceDistance));
  challenges.ReportTotalAirTime(RoundToTenth(state.TotalSurfaceDistance));
  if (state.IsLandingBlocked) return;
  challenges.CheckTrickTimes();
  CommitTrick();
  if (!combo.empty()) {
    challenges.CheckNewCombos(combo);
    challenges.CheckSequence(combo);
    challenges.CheckQueuedCollects(combo);
  }
  challenges.ClearQueuedCollects();
  challenges.CountSequence(combo);
  challenges.CheckTrickCounts();
  flipHold = spinHold = false;
  Bank();
  challenges.CheckScore();
  state.ZoneTrickName.clear();
  state.PhotoTakenThisJump = false;
}

void ComboScorer::FinishGroundTrick(bool bank) {
  CancelCombo();
  if (!bank) return;
  CommitTrick();
  ChallengeManager& challenges = *challengeManager;
  challenges.CheckTrickCounts();
  challenges.CheckTrickTimes();
  challenges.CheckSequence(combo);
  challenges.CheckQueuedCollects(combo);
  Bank();
}

void ComboScorer::FinishManual(bool bank) {
  CancelCombo();
  if (!bank) return;
  CommitTrick();
  ChallengeManager& challenges = *challengeManager;
  challenges.CheckSequence(combo);
  challenges.CountSequence(combo);
  challenges.CheckTrickCounts();
  challenges.CheckTrickTimes();
  Bank();
}

// A contact opens with 500 points and grows by 750 a second, fractions dropped, so a 0.025 s frame
// adds 18. Payment waits until the contact and any ground trick or manual have ended. A new
// contact before then continues the same sum instead of opening another 500.
void ComboScorer::UpdateContactPoints() {
  BikeState& state = *bikeState;
  const bool groundTrick = state.IsManualHeld || state.CurrentTrickId != 0;
  if (state.IsInContact && contactPoints == 0) {
    contactPoints = 500;
    hud->ShowMessage(std::string(texts::combo::kContactPrefix) + engine::ToString(500), true, 0);
  } else if (state.IsInContact) {
    contactPoints += static_cast<int>(Time::deltaTime() * 750.0f);
  } else if (contactPoints != 0 && !groundTrick) {
    state.Score += contactPoints;
    hud->SetScore(state.Score);
    challengeManager->ReportComboScore(contactCount);
    contactPoints = 0;
    return;
  }
  if (contactPoints != 0 && !groundTrick && !showTrickTime)
    hud->ShowMessage(std::string(texts::combo::kContactPrefix) + engine::ToString(contactPoints), false, 0);
}

// Zeroes Score along with the combo. The rotation totals must go with the counts, or Update would
// register old turns again. Per-trick counts and times survive; ResetScore clears those.
void ComboScorer::ClearCombo() {
  bikeState->Score = 0;
  current.spins = current.flips = 0;
  current.trickList->clear();
  combo.clear();
  airRotation->spinTotal = 0.0f;
  airRotation->flipTurns = 0.0f;
  airRotation->spinAngle = 0.0f;
  airRotation->flipAngle = 0.0f;
  hud->ResetCombo();
  comboPoints = 0;
}

// The points routine has to stop as well, or it would keep adding points to the fresh run.
// AirTrickRotation is not touched here; ResetRun resets it separately.
void ComboScorer::ResetScore() {
  currentTrickId = 0;
  bikeState->ZoneTrickName.clear();
  current.spins = current.flips = 0;
  current.trickList->clear();
  combo.clear();
  trickCounts.assign(static_cast<std::size_t>(trickSlots), 0);
  trickTimes.assign(static_cast<std::size_t>(trickSlots), 0.0f);
  comboPoints = surfaceBonus = contactPoints = contactCount = 0;
  multiplier = 1.0f;
  bikeState->Score = 0;
  hud->SetScore(0);
  hud->ShowCombo(0, 1.0f);
  StopCoroutine("PointsTextRoutine");
  trickTime = 0.0f;
  flipHold = spinHold = false;
}

void ComboScorer::AddContact() { contactCount += 1; }

// Returns the number of contacts, not comboPoints.
int ComboScorer::GetComboPoints() const { return contactCount; }

void ComboScorer::SetFlipHold() { flipHold = true; }
void ComboScorer::ClearFlipHold() { flipHold = false; }
void ComboScorer::SetSpinHold() { spinHold = true; }
void ComboScorer::ClearSpinHold() { spinHold = false; }

void ComboScorer::LogMessage() { engine::Debug::Log(texts::logs::kComboScorerMessage); }

bool ComboScorer::IsManualTrick(int id) {
  return id == trick::kGroundTrick || id == trick::kManual || id == trick::kNoseManual;
}

// Level 0 is the base id itself, and levels 1 to 4 are four consecutive ids: id 9 at level 3 gives
// 25 + 3 - 1 = 27. An id without levels yields 0, on which LevelUpTrick stops before touching the
// counts.
int ComboScorer::LevelIdOf(int id, int level) {
  const int l = engine::Mathf::Clamp(level, 0, 4);
  if (l == 0 && (id == 1 || id == 2 || id == 9 || id == 30 || id == 42)) return id;
  int first = 0;
  switch (id) {
    case 1: first = 17; break;
    case 2: first = 21; break;
    case 9: first = 25; break;
    case 30: first = 31; break;
    case 42: first = 43; break;
    default:
      engine::Debug::Log(texts::logs::kNoTrickLevels);
      return 0;
  }
  return first + l - 1;
}

// Exact halves go to the even tenth: 1.25 scales to 12.5 and gives 1.2, 1.75 scales to 17.5 and
// gives 1.8. Other values go to the nearest tenth, so 1.27 gives 1.3.
float ComboScorer::RoundToTenth(float x) {
  const float y = x * 10.0f;
  const float w = std::trunc(y);
  const float f = y - w;
  if (f == 0.5f || f == -0.5f) {
    const float away = w + (f > 0.0f ? 1.0f : -1.0f);
    const float even = std::fmod(w, 2.0f) == 0.0f ? w : away;
    return even / 10.0f;
  }
  return (y >= 0.0f ? std::floor(y + 0.5f) : std::ceil(y - 0.5f)) / 10.0f;
}

void ComboScorer::Reflect(engine::TypeBuilder<ComboScorer>& type) {
  type.Field("flipPointsBase", &ComboScorer::flipPointsBase)
      .Field("spinPointsBase", &ComboScorer::spinPointsBase)
      .Field("trickSlots", &ComboScorer::trickSlots)
      .Method("AddTrick", &ComboScorer::AddTrick)
      .Method("AddPoints", &ComboScorer::AddPoints)
      .Method("LevelUpTrick", &ComboScorer::LevelUpTrick)
      .Method("CancelCombo", &ComboScorer::CancelCombo)
      .Method("FinishGroundTrick", &ComboScorer::FinishGroundTrick)
      .Method("FinishManual", &ComboScorer::FinishManual)
      .Method("Land", &ComboScorer::Land)
      .Method("ClearCombo", &ComboScorer::ClearCombo)
      .Method("ResetScore", &ComboScorer::ResetScore)
      .Method("AddContact", &ComboScorer::AddContact)
      .Method("SetFlipHold", &ComboScorer::SetFlipHold)
      .Method("ClearFlipHold", &ComboScorer::ClearFlipHold)
      .Method("SetSpinHold", &ComboScorer::SetSpinHold)
      .Method("ClearSpinHold", &ComboScorer::ClearSpinHold)
      .Method("LogMessage", &ComboScorer::LogMessage)
      .CoroutineMethod("PointsTextRoutine", &ComboScorer::PointsTextRoutine);
}
