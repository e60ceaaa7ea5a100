#include "app/PlayRun.h"

#include <memory>
#include <ostream>

#include "app/Runner.h"
#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "bike/PlayerInput.h"
#include "core/GameTexts.h"
#include "engine/Core.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Physics.h"
#include "engine/ProjectSettings.h"
#include "engine/SceneManager.h"
#include "engine/Strings.h"
#include "engine/Time.h"
#include "engine/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"

namespace {

struct RideObjects {
  engine::Ref<BikeState> state;
  engine::Ref<BikePhysics> physics;
  engine::Ref<CrashDetector> detector;
  engine::Ref<PlayerInput> input;
};

// Flags of the run record seen at the end of the previous frame, to report their changes once.
struct SeenFlags {
  bool started = false;
  bool running = false;
  bool crashed = false;
  bool obstacle = false;
  bool apexReported = false;
};

// Invariant text, and no "-0.00" for a value that rounds to zero.
std::string Fixed(double value, int digits = 2) {
  return engine::ToStringFixed(static_cast<float>(value), digits);
}

std::string Describe(engine::Vector3 v) { return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")"; }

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

class Ride {
public:
  Ride(const PlayOptions& options, std::ostream& out) : options_(options), out_(out) {}

  PlayResult Run() {
    if (!Setup()) return result_;
    if (!FindObjects()) return result_;
    Subscribe();
    for (frame_ = 2; frame_ <= options_.frames && !engine::Application::quitRequested(); ++frame_) {
      engine_->RunFrame(options_.dt);
      Poll();
      if (options_.afterFrame) options_.afterFrame(frame_);
    }
    Finish();
    return result_;
  }

private:
  bool Fail(const std::string& message) {
    out_ << "stuntbike: " << message << "\n";
    result_.exitCode = kExitBadSetup;
    return false;
  }

  bool Setup() {
    if (!std::filesystem::exists(options_.dataDir / "project.json"))
      return Fail(options_.dataDir.string() + " is not a data folder: it has no project.json");
    try {
      engine::Engine::Options engineOptions;
      engineOptions.dataDir = options_.dataDir;
      engineOptions.userDir = options_.userDir;
      engineOptions.inMemoryStores = options_.inMemoryStores || options_.userDir.empty();
      engineOptions.randomSeed = options_.seed;
      engine_ = std::make_unique<engine::Engine>(engineOptions);
      RegisterAllTypes(engine_->types());
      InstallModules(*engine_);
      engine::Application::set_isEditor(false);
      if (!options_.script.empty()) {
        if (!std::filesystem::is_regular_file(options_.script))
          return Fail("input script " + options_.script.string() + " does not exist");
        engine::Input::SetSource(engine::ScriptedInputSource::Load(options_.script));
      }
    } catch (const engine::EngineError& e) {
      return Fail(e.what());
    }
    if (!IsLevel(options_.level)) {
      return Fail("unknown level '" + options_.level + "': it is not a level key of the scene list of " +
                  (options_.dataDir / "project.json").string());
    }
    engine_->Start(options_.level);
    const auto& errors = engine::SceneManager::lastLoadError();
    if (!errors.empty() || engine::SceneManager::GetActiveScene().name() != options_.level) {
      std::string message = "the level scene '" + options_.level + "' failed to load";
      for (const engine::DataError& e : errors) message += "\n  " + std::string(e.what());
      return Fail(message);
    }
    out_ << "level " << options_.level << " loaded\n";
    return true;
  }

  static bool IsLevel(const std::string& name) {
    if (name.size() != 3 || name[1] != texts::level::kSeparator) return false;
    for (const std::string& s : engine::ProjectSettings::Current().scenes)
      if (s == name) return true;
    return false;
  }

  bool FindObjects() {
    const std::string bodyPath = std::string(texts::objects::kBikeRoot) + "/" + std::string(texts::objects::kBikeBody);
    ride_.state = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
    ride_.detector = engine::FindComponent<CrashDetector>(texts::objects::kBikeRoot);
    ride_.physics = engine::FindComponent<BikePhysics>(bodyPath);
    ride_.input = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
    if (!ride_.state || !ride_.detector || !ride_.physics || !ride_.input)
      return Fail("level '" + options_.level + "' has no complete bike (BikeRoot with BikeState and CrashDetector, "
                  "BikeRoot/BikeBody with BikePhysics) or no LevelManager with PlayerInput");
    return true;
  }

  void Report(const std::string& text) {
    const std::string line = "frame " + std::to_string(frame_) + ": " + text;
    out_ << line << "\n";
    result_.events.push_back(text);
  }

  void Subscribe() {
    ride_.physics->onTakeOff.AddListener([this] {
      seen_.apexReported = false;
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
    });
    ride_.detector->onCrash.AddListener([this] {
      ++result_.crashes;
      Report("crash, reason " + CrashReasonText(ride_.state->CrashReason) + " at " +
             Describe(ride_.physics->transform().position()));
    });
  }

  void Poll() {
    const BikeState& s = *ride_.state;
    // The restart button of the HUD; the keyboard's own restart path exists only in the editor.
    if (engine::Input::GetButtonDown(texts::buttons::kRestart) && (s.IsRunning || s.IsCrashed))
      ride_.input->RequestRestart();
    if (s.IsRunning && !seen_.running) Report("run started");
    if (s.IsObstacleCrashed && !seen_.obstacle) {
      result_.reachedObstacle = true;
      Report("obstacle reached at " + Describe(ride_.physics->transform().position()) + ": end of the run");
    }
    if (s.IsAirborne && !seen_.apexReported && ride_.physics->timeFactor < 0.99f) {
      seen_.apexReported = true;
      Report("apex slow motion, time factor " + Fixed(ride_.physics->timeFactor));
    }
    // Only the run reset clears the started flag.
    if (seen_.started && !s.HasStarted) {
      ++result_.restarts;
      Report("restart at " + Describe(ride_.physics->transform().position()));
    }
    seen_.started = s.HasStarted;
    seen_.running = s.IsRunning;
    seen_.crashed = s.IsCrashed;
    seen_.obstacle = s.IsObstacleCrashed;
  }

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
    out_ << "frames: " << result_.frames << ", crashes: " << result_.crashes << ", restarts: " << result_.restarts
         << ", errors: " << engine::Debug::Count(engine::LogLevel::Error) << "\n";
  }

  const PlayOptions& options_;
  std::ostream& out_;
  std::unique_ptr<engine::Engine> engine_;
  RideObjects ride_;
  SeenFlags seen_;
  PlayResult result_;
  long frame_ = 1;
  float takeOffTime_ = 0.0f;
};

}  // namespace

PlayResult PlayLevel(const PlayOptions& options, std::ostream& out) { return Ride(options, out).Run(); }
