#pragma once
#include <string_view>
#include <vector>

#include "core/TrickSegment.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Reads the challenge table at start and stores each row's record in the ChallengeDatabase on the
// same object.
class ChallengeCsvLoader : public engine::MonoBehaviour {
public:
  void Awake() override;
  void Load();
  void ParseRow(std::string_view description, std::string_view levelKey, int index);

  static std::vector<TrickSegment> ParseSegments(std::string_view text);
  static bool DescribesTrickStep(std::string_view text);
  static bool HasTrickKeyword(std::string_view text);
  static int TrickNameToId(std::string_view name);

  static void Reflect(engine::TypeBuilder<ChallengeCsvLoader>& type);
};
