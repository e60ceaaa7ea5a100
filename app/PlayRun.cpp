/*
 * Plays one level with scripted input and turns what happens into text lines and a result. A
 * session is started and the level loaded, the level's components are looked up, listeners are
 * attached, and then frames run one at a time. Take-offs, landings, tricks and crashes arrive
 * through listeners; the other changes are found after the frame by comparing the current state
 * with a copy kept from the frame before. Both paths end in one reporting method that prints the
 * line and stores its text. The lookup must precede the listeners, and the baselines taken with
 * them keep progress that was already stored from being reported as new.
 */
#include "app/PlayRun.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <vector>
#include <ostream>

#include "app/PlayWorld.h"
#include "app/Runner.h"
#include "app/Screenshot.h"
#include "bike/AirTrickRotation.h"
#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "bike/ComboScorer.h"
#include "bike/PlayerInput.h"
#include "bike/TrickPopup.h"
#include "bike/TrickSurface.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/PrefsBool.h"
#include "core/ProgressReport.h"
#include "engine/CloudPrefs.h"
#include "engine/TMP_Text.h"
#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/LevelMenuController.h"
#include "ui/MotionWidgets.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Haptics.h"
#include "engine/ShareSheet.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Render.h"
#include "engine/ProjectSettings.h"
#include "engine/SceneManager.h"
#include "engine/Strings.h"
#include "engine/Time.h"

namespace {

// Handles found once after the level has loaded. State, physics, detector and input are required;
// the scorer, rotation, challenges, HUD, info panel and menu may be null, and the reports that
// need them are then left out.
struct RideObjects {
  engine::Ref<BikeState> state;
  engine::Ref<BikePhysics> physics;
  engine::Ref<CrashDetector> detector;
  engine::Ref<PlayerInput> input;
  engine::Ref<ComboScorer> scorer;
  engine::Ref<AirTrickRotation> rotation;
  std::vector<engine::Ref<TrickZone>> zones;
  std::vector<engine::Ref<TrickSurface>> surfaces;
  engine::Ref<ChallengeManager> challenges;
  engine::Ref<HudController> hud;
  engine::Ref<LevelInfoPanel> info;
  engine::Ref<LevelMenuController> menu;
};

// What the trick report needs from one frame to the next.
struct TrickWatch {
  bool manualHeld = false;
  int manualType = 0;
  float manualStart = 0.0f;
  int groundTrick = 0;
  float groundTrickStart = 0.0f;
  // Largest absolute angles since the last take-off, whose listener sets them back to zero.
  float maxSpin = 0.0f;
  float maxFlip = 0.0f;
  // The score up to which points have been reported. The difference to the current score is the
  // amount shown as banked, so whoever reports it must also move this value.
  int scoreBeforeLanding = 0;
  std::string zoneTrick;
  // Filled by the trick listener, then printed and emptied by PollTricks.
  std::vector<std::string> pendingTricks;
  // One entry per zone, followed by one per surface, in the order of the lists in RideObjects.
  // True while the piece still has to record a reference jump.
  std::vector<bool> recording;
};

// What the challenge tracking has shown and stored, to report each change once.
struct SeenProgress {
  // The challenge number last seen as done in each slot, 0 when the slot is not done in the
  // current run.
  std::array<int, 3> doneNumber{};
  std::array<bool, 9> stored{};
  // The tier the challenge manager is playing, while storedTier is the value in the cloud store.
  // They are watched apart because each has its own line.
  int tier = 0;
  int storedTier = 0;
  int medalsRevealed = 0;
  std::string message;
  bool pulsing = false;
  std::vector<bool> unlocked;
};

// Flags of the run record seen at the end of the previous frame, to report their changes once.
struct SeenFlags {
  bool started = false;
  bool running = false;
  bool crashed = false;
  bool obstacle = false;
  // Not a copy of a bike flag like the others: set when the slow motion is reported and cleared at
  // take-off, so a jump gives at most one such line.
  bool apexReported = false;
};

// Invariant text, and no "-0.00" for a value that rounds to zero.
std::string Fixed(double value, int digits = 2) {
  return engine::ToStringFixed(static_cast<float>(value), digits);
}

std::string Describe(engine::Vector3 v) { return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")"; }

std::string_view TrickName(int id) { return TrickPopup::TrickName(id); }

// Turns an angle above 180 into its negative equivalent, so 350 is reported as -10, while 180
// itself stays as it is.
float SignedPitch(const engine::Transform& t) {
  float x = t.eulerAngles().x;
  return x > 180.0f ? x - 360.0f : x;
}

std::string CrashReasonText(int reason) {
  switch (reason) {
    case 1: return "1 (bad landing or contact)";
    case 5: return "5 (fell below the fall height)";
    default: return std::to_string(reason);
  }
}

// One ride from loading to the final summary. It keeps references to the options and the stream,
// so both must outlive it, and its listeners capture this, so it must stay at one address while
// the session runs.
class Ride {
public:
  Ride(const PlayOptions& options, std::ostream& out) : options_(options), out_(out) {}

