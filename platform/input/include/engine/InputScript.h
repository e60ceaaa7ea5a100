#pragma once
// The scripted input source: JSON lines, each with a "frame" number or a clock time "t" and one event.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Errors.h"
#include "engine/Input.h"

namespace engine {

// A malformed script line; what() names the file label and the line number.
class InputScriptError : public EngineError {
public:
  InputScriptError(std::string label, int line, const std::string& message)
      : EngineError(label + ":" + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

private:
  int line_;
};

class ScriptedInputSource : public InputSource {
public:
  // Throws InputScriptError for the first malformed line; blank lines are skipped.
  static std::unique_ptr<ScriptedInputSource> Parse(std::string_view text, std::string label = "input script");
  static std::unique_ptr<ScriptedInputSource> Load(const std::filesystem::path& file);

  // Lines due by the current frame number (Time::frameCount()) or by frameTime, each delivered once.
  void Poll(double frameTime, FrameEvents& out) override;
  void PollAt(int frame, double time, FrameEvents& out);
  bool finished() const { return delivered_ == lines_.size(); }
  std::size_t lineCount() const { return lines_.size(); }

private:
  struct Line {
    std::optional<int> frame;
    std::optional<double> time;
    FrameEvents events;
    bool done = false;
  };
  void BuildSchedule();

  std::vector<Line> lines_;
  std::size_t delivered_ = 0;
  // Line indices sorted by frame and by time, each with a cursor past the lines already due, so a
  // frame's cost does not grow with the script's length.
  std::vector<std::size_t> byFrame_, byTime_;
  std::size_t frameCursor_ = 0, timeCursor_ = 0;
  std::vector<std::size_t> due_;
};

}  // namespace engine
