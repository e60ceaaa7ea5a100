#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UnityEvent.h"

namespace engine::services {

// Game services stand-in: achievements and best scores are kept in the services store.
class GameCenterKit {
public:
  struct Config {
    bool accountSignedIn = false;
    int authenticationDelayFrames = 1;
  };
  struct Call {
    std::string method;  // "Authenticate", "ReportAchievement", "ReportScore", "ShowLeaderboard", "ResetAchievements"
    std::string id;      // achievement or leaderboard id
    double value = 0.0;  // percent, score, time scope, or show-login flag
    bool dropped = false;  // not authenticated: no effect
  };
  struct Record {
    std::vector<Call> calls;
    int Count(std::string_view method, bool dropped = false) const;
  };

  static bool IsPlayerAuthenticated();
  static void Authenticate(bool showLoginScreen);
  static UnityEvent<>& playerAuthenticated();
  template <class C, class B>
  static ListenerId AddAuthenticationHandler(C* owner, void (B::*method)()) {
    return playerAuthenticated().AddListener(owner, method);
  }
  template <class C, class B>
  static void RemoveAuthenticationHandler(C* owner, void (B::*method)()) {
    playerAuthenticated().RemoveListener(owner, method);
  }

  static void ReportAchievement(std::string_view id, float percent);
  static void ReportScore(std::int64_t score, std::string_view leaderboardId);
  static void ShowLeaderboard(int timeScope, std::string_view leaderboardId);  // 0 today, 1 week, 2 all time
  static void ResetAchievements();

  static float storedAchievementPercent(std::string_view id);  // 0 when never reported
  static std::optional<std::int64_t> storedBestScore(std::string_view leaderboardId);

  static void Configure(Config config);  // also forgets the authentication and the record
  static const Record& record();
};

}  // namespace engine::services
