#pragma once
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Log = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
  std::string context;  // object path of the context object, when one was given
  int frame = 0;
  float time = 0.0f;
};

// The engine log. Context is given as an object path text so that this header needs no object model;
// the object model adds overloads taking handles.
class Debug {
public:
  static void Log(std::string_view text, std::string_view context = {});
  static void LogWarning(std::string_view text, std::string_view context = {});
  static void LogError(std::string_view text, std::string_view context = {});
  static void LogException(const std::exception& e, std::string_view where);
  static void Write(LogLevel level, std::string_view text, std::string_view context = {});

  template <class... Args>
  static void LogFormat(fmt::format_string<Args...> f, Args&&... args) {
    Log(fmt::format(f, std::forward<Args>(args)...));
  }

  // Sinks and settings for the runner.
  static void SetMinimumStderrLevel(LogLevel level);
  static void SetStderrEnabled(bool enabled);
  static bool SetLogFile(const std::filesystem::path& file);  // false when it cannot be opened
  static int Count(LogLevel level);                          // since start (runner summary)
  static void ResetCounts();

  // Supplies frame number and time for each line (the frame loop installs it).
  static void SetClockSource(std::function<void(int& frame, float& time)> source);
};

// Collects every log line while alive (tests). Captures nest; each sees all lines.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  int Count(LogLevel level) const;
  bool Contains(std::string_view text) const;                    // any level
  bool Contains(LogLevel level, std::string_view text) const;
  bool ExpectOnly(LogLevel level, int n) const;                  // exactly n lines of level, none above
  void Clear() { lines_.clear(); }
  std::string Dump() const;

private:
  friend class Debug;
  std::vector<LogLine> lines_;
};

}  // namespace engine
