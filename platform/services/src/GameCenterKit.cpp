/*
 * Imitates a game service's sign-in, achievements and leaderboards on top of the services store.
 * Authenticate schedules a sign-in for a coming frame, and TickAuthentication completes it and
 * raises the event. Until then reports and leaderboard requests are recorded as dropped and have
 * no other effect. Progress and scores are kept in the store under separate key prefixes, while
 * the sign-in state, configuration and call record share one static state.
 */
#include "engine/GameCenterKit.h"

#include <algorithm>
#include <charconv>

#include "ServicesState.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/Time.h"

namespace engine::services {
namespace {

constexpr std::string_view kAchievementPrefix = "achievement/";
constexpr std::string_view kScorePrefix = "score/";

struct State {
  GameCenterKit::Config config;
  GameCenterKit::Record record;
  bool authenticated = false;
  int pendingAtFrame = -1;  // frame whose start completes a sign-in, -1 when none
  UnityEvent<> authenticatedEvent;
};

State& S() {
  static State state;
  return state;
}

// The prefix keeps an achievement and a leaderboard with the same id apart: "win" becomes
// "achievement/win" or "score/win".
std::string Key(std::string_view prefix, std::string_view id) { return std::string(prefix) + std::string(id); }

// Recorded either way; false (dropped) while no player is signed in.
bool Admit(std::string method, std::string_view id, double value) {
  State& s = S();
  s.record.calls.push_back({std::move(method), std::string(id), value, !s.authenticated});
  return s.authenticated;
}

// A failed write is logged and goes no further, so the calling method carries on to its own log
// line.
void Store(const std::function<void(prefs::KeyValueStore&)>& write) {
  try {
    write(ServicesStore());
  } catch (const PlayerPrefsException& e) {
    Debug::LogError(std::string("Game Center: could not keep the report: ") + e.what());
  }
}

std::string ScopeName(int scope) {
  switch (scope) {
    case 0: return "today";
    case 1: return "this week";
    case 2: return "all time";
    default: return "scope " + std::to_string(scope);
  }
}

}  // namespace

// Counts either the dropped calls or the others, never both: a score reported before sign-in is
// found only with dropped set to true.
int GameCenterKit::Record::Count(std::string_view method, bool dropped) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const Call& c) { return c.method == method && c.dropped == dropped; }));
}

bool GameCenterKit::IsPlayerAuthenticated() { return S().authenticated; }

void GameCenterKit::Authenticate(bool showLoginScreen) {
  State& s = S();
  s.record.calls.push_back({"Authenticate", {}, showLoginScreen ? 1.0 : 0.0, false});
  // A repeated call is recorded, but it neither restarts a running delay nor raises the event
  // again for a signed-in player.
  if (s.authenticated || s.pendingAtFrame >= 0) return;
  if (!s.config.accountSignedIn) {
    if (showLoginScreen) Debug::Log("Game Center: the sign-in screen would be shown");
    return;
  }
  // With a delay of 1, a call in frame 10 completes at the first tick in frame 11 or later. A
  // negative delay counts as 0, which also keeps the result clear of the -1 that means none.
  s.pendingAtFrame = Time::frameCount() + std::max(0, s.config.authenticationDelayFrames);
}

UnityEvent<>& GameCenterKit::playerAuthenticated() { return S().authenticatedEvent; }

void GameCenterKit::ReportAchievement(std::string_view id, float percent) {
  if (!Admit("ReportAchievement", id, percent)) return;
  const std::string key = Key(kAchievementPrefix, id);
  // Progress never goes down: with 60 stored, a report of 40 writes 60 again, though the log shows
  // 40.
  const float best = std::max(ServicesStore().GetFloat(key, 0.0f), percent);
  Store([&](prefs::KeyValueStore& store) { store.SetFloat(key, best); });
  Debug::Log(fmt::format("Game Center: achievement {} at {}%", id, percent));
}

void GameCenterKit::ReportScore(std::int64_t score, std::string_view leaderboardId) {
  if (!Admit("ReportScore", leaderboardId, static_cast<double>(score))) return;
  const std::optional<std::int64_t> best = storedBestScore(leaderboardId);
  // An equal score is not written again. Decimal text keeps every digit of a 64-bit score, whereas
  // the double in the call record is exact only up to 2^53.
  if (!best || score > *best)
    Store([&](prefs::KeyValueStore& store) { store.SetString(Key(kScorePrefix, leaderboardId), std::to_string(score)); });
  Debug::Log(fmt::format("Game Center: score {} on leaderboard {}", score, leaderboardId));
}

void GameCenterKit::ShowLeaderboard(int timeScope, std::string_view leaderboardId) {
  if (!Admit("ShowLeaderboard", leaderboardId, timeScope)) return;
  Debug::Log(fmt::format("Game Center: leaderboard {} would be shown ({})", leaderboardId, ScopeName(timeScope)));
}

void GameCenterKit::ResetAchievements() {
  // The stored progress is the device player's own: a reset takes effect signed in or not (the save
  // format's wipe runs before the sign-in completes).
  S().record.calls.push_back({"ResetAchievements", {}, 0.0, false});
  // Deletes by prefix, so best scores and other entries in the same store stay.
  Store([](prefs::KeyValueStore& store) {
    for (const std::string& key : store.Keys())
      if (key.starts_with(kAchievementPrefix)) store.DeleteKey(key);
  });
  Debug::Log("Game Center: achievements reset");
}

float GameCenterKit::storedAchievementPercent(std::string_view id) {
  return ServicesStore().GetFloat(Key(kAchievementPrefix, id), 0.0f);
}

std::optional<std::int64_t> GameCenterKit::storedBestScore(std::string_view leaderboardId) {
  const std::string text = ServicesStore().GetString(Key(kScorePrefix, leaderboardId));
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Missing, malformed or out-of-range text gives no score, which callers can tell apart from a
  // stored 0.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Listeners and stored progress survive this; ResetGameCenter also replaces the event.
void GameCenterKit::Configure(Config config) {
  State& s = S();
  s.config = config;
  s.record = {};
  s.authenticated = false;
  s.pendingAtFrame = -1;
}

const GameCenterKit::Record& GameCenterKit::record() { return S().record; }

namespace detail {
void ResetGameCenter() {
  GameCenterKit::Configure({});
  S().authenticatedEvent = UnityEvent<>();
}

void TickAuthentication() {
  State& s = S();
  // Compares with "earlier than", not "equal to", so a sign-in still completes if its exact frame
  // had no tick.
  if (s.pendingAtFrame < 0 || Time::frameCount() < s.pendingAtFrame) return;
  // The state is updated before the event is raised, so listeners already count as signed in and
  // can report at once, and the next tick does not raise it again.
  s.pendingAtFrame = -1;
  s.authenticated = true;
  Debug::Log("Game Center: player signed in");
  s.authenticatedEvent.Invoke();
}
}  // namespace detail

}  // namespace engine::services
