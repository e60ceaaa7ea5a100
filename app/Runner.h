#pragma once
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/Session.h"

// What the headless runner is asked to do; filled from the command line.
struct RunnerOptions : SessionOptions {
  std::string scene;  // empty: the first scene of the scene list
  std::optional<long> frames;
  std::optional<double> seconds;
  std::filesystem::path inputFile;
  std::optional<int> seed;
  std::string logLevel = "log";
  std::filesystem::path logFile;
  bool strict = false;
};

enum RunnerExit { kExitOk = 0, kExitBadSetup = 2, kExitStrictErrors = 3, kExitInternal = 4 };

// Runs the game headless on a manual clock; prints scene loads and a summary to out.
int RunGame(const RunnerOptions& options, std::ostream& out);
