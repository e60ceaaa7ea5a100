/*
 * Parses the command line and hands over to one of two commands: run, which plays from a scene,
 * and play, which rides one level. Each command has its own options object, and AddSessionOptions
 * binds the shared part of both in the same way. Parsing fills these objects in place, then the
 * command that was named gets its object and its result becomes the exit code. Rules that tie two
 * options together are checked after parsing.
 */
#include <iostream>
#include <limits>

#include <CLI/CLI.hpp>

#include "app/PlayRun.h"
#include "app/Runner.h"
#include "app/Session.h"

namespace {

// The options both commands take: data and stores, clock, the device, and the observers.
void AddSessionOptions(CLI::App& command, SessionOptions& o) {
  // Each option keeps a reference to its field, so the options object must outlive the parse.
  command.add_option("--data", o.dataDir, "data folder")->check(CLI::ExistingDirectory);
  command.add_option("--user-dir", o.userDir, "folder of the stored progress");
  command.add_option("--cache-dir", o.cacheDir, "temporary cache folder");
  command.add_flag("--in-memory-stores", o.inMemoryStores, "keep stores in memory only");
  // The lower bound keeps dt above zero, which the run command needs when it divides seconds by dt
  // to get a frame count.
  command.add_option("--dt", o.dt, "manual clock step in seconds")->check(CLI::Range(1e-4, 1.0));
  command.add_flag("--editor", o.editor, "report the editor (keyboard path, development keys)");
  command.add_option("--device-generation", o.deviceGeneration, "device generation number");
  command.add_option("--idiom", o.idiom, "interface idiom: phone or pad")->check(CLI::IsMember({"phone", "pad"}));
  command.add_option("--screen", o.screen, "screen size in pixels, WxH (e.g. 2048x1536)")
      ->check(CLI::Validator(
          [](std::string& text) {
            // A validator answers with an empty string to accept and a message to refuse. Session
            // reads the size with the same parser, so both agree on what is valid.
            return ParseScreenSize(text) ? std::string() : "expects WxH with sizes from 1 to 16384, e.g. 2048x1536";
          },
          "WxH"));
  command.add_flag("--signed-in", o.signedIn, "the game-services player is signed in from the start");
  command.add_option("--cloud", o.cloud, "cloud store: on or off")->check(CLI::IsMember({"on", "off"}));
  command.add_option("--share-dir", o.shareDir, "the share sheet copies the files it is given here");
  command.add_option("--dump", o.dumpFile, "write the visible state as JSON lines to FILE");
  // The range starts at 1, so the field's default of 0, meaning frames that changed, applies only
  // when the option is left out.
  command.add_option("--dump-every", o.dumpEvery, "dump every N frames (default: every frame that changed something)")
      ->check(CLI::Range(1L, 100000000L));
  command.add_flag("--gui", o.gui, "enable the immediate-mode GUI and print its calls");
  command.add_option("--render", o.render, "drawing backend: auto (OpenGL when available), gl or null")
      ->check(CLI::IsMember({"auto", "gl", "null"}));
  command.add_option("--screenshot", o.screenshot, "write what the main camera shows as a PNG");
  command.add_option("--screenshot-at", o.screenshotAt, "frame of the screenshot (default: the last)")
      ->check(CLI::Range(1L, 100000000L));
  command.add_flag("--window", o.window,
                   "play in a desktop window (needs a display) with the mouse and keys, on a real clock, until it closes");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"stuntbike: the headless game runner"};
  // Exactly one command must be given; none is a parse error.
  cli.require_subcommand(1);

  RunnerOptions options;
  // Replaces the struct's default of null before parsing, so an explicit --render still wins.
  options.render = "auto";
  CLI::App* run = cli.add_subcommand("run", "run the game headless from the first scene (or --scene)");
  AddSessionOptions(*run, options);
  run->add_option("--scene", options.scene, "start scene instead of the first of the scene list");
  run->add_option("--frames", options.frames, "stop after N frames")->check(CLI::Range(1L, 100000000L));
  run->add_option("--seconds", options.seconds, "stop after T seconds of clock time")->check(CLI::Range(0.001, 1e6));
  // Both spellings fill the same field. The file must exist at parse time.
  run->add_option("--script,--input", options.inputFile, "scripted input (JSON lines)")->check(CLI::ExistingFile);
  run->add_option("--seed", options.seed, "random seed");
  run->add_option("--log-level", options.logLevel, "log, warning or error")
      ->check(CLI::IsMember({"log", "warning", "error"}));
  run->add_option("--log-file", options.logFile, "also write the log to this file");
  run->add_flag("--strict", options.strict, "exit with code 3 when an error was logged");

  PlayOptions play;
  play.render = "auto";
  CLI::App* playCommand = cli.add_subcommand("play", "ride one level headless with scripted input");
  AddSessionOptions(*playCommand, play);
  playCommand->add_option("level", play.level, "level key, e.g. 1-1")->required();
  // Not marked as required, since whether it is needed depends on --window; the test after parsing
  // settles that.
  playCommand->add_option("--script", play.script, "scripted input (JSON lines); required without --window");
  playCommand->add_option("--frames", play.frames, "stop after N frames")->check(CLI::Range(1L, 100000000L));
  playCommand->add_option("--seed", play.seed, "random seed (default 1)");
  playCommand->add_flag("--unlock-all", play.unlockAll,
                        "store the master unlock-all flag first (every ability: manuals, ground tricks, trick prompt)");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives here as an exception, with code 0, and exit prints the text.
    // Other codes of the library are folded into kExitBadSetup, so callers see only the runner's
    // own values.
    const int code = cli.exit(e);
    return code == 0 ? 0 : kExitBadSetup;
  }

  if (run->parsed()) return RunGame(options, std::cout);
  if (playCommand->parsed()) {
    // Without a window the script is the only source of input, so a ride with neither is refused.
    if (!play.window && play.script.empty()) {
      std::cout << "stuntbike: play needs --script FILE (or --window to ride with the mouse and keys)\n";
      return kExitBadSetup;
    }
    // In a window the player ends the ride by closing it.
    if (play.window && playCommand->count("--frames") == 0) play.frames = std::numeric_limits<long>::max();
    // Play results carry their own exit code, which is passed on unchanged.
    return PlayLevel(play, std::cout).exitCode;
  }
  return kExitBadSetup;
}
