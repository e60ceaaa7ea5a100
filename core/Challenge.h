#pragma once
#include <string>
#include <vector>

#include "core/TrickSegment.h"

// The record of one level challenge, filled from the challenge table; fields a type does not use
// stay 0, false or empty.
struct Challenge {
  std::string description;
  int type = 0;
  std::string zoneTrickName;
  float scoreTarget = 0.0f;
  int collectCount = 0;
  std::string collectGroupName;
  int comboTrickId = 0;
  int comboCount = 0;
  int comboFlips = 0;
  int comboSpins = 0;
  bool allowSpins = false;
  bool allowFlips = false;
  int timedTrickId = 0;
  float trickSeconds = 0.0f;
  bool singlePerformance = false;
  std::vector<TrickSegment> targetTrickSegments;
  int contactTarget = 0;
  bool belowTarget = false;
  int flockTarget = 0;
  bool atFinish = false;
  int repeatCount = 0;
  int eventLimit = 0;
  int distance = 0;
  bool needsPhoto = false;
};

// Type codes of Challenge::type.
namespace ChallengeType {
inline constexpr int Finish = 1;
inline constexpr int RunScore = 2;
inline constexpr int ComboScore = 3;
inline constexpr int ExactSequence = 4;
inline constexpr int Collect = 5;
inline constexpr int RepeatSequence = 6;
inline constexpr int EventLimit = 7;
inline constexpr int TotalDistance = 8;
inline constexpr int LandingDistance = 9;
inline constexpr int NewCombos = 10;
inline constexpr int HeldTrick = 12;
inline constexpr int RepeatTrick = 13;
inline constexpr int Contacts = 14;
inline constexpr int Flocks = 15;
}  // namespace ChallengeType
