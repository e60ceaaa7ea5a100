#include <iostream>

#include <CLI/CLI.hpp>

#include "app/PlayRun.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
  CLI::App cli{"stuntbike: the headless game runner"};
  cli.require_subcommand(1);

  RunnerOptions options;
  options.render = "auto";
  CLI::App* run = cli.add_subcommand("run", "run the game headless from the first scene (or --scene)");
  run->add_option("--data", options.dataDir, "data folder")->check(CLI::ExistingDirectory);
  run->add_option("--user-dir", options.userDir, "folder of the stored progress");
  run->add_option("--cache-dir", options.cacheDir, "temporary cache folder");
  run->add_flag("--in-memory-stores", options.inMemoryStores, "keep stores in memory only");
  run->add_option("--scene", options.scene, "start scene instead of the first of the scene list");
  run->add_option("--frames", options.frames, "stop after N frames")->check(CLI::Range(1L, 100000000L));
  run->add_option("--seconds", options.seconds, "stop after T seconds of clock time")->check(CLI::Range(0.001, 1e6));
  run->add_option("--dt", options.dt, "manual clock step in seconds")->check(CLI::Range(1e-4, 1.0));
  run->add_option("--script,--input", options.inputFile, "scripted input (JSON lines)")->check(CLI::ExistingFile);
  run->add_option("--seed", options.seed, "random seed");
  run->add_flag("--editor", options.editor, "report the editor (keyboard input path)");
  run->add_option("--device-generation", options.deviceGeneration, "device generation number");
  run->add_option("--log-level", options.logLevel, "log, warning or error")
      ->check(CLI::IsMember({"log", "warning", "error"}));
  run->add_option("--log-file", options.logFile, "also write the log to this file");
  run->add_flag("--strict", options.strict, "exit with code 3 when an error was logged");
  std::string screen;
  run->add_option("--render", options.render, "drawing backend: auto (OpenGL when available), gl or null")
      ->check(CLI::IsMember({"auto", "gl", "null"}));
  run->add_option("--screenshot", options.screenshot, "write what the main camera shows as a PNG");
  run->add_option("--screenshot-at", options.screenshotAt, "frame of the screenshot (default: the last)")
      ->check(CLI::Range(1L, 100000000L));
  run->add_option("--screen", screen, "screen size WxH in pixels");

  PlayOptions play;
  play.render = "auto";
  CLI::App* playCommand = cli.add_subcommand("play", "ride one level headless with scripted input");
  playCommand->add_option("level", play.level, "level key, e.g. 1-1")->required();
  playCommand->add_option("--script", play.script, "scripted input (JSON lines)")->required();
  playCommand->add_option("--frames", play.frames, "stop after N frames")->check(CLI::Range(1L, 100000000L));
  playCommand->add_option("--data", play.dataDir, "data folder");
  playCommand->add_option("--user-dir", play.userDir, "folder of the stored progress");
  playCommand->add_flag("--in-memory-stores", play.inMemoryStores, "keep stores in memory only");
  playCommand->add_flag("--unlock-all", play.unlockAll,
                        "store the master unlock-all flag first (every ability: manuals, ground tricks, trick prompt)");
  playCommand->add_flag("--editor", play.editor, "report the editor (keyboard path, development keys)");
  playCommand->add_option("--render", play.render, "drawing backend: auto (OpenGL when available), gl or null")
      ->check(CLI::IsMember({"auto", "gl", "null"}));
  playCommand->add_option("--screenshot", play.screenshot, "write what the main camera shows as a PNG");
  playCommand->add_option("--screenshot-at", play.screenshotAt, "frame of the screenshot (default: the last)")
      ->check(CLI::Range(1L, 100000000L));

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : kExitBadSetup;
  }

  if (run->parsed()) {
    if (!screen.empty()) {
      options.screen = ParseScreenSize(screen);
      if (!options.screen) {
        std::cout << "stuntbike: --screen expects WxH with sizes from 1 to 16384, got '" << screen << "'\n";
        return kExitBadSetup;
      }
    }
    return RunGame(options, std::cout);
  }
  if (playCommand->parsed()) return PlayLevel(play, std::cout).exitCode;
  return kExitBadSetup;
}