  // Loading counts as frame 1, so the loop starts at 2 and a request for 1800 frames runs 1799
  // here. A quit request ends the loop early but still gets the summary; a failed setup or
  // screenshot returns without it.
  PlayResult Run() {
    if (!Setup()) return result_;
    if (!FindObjects()) return result_;
    Subscribe();
    world_.Attach();
    // Without a chosen frame the picture is of the last one. A chosen frame outside 2 to
    // options_.frames matches no pass of the loop, so nothing is written.
    const long shotAt = options_.screenshotAt.value_or(options_.frames);
    for (frame_ = 2; frame_ <= options_.frames && !engine::Application::quitRequested(); ++frame_) {
      session_->RunFrame();
      // The bike's lines come before those of the world around it, and afterFrame runs once both
      // have been reported.
      Poll();
      world_.Poll();
      if (options_.afterFrame) options_.afterFrame(frame_);
      if (!options_.screenshot.empty() && frame_ == shotAt && !Screenshot()) return result_;
    }
    Finish();
    return result_;
  }

private:
  bool Screenshot() {
    std::string error;
    if (!WriteScreenshot(options_.screenshot, error)) return Fail("screenshot not written: " + error);
    out_ << "screenshot of frame " << frame_ << ": " << options_.screenshot.string() << "\n";
    return true;
  }

  // Returns false so that a caller can report and leave in one statement. The message goes to the
  // stream but not into the result's events.
  bool Fail(const std::string& message) {
    out_ << "stuntbike: " << message << "\n";
    result_.exitCode = kExitBadSetup;
    return false;
  }

  bool Setup() {
    try {
      // Copies just the SessionOptions part of the play options, since options_ is const and the
      // store setting may have to change.
      SessionOptions session = options_;
      session.inMemoryStores = options_.inMemoryStores || options_.userDir.empty();
      session_ = std::make_unique<Session>(session, options_.seed, options_.script, out_);
    } catch (const engine::EngineError& e) {
      return Fail(e.what());
    }
    if (!IsLevel(options_.level)) {
      return Fail("unknown level '" + options_.level + "': it is not a level key of the scene list of " +
                  (options_.dataDir / "project.json").string());
    }
    if (options_.unlockAll) PrefsBool::SetBool(texts::cloudkeys::kUnlockAll, true);
    // The menu's sound switches store their first value (on) when they start; a ride begins in the level.
    for (std::string_view key : {texts::devicekeys::kEffectsSound, texts::devicekeys::kAmbientSound})
      if (!engine::PlayerPrefs::HasKey(key)) PrefsBool::SetLocalBool(key, true);
    // The persistent objects (game manager, challenge table, achievements) come up in the first scene.
    const std::string first = engine::ProjectSettings::Current().scenes.front();
    // If the first scene is the level itself, starting it is enough. Otherwise that scene gets one
    // frame for its objects to come up, then the level is requested and a second frame runs before
    // the active scene is checked.
    session_->Start(first);
    if (first != options_.level) {
      session_->RunFrame();
      engine::SceneManager::LoadScene(options_.level);
      session_->RunFrame();
    }
    const auto& errors = engine::SceneManager::lastLoadError();
    // Both tests are needed: the load may have left errors, or another scene may still be active.
    // Each data error is added to the message on a line of its own.
    if (!errors.empty() || engine::SceneManager::GetActiveScene().name() != options_.level) {
      std::string message = "the level scene '" + options_.level + "' failed to load";
      for (const engine::DataError& e : errors) message += "\n  " + std::string(e.what());
      return Fail(message);
    }
    out_ << "level " << options_.level << " loaded\n";
    out_ << "render backend: " << engine::render::BackendName() << "\n";
    return true;
  }

