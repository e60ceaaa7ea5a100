#pragma once
#include <string_view>
#include <vector>

#include "core/Challenge.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The level's challenge tracker on the level manager object: the checks that the combo scorer
// drives at each trick, bank and landing. Here they record that they were asked.
class ChallengeManager : public engine::MonoBehaviour {
public:
  std::vector<std::string_view> calls;
  int lastTrickTimeId = 0;
  float lastTrickTime = 0.0f;
  int lastBankedPoints = 0;
  float lastJumpAirTime = 0.0f;
  float lastTotalAirTime = 0.0f;
  int lastComboScore = 0;

  int GetTrickTimeMode(int id);
  void ReportTrickTime(int id, float seconds);
  void ReportBankedPoints(int points);
  void ReportJumpAirTime(float distance);
  void ReportTotalAirTime(float distance);
  void ReportComboScore(int contacts);
  void CheckTrickTimes();
  void CheckNewCombos(const std::vector<TrickSegment>& combo);
  void CheckSequence(const std::vector<TrickSegment>& combo);
  void CheckQueuedCollects(const std::vector<TrickSegment>& combo);
  void ClearQueuedCollects();
  void CountSequence(const std::vector<TrickSegment>& combo);
  void CheckTrickCounts();
  void CheckScore();

  static void Reflect(engine::TypeBuilder<ChallengeManager>& type);

private:
  void Record(std::string_view call) { calls.push_back(call); }
};
