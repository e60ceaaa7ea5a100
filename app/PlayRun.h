#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Session.h"
#include "engine/Vector3.h"

// What `stuntbike play` is asked to do; filled from the command line or by tests. Without a user folder the
// stores live in memory.
struct PlayOptions : SessionOptions {
  std::string level;
  std::filesystem::path script;
  long frames = 1800;
  int seed = 1;
  // Stores the master unlock-all flag before the level loads, as the hidden unlock button does.
  bool unlockAll = false;
  // Runs after every frame with the frame number, while the engine of the ride is current (tests).
  std::function<void(long frame)> afterFrame;
};

// The outcome of one ride: the printed events and the final state of the bike.
struct PlayResult {
  int exitCode = 0;
  std::vector<std::string> events;
  long frames = 0;
  engine::Vector3 position = engine::Vector3::zero();
  float speed = 0.0f;  // units per second
  bool crashed = false;
  int crashReason = 0;
  bool reachedObstacle = false;
  int score = 0;
  int crashes = 0;
  int restarts = 0;
  int landings = 0;
  std::vector<std::string> completions;  // "<number> <type>" of each challenge completed in the runs
  std::vector<std::string> storedKeys;   // keys that became set or changed in the cloud-mirrored store
  int tier = 0;                          // the tier being played at the end
  int shares = 0;                        // share sheets presented
};

// Loads a level scene, rides it with the scripted input and reports each event of the run on out.
PlayResult PlayLevel(const PlayOptions& options, std::ostream& out);