  // A level key has three characters with the separator in the middle and must also be in the
  // scene list, so other scenes of the project are refused. Testing the size first keeps the
  // access to the second character in range.
  static bool IsLevel(const std::string& name) {
    if (name.size() != 3 || name[1] != texts::level::kSeparator) return false;
    for (const std::string& s : engine::ProjectSettings::Current().scenes)
      if (s == name) return true;
    return false;
  }

  // Looks the components up by object name or type. A missing required one ends the ride here, so
  // the later methods use those four without a null check.
  bool FindObjects() {
    const std::string bodyPath = std::string(texts::objects::kBikeRoot) + "/" + std::string(texts::objects::kBikeBody);
    ride_.state = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
    ride_.detector = engine::FindComponent<CrashDetector>(texts::objects::kBikeRoot);
    ride_.physics = engine::FindComponent<BikePhysics>(bodyPath);
    ride_.input = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
    ride_.scorer = engine::FindComponent<ComboScorer>(texts::objects::kBikeRoot);
    ride_.rotation = engine::FindComponent<AirTrickRotation>(texts::objects::kBikeRoot);
    ride_.zones = engine::Object::FindObjectsOfType<TrickZone>();
    ride_.surfaces = engine::Object::FindObjectsOfType<TrickSurface>();
    // Zones before surfaces: PollTricks walks both lists with one running index and relies on this
    // order. With two zones, the first surface has index 2.
    for (const auto& z : ride_.zones) trick_.recording.push_back(z->recordNextJump);
    for (const auto& t : ride_.surfaces) trick_.recording.push_back(t->recordNextJump);
    ride_.challenges = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
    ride_.hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
    if (ride_.challenges) ride_.info = ride_.challenges->levelInfoPanel;
    ride_.menu = engine::FindComponent<LevelMenuController>("LevelMenu");
    if (!ride_.state || !ride_.detector || !ride_.physics || !ride_.input)
      return Fail("level '" + options_.level + "' has no complete bike (BikeRoot with BikeState and CrashDetector, "
                  "BikeRoot/BikeBody with BikePhysics) or no LevelManager with PlayerInput");
    return true;
  }

  // The single way into the result's events. The printed line carries the frame number, the stored
  // text does not, so equal events in different frames compare equal.
  void Report(const std::string& text) {
    // The engine's frame number, the one the input script counts.
    const std::string line = "frame " + std::to_string(engine::Time::frameCount()) + ": " + text;
    out_ << line << "\n";
    result_.events.push_back(text);
  }

