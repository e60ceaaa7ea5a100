#include "core/ChallengeManager.h"

int ChallengeManager::GetTrickTimeMode(int) {
  Record("GetTrickTimeMode");
  return 0;
}

void ChallengeManager::ReportTrickTime(int id, float seconds) {
  Record("ReportTrickTime");
  lastTrickTimeId = id;
  lastTrickTime = seconds;
}

void ChallengeManager::ReportBankedPoints(int points) {
  Record("ReportBankedPoints");
  lastBankedPoints = points;
}

void ChallengeManager::ReportJumpAirTime(float distance) {
  Record("ReportJumpAirTime");
  lastJumpAirTime = distance;
}

void ChallengeManager::ReportTotalAirTime(float distance) {
  Record("ReportTotalAirTime");
  lastTotalAirTime = distance;
}

void ChallengeManager::ReportComboScore(int contacts) {
  Record("ReportComboScore");
  lastComboScore = contacts;
}

void ChallengeManager::CheckTrickTimes() { Record("CheckTrickTimes"); }
void ChallengeManager::CheckNewCombos(const std::vector<TrickSegment>&) { Record("CheckNewCombos"); }
void ChallengeManager::CheckSequence(const std::vector<TrickSegment>&) { Record("CheckSequence"); }
void ChallengeManager::CheckQueuedCollects(const std::vector<TrickSegment>&) { Record("CheckQueuedCollects"); }
void ChallengeManager::ClearQueuedCollects() { Record("ClearQueuedCollects"); }
void ChallengeManager::CountSequence(const std::vector<TrickSegment>&) { Record("CountSequence"); }
void ChallengeManager::CheckTrickCounts() { Record("CheckTrickCounts"); }
void ChallengeManager::CheckScore() { Record("CheckScore"); }

void ChallengeManager::Reflect(engine::TypeBuilder<ChallengeManager>& type) {
  type.Method("CheckTrickTimes", &ChallengeManager::CheckTrickTimes)
      .Method("ClearQueuedCollects", &ChallengeManager::ClearQueuedCollects)
      .Method("CheckTrickCounts", &ChallengeManager::CheckTrickCounts)
      .Method("CheckScore", &ChallengeManager::CheckScore);
}
