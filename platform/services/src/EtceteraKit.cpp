/*
 * Decides whether a review prompt is due and records it in place of showing one. CountLaunch keeps
 * a launch count and a first-launch time in the services store; AskForReview compares both with
 * the caller's limits, along with the time of the last prompt. The record lives in memory only, so
 * ResetEtcetera clears it without touching the stored values.
 */
#include "engine/EtceteraKit.h"

#include <charconv>
#include <optional>

#include "ServicesState.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace engine::services {
namespace {

constexpr const char* kLaunches = "review/launches";
constexpr const char* kFirstLaunch = "review/firstLaunch";
constexpr const char* kLastPrompt = "review/lastPrompt";

EtceteraKit::Record& Rec() {
  static EtceteraKit::Record record;
  return record;
}

// Times are kept as decimal text: a float would lose minutes at today's epoch seconds.
std::optional<double> ReadTime(const prefs::KeyValueStore& store, const char* key) {
  const std::string text = store.GetString(key);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse: "12.5x" stops before the end and counts as no time, just like an
  // empty string.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void WriteTime(prefs::KeyValueStore& store, const char* key, double seconds) {
  store.SetString(key, fmt::format("{:.3f}", seconds));
}

double HoursSince(double then) { return (Clock::Now() - then) / 3600.0; }

}  // namespace

void EtceteraKit::AskForReview(int launchCount, float hoursUntilFirstPrompt, std::string_view title,
                               std::string_view message, std::string_view appId, float hoursBetweenPrompts) {
  if (CurrentIdiom() != Idiom::Phone) return;
  ++Rec().asks;
  prefs::KeyValueStore& store = ServicesStore();
  const std::optional<double> first = ReadTime(store, kFirstLaunch);
  const std::optional<double> last = ReadTime(store, kLastPrompt);
  // All limits are inclusive. With limits of 3 launches, 24 hours and 48 hours, a third launch 24
  // hours after the first is due if no prompt was stored; after a prompt, 48 more hours must pass.
  // Without a readable first-launch time nothing is due.
  const bool due = store.GetInt(kLaunches) >= launchCount && first &&
                   HoursSince(*first) >= static_cast<double>(hoursUntilFirstPrompt) &&
                   (!last || HoursSince(*last) >= static_cast<double>(hoursBetweenPrompts));
  if (!due) return;
  const double now = Clock::Now();
  try {
    WriteTime(store, kLastPrompt, now);
  } catch (const PlayerPrefsException& e) {
    // A failed save does not stop the prompt from being recorded.
    Debug::LogError(std::string("Review prompt: ") + e.what());
  }
  Rec().prompts.push_back({std::string(title), std::string(message), std::string(appId), now});
  Debug::Log(fmt::format("Review prompt would be shown: {}", title));
}

const EtceteraKit::Record& EtceteraKit::record() { return Rec(); }
int EtceteraKit::launches() { return ServicesStore().GetInt(kLaunches); }

namespace detail {
void ResetEtcetera() { Rec() = {}; }

void CountLaunch(prefs::KeyValueStore& store) {
  try {
    store.SetInt(kLaunches, store.GetInt(kLaunches) + 1);
    // Written only when no readable time exists, so later launches keep the original starting
    // point.
    if (!ReadTime(store, kFirstLaunch)) WriteTime(store, kFirstLaunch, Clock::Now());
  } catch (const PlayerPrefsException& e) {
    Debug::LogError(std::string("Review prompt: ") + e.what());
  }
}
}  // namespace detail

}  // namespace engine::services