  // Attaches the listeners and takes the first snapshots. It needs the handles from FindObjects,
  // and it runs before the first polled frame so that only later changes are reported.
  void Subscribe() {
    ride_.physics->onTakeOff.AddListener([this] {
      // Everything measured per jump starts afresh here. A take-off at 12.50 s followed by a
      // landing at 13.75 s gives an air time of 1.25.
      seen_.apexReported = false;
      trick_.maxSpin = trick_.maxFlip = 0.0f;
      takeOffTime_ = engine::Time::time();
      Report("take-off at " + Describe(ride_.physics->transform().position()) + ", speed " +
             Fixed(ride_.physics->velocity.magnitude()));
    });
    // Runtime listeners run after the scene-wired ones, so the landing checks have already decided.
    ride_.physics->onLand.AddListener([this] {
      const BikeState& s = *ride_.state;
      ++result_.landings;
      Report("landing at " + Describe(ride_.physics->transform().position()) + ", pitch " +
             Fixed(SignedPitch(ride_.physics->transform()), 1) + ", spin " + Fixed(s.SpinAngle, 1) + ", flip " +
             Fixed(s.FlipAngle, 1) + ", air time " + Fixed(engine::Time::time() - takeOffTime_) + (s.IsCrashed ? ", crashed" : ""));
      if (ride_.scorer) ReportLanding();
    });
    if (ride_.scorer) {
      // Only queues the text. PollTricks prints it after the frame, with the combo points and
      // multiplier the scorer has by then.
      ride_.scorer->onTrick.AddListener([this](TrickSegment step, int closed) {
        trick_.pendingTricks.push_back(TrickPopup::BuildText(step, closed));
      });
      trick_.scoreBeforeLanding = ride_.state->Score;
    }
    // Also records the current tier as seen; without that the first PollProgress could take the
    // starting tier for an advance.
    if (ride_.challenges) ReportTier();
    // Challenges, tier and unlocks kept from earlier play enter the baseline here and are not
    // announced as fresh ones.
    seenProgress_.stored = StoredFlags();
    seenProgress_.storedTier = StoredTier();
    seenProgress_.unlocked = UnlockFlags();
    // A combo counts as open if it has points, tricks in the current segment or finished segments.
    // Its line comes before the crash line and shows what the scorer still holds when this
    // listener runs.
    ride_.detector->onCrash.AddListener([this] {
      ++result_.crashes;
      if (ride_.scorer && (ride_.scorer->comboPoints > 0 || !ride_.scorer->current.tricks().empty() ||
                           !ride_.scorer->combo.empty()))
        Report("crash with an open combo: " + std::to_string(ride_.scorer->comboPoints) + " points x" +
               Fixed(ride_.scorer->multiplier, 1));
      Report("crash, reason " + CrashReasonText(ride_.state->CrashReason) + " at " +
             Describe(ride_.physics->transform().position()));
    });
  }

  // Called from the landing listener. The angles reached are those PollTricks has gathered after
  // earlier frames of the jump.
  void ReportLanding() {
    const BikeState& s = *ride_.state;
    Report("jump: spin reached " + Fixed(trick_.maxSpin, 0) + ", flip reached " + Fixed(trick_.maxFlip, 0) +
           ", surface distance " + Fixed(s.SurfaceDistance));
    if (s.Score != trick_.scoreBeforeLanding)
      Report("banked " + std::to_string(s.Score - trick_.scoreBeforeLanding) + " at landing, score " +
             std::to_string(s.Score));
    // Marks these points as reported, so PollTricks does not print them a second time. From 300 to
    // 450 the line says banked 150, and the baseline becomes 450.
    trick_.scoreBeforeLanding = s.Score;
  }

