#pragma once
// The runner's `--dump`: one JSON line per written frame holding the whole visible state of that frame.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

class StateDump {
public:
  // every: write every N-th frame; 0: every frame whose state differs from the last written one.
  // Throws engine::EngineError when the file cannot be written.
  StateDump(const std::filesystem::path& file, long every);
  ~StateDump();
  StateDump(const StateDump&) = delete;
  StateDump& operator=(const StateDump&) = delete;

  void AfterFrame(long frame);

  // The state of the current frame, its keys in the dump's order (tests, and the dump itself).
  nlohmann::ordered_json Capture(long frame) const;

private:
  bool Changed(const nlohmann::ordered_json& state);
  nlohmann::ordered_json Shared() const;  // than the last written line, the frame aside

  std::filesystem::path file_;
  std::ofstream out_;
  long every_;
  std::string lastState_;  // the last written line without its frame number
  nlohmann::ordered_json stored_ = nlohmann::ordered_json::object();  // keys written since the last frame
  std::size_t sharesSeen_ = 0;  // shares of the record already dumped
};