  // Turns the scorer's and the bike's trick state into lines by comparing it with trick_. Poll
  // calls it only when there is a scorer.
  void PollTricks() {
    const BikeState& s = *ride_.state;
    const ComboScorer& scorer = *ride_.scorer;
    const float now = engine::Time::time();
    // Absolute values are compared, so turning either way counts: -370 beats 350.
    if (s.IsAirborne && ride_.rotation) {
      trick_.maxSpin = std::max(trick_.maxSpin, std::abs(ride_.rotation->spinAngle));
      trick_.maxFlip = std::max(trick_.maxFlip, std::abs(ride_.rotation->flipAngle));
    }
    // Tricks queued in the same frame all show the same combo totals, because the scorer is read
    // here and not when each trick was made.
    for (const std::string& text : trick_.pendingTricks)
      Report("trick: \"" + text + "\", combo " + std::to_string(scorer.comboPoints + scorer.surfaceBonus) + " x" +
             Fixed(scorer.multiplier, 1));
    trick_.pendingTricks.clear();
    // Type and time are kept at the start, so the closing line can name the manual and its length
    // without relying on what the state holds by then.
    if (s.IsManualHeld && !trick_.manualHeld) {
      trick_.manualType = s.ManualType;
      trick_.manualStart = now;
      Report(std::string(trick_.manualType == 2 ? "nose manual" : "manual") + " started");
    } else if (!s.IsManualHeld && trick_.manualHeld) {
      Report(std::string(trick_.manualType == 2 ? "nose manual" : "manual") + " ended after " +
             Fixed(now - trick_.manualStart) + " s" + (s.ManualReleased ? " (taken into the air, not banked)" : ""));
    }
    trick_.manualHeld = s.IsManualHeld;
    // A change to an empty name gives no line but is remembered, so the same zone is reported
    // again when it takes a later jump.
    if (s.ZoneTrickName != trick_.zoneTrick) {
      if (!s.ZoneTrickName.empty()) Report("trick zone " + s.ZoneTrickName + " took the jump");
      trick_.zoneTrick = s.ZoneTrickName;
    }
    // Start and end are changes from and to id 0. A direct change between two other ids gives no
    // line and keeps the first start time.
    if (s.CurrentTrickId != 0 && trick_.groundTrick == 0) {
      trick_.groundTrickStart = now;
      Report("ground trick " + std::string(TrickName(39)) + " (" + std::to_string(s.CurrentTrickId) + ") started");
    } else if (s.CurrentTrickId == 0 && trick_.groundTrick != 0) {
      Report("ground trick " + std::string(TrickName(39)) + " ended after " + Fixed(now - trick_.groundTrickStart) + " s");
    }
    trick_.groundTrick = s.CurrentTrickId;
    // A score change seen in the air waits until the bike is down. What ReportLanding has already
    // reported leaves no difference here; points banked on the ground, such as for a manual, do.
    if (s.Score != trick_.scoreBeforeLanding && !s.IsAirborne) {
      Report("banked " + std::to_string(s.Score - trick_.scoreBeforeLanding) + ", score " + std::to_string(s.Score));
      trick_.scoreBeforeLanding = s.Score;
    }
    // The index runs on from the zones into the surfaces, as the recording flags were filled.
    std::size_t i = 0;
    for (const auto& z : ride_.zones) ReportRecording(i++, "trick zone", *z, z->referenceStart, z->referenceVelocity);
    for (const auto& t : ride_.surfaces) ReportRecording(i++, "trick surface", *t, t->referenceStart, t->referenceVelocity);
  }

  // A template so that zones and surfaces share the code. A piece is reported when its
  // recordNextJump, true when the level was loaded, has become false; clearing the kept flag makes
  // that happen once per piece.
  template <class Piece>
  void ReportRecording(std::size_t i, const char* kind, const Piece& piece, engine::Vector3 start, engine::Vector3 velocity) {
    if (i >= trick_.recording.size() || !trick_.recording[i] || piece.recordNextJump) return;
    trick_.recording[i] = false;
    Report(std::string(kind) + " " + piece.gameObject()->name() + " recorded its reference: start " + Describe(start) +
           ", velocity " + Describe(velocity));
  }

  // Compares the bike after a frame with seen_, which is overwritten at the very end. A check for
  // a change has to stand before those assignments, or it would compare the new state with itself.
  void Poll() {
    const BikeState& s = *ride_.state;
    if (ride_.scorer) PollTricks();
    // The restart button of the HUD; the keyboard's own restart path exists only in the editor.
    if (engine::Input::GetButtonDown(texts::buttons::kRestart) && (s.IsRunning || s.IsCrashed))
      ride_.input->RequestRestart();
    if (s.IsRunning && !seen_.running) Report("run started");
    if (s.IsObstacleCrashed && !seen_.obstacle) {
      result_.reachedObstacle = true;
      Report("obstacle reached at " + Describe(ride_.physics->transform().position()) + ": end of the run");
    }
    // The margin below 1 keeps a factor that is nearly normal from counting: 0.98 is slow motion,
    // 0.995 is not.
    if (s.IsAirborne && !seen_.apexReported && ride_.physics->timeFactor < 0.99f) {
      seen_.apexReported = true;
      Report("apex slow motion, time factor " + Fixed(ride_.physics->timeFactor));
    }
    // Only the run reset clears the started flag.
    if (seen_.started && !s.HasStarted) {
      ++result_.restarts;
      trick_.scoreBeforeLanding = s.Score;
      Report("restart at " + Describe(ride_.physics->transform().position()));
    }
    if (ride_.challenges) PollProgress();
    PollEffects();
    seen_.started = s.HasStarted;
    seen_.running = s.IsRunning;
    seen_.crashed = s.IsCrashed;
    seen_.obstacle = s.IsObstacleCrashed;
  }

  // Sounds starting and stopping, mix changes, haptic pulses and shares since the last frame.
  void PollEffects() {
    const auto& audio = engine::AudioRecorder::events();
    // The recorder is emptied at a scene load; start over then.
    if (effects_.audio > audio.size()) effects_.audio = 0;
    for (; effects_.audio < audio.size(); ++effects_.audio) {
      const engine::AudioEventRecord& e = audio[effects_.audio];
      // Kinds without a case give no line, but the counter still moves past them.
      switch (e.kind) {
        case engine::AudioEventKind::Play: Report("sound: " + e.clip + " starts on " + e.source); break;
        case engine::AudioEventKind::Stop: Report("sound: " + e.clip + " stops on " + e.source); break;
        case engine::AudioEventKind::OneShot:
          Report("sound: " + e.clip + " once on " + e.source + " at volume " + Fixed(e.volume));
          break;
        case engine::AudioEventKind::Snapshot:
          Report("mix: " + e.clip + " over " + Fixed(e.transition) + " s");
          break;
        default: break;
      }
    }
    // Indexed by the pulse's style, which must be 0 to 2; style 1 prints as medium.
    static constexpr const char* kStyles[] = {"light", "medium", "heavy"};
    const auto& pulses = engine::services::Haptics::record();
    for (; effects_.pulses < pulses.size(); ++effects_.pulses)
      Report(std::string("haptic: ") + kStyles[pulses[effects_.pulses].style] + " impact");
    const auto& shares = engine::services::ShareSheet::record();
    for (; effects_.shares < shares.size(); ++effects_.shares) {
      const auto& share = shares[effects_.shares];
      std::string text = std::string("share sheet (") + (share.popover ? "popover" : "modal") + "): " +
                         std::to_string(share.items.size()) + " item(s)";
      for (const auto& copy : share.copies) text += ", copied to " + copy.string();
      Report(text);
      ++result_.shares;
    }
  }

  // Stored values are read, not cached, so that the report shows what a restart would find.
  std::array<bool, 9> StoredFlags() const {
    std::array<bool, 9> flags{};
    for (int n = 1; n <= 9; ++n)
      flags[static_cast<std::size_t>(n - 1)] = PrefsBool::GetBool(options_.level + texts::level::kSeparator + std::to_string(n));
    return flags;
  }

  int StoredTier() const {
    return engine::services::CloudPrefs::GetInt(options_.level + std::string(texts::cloudkeys::kTierSuffix));
  }

  // One flag per unlock message, in the order of the game manager's list, so an index here also
  // finds the message. Without a game manager the list is empty.
  std::vector<bool> UnlockFlags() const {
    std::vector<bool> flags;
    if (auto game = GameManager::Instance())
      for (const UnlockMessage& m : game->Messages) flags.push_back(PrefsBool::GetBool(m.key));
    return flags;
  }

  // Prints the three challenges of the current tier and makes that tier the seen one. SlotNumber
  // takes a slot from 0, IsChallengeDone from 1, hence k and k + 1.
  void ReportTier() {
    const ChallengeManager& c = *ride_.challenges;
    seenProgress_.tier = c.tier;
    result_.tier = c.tier;
    std::string text = "tier " + std::to_string(c.tier) + " challenges:";
    for (int k = 0; k < 3; ++k) {
      const Challenge& ch = c.challenges[static_cast<std::size_t>(k)];
      text += " " + std::to_string(c.SlotNumber(k)) + " \"" + ch.description + "\"" +
              (c.IsChallengeDone(k + 1) ? " (done)" : "") + (k < 2 ? ";" : "");
    }
    Report(text);
  }

  // Reports changes of the challenges, from completion in the run through the stored values to
  // medals, tier and unlocks. Each part updates its own entry in seenProgress_ after comparing.
  void PollProgress() {
    const ChallengeManager& c = *ride_.challenges;
    for (std::size_t k = 0; k < 3; ++k) {
      // A slot not done in this run counts as 0, which re-arms it after a restart. The sequence 0,
      // 4, 4, 0, 4 over five frames gives two completion lines.
      const int number = c.doneThisRun[k] ? c.doneNumber[k] : 0;
      if (number != 0 && number != seenProgress_.doneNumber[k]) {
        const Challenge& ch = c.challenges[k];
        result_.completions.push_back(std::to_string(number) + " " + std::to_string(ch.type));
        Report("challenge " + std::to_string(number) + " completed: type " + std::to_string(ch.type) + " (" +
               std::string(ChallengeTypeName(ch.type)) + "), \"" + ch.description + "\"");
      }
      seenProgress_.doneNumber[k] = number;
    }
    if (ride_.hud && ride_.hud->MessageText && ride_.hud->IsMessageVisible &&
        ride_.hud->MessageText->text() != seenProgress_.message) {
      // The text is kept after the message hides, so showing the same text twice in a row gives
      // one line.
      seenProgress_.message = ride_.hud->MessageText->text();
      Report("HUD message: " + seenProgress_.message);
    }
    const auto stored = StoredFlags();
    for (int n = 1; n <= 9; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      // Only a flag that becomes set is reported; a cleared one just changes the baseline.
      if (stored[i] && !seenProgress_.stored[i]) {
        const std::string key = options_.level + texts::level::kSeparator + std::to_string(n);
        result_.storedKeys.push_back(key);
        Report("stored " + key + " = 1 (challenge " + std::to_string(n) + " completed)");
      }
    }
    seenProgress_.stored = stored;
    const int storedTier = StoredTier();
    if (storedTier != seenProgress_.storedTier) {
      const std::string key = options_.level + std::string(texts::cloudkeys::kTierSuffix);
      result_.storedKeys.push_back(key);
      Report("stored " + key + " = " + std::to_string(storedTier));
      seenProgress_.storedTier = storedTier;
    }
    // A change in the count triggers the line, which then lists the medals by number: with the
    // first and third shown it ends in 1 3, with no medal in none.
    if (ride_.info && ride_.info->medalsRevealed != seenProgress_.medalsRevealed) {
      seenProgress_.medalsRevealed = ride_.info->medalsRevealed;
      std::string medals;
      for (int k = 1; k <= 3; ++k) medals += ride_.info->IsMedalShown(k) ? " " + std::to_string(k) : std::string();
      Report("medals of tier " + std::to_string(ride_.info->shownTier) + ":" + (medals.empty() ? " none" : medals));
    }
    if (c.tier != seenProgress_.tier) {
      // The old tier has to be printed before ReportTier replaces it with the new one.
      Report("tier advance: " + options_.level + " tier " + std::to_string(seenProgress_.tier) + " complete, tier " +
             std::to_string(c.tier) + " next");
      ReportTier();
    }
    const auto unlocked = UnlockFlags();
    auto game = GameManager::Instance();
    // The loop stays within both lists, as their lengths may differ. It also guards game: without
    // a manager the current list is empty and the body does not run.
    for (std::size_t i = 0; i < unlocked.size() && i < seenProgress_.unlocked.size(); ++i) {
      if (unlocked[i] && !seenProgress_.unlocked[i]) {
        const UnlockMessage& m = game->Messages[i];
        result_.storedKeys.push_back(m.key);
        Report("unlock: " + m.key + " (\"" + m.title + "\", at " + std::to_string(m.requiredChallenges) +
               " challenges; " + std::to_string(game->GetTotalCompleted()) + " completed)");
      }
    }
    seenProgress_.unlocked = unlocked;
    if (ride_.menu && ride_.menu->NextLevelPulse && ride_.menu->LastLevelPulse) {
      // The button of the next world wins when both pulse. Only the change from still to pulsing
      // is reported, not each frame of the animation.
      const bool last = ride_.menu->LastLevelPulse->pulseSequence.IsPlaying();
      const bool pulsing = last || ride_.menu->NextLevelPulse->pulseSequence.IsPlaying();
      if (pulsing && !seenProgress_.pulsing)
        Report(last ? std::string("level complete: the next world's button pulses")
                    : "level complete: the next level's button pulses");
      seenProgress_.pulsing = pulsing;
    }
  }

  // Copies the last state of the bike into the result and prints the summary, which is not added
  // to the events. The loop leaves frame_ one past the last frame run, hence the subtraction.
  void Finish() {
    const BikeState& s = *ride_.state;
    result_.frames = frame_ - 1;
    result_.position = ride_.physics->transform().position();
    result_.speed = s.Velocity.magnitude();
    result_.crashed = s.IsCrashed;
    result_.crashReason = s.CrashReason;
    result_.score = s.Score;
    out_ << "final: position " << Describe(result_.position) << ", speed " << Fixed(result_.speed) << ", crashed "
         << (result_.crashed ? "yes" : "no") << ", obstacle " << (s.IsObstacleCrashed ? "yes" : "no") << ", score "
         << result_.score << "\n";
    if (ride_.challenges) {
      result_.tier = ride_.challenges->tier;
      out_ << "challenges: tier " << ride_.challenges->tier << ", completed this level "
           << GameManager::Instance()->GetLevelCompletedCount(GameManager::Instance()->CurrentWorld,
                                                              GameManager::Instance()->CurrentLevel)
           << " of 9, in all " << GameManager::Instance()->GetTotalCompleted() << "\n";
    }
    out_ << "frames: " << result_.frames << ", crashes: " << result_.crashes << ", restarts: " << result_.restarts
         << ", errors: " << engine::Debug::Count(engine::LogLevel::Error) << "\n";
  }

  const PlayOptions& options_;
  std::ostream& out_;
  std::unique_ptr<Session> session_;
  RideObjects ride_;
  SeenFlags seen_;
  TrickWatch trick_;
  SeenProgress seenProgress_;
  struct {
    std::size_t audio = 0, pulses = 0, shares = 0;
  } effects_;
  PlayResult result_;
  // Counts the frames of the ride for the loop, the screenshot and afterFrame; the reported lines
  // use the engine's own count instead.
  long frame_ = 1;
  float takeOffTime_ = 0.0f;
  // Lines about the surroundings go through Report as well, so they get the frame number and join
  // the same event list.
  WorldWatch world_{[this](const std::string& text) { Report(text); }};
};

}  // namespace

// The ride is a temporary, so its session is gone when this returns and just the copied result
// remains. Live objects can be examined only from afterFrame.
PlayResult PlayLevel(const PlayOptions& options, std::ostream& out) { return Ride(options, out).Run(); }
