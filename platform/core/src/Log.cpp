/*
 * Sends log lines to up to three places: the live LogCapture objects, an optional file and stderr.
 * Debug::Write is the single path for all levels, and the settings, counts and list of captures
 * sit in one shared LogState. The minimum level and the collapsing of repeats affect stderr only,
 * so captures and the file receive each line.
 */
#include "engine/Log.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::vector<LogCapture*> captures;
  std::function<void(int&, float&)> clock;
  LogLevel minStderr = LogLevel::Log;
  bool stderrEnabled = true;
  std::unique_ptr<std::ofstream> file;
  int counts[3] = {0, 0, 0};
  std::string lastStderrLine;
  int repeats = 0;
};

// Created on first use, so logging also works during the initialisation of other static objects.
LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Log: return "log";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "log";
}

// Reports how often the last line came again and resets the count. It has to run before a
// different line is printed, or the note would follow the wrong line.
void FlushRepeats(LogState& s) {
  if (s.repeats > 0) {
    std::fprintf(stderr, "  (last line repeated %d more times)\n", s.repeats);
    s.repeats = 0;
  }
}

}  // namespace

void Debug::Write(LogLevel level, std::string_view text, std::string_view context) {
  LogState& s = State();
  LogLine line{level, std::string(text), std::string(context), 0, 0.0f};
  // The clock fills in frame and time by reference; without one both stay 0.
  if (s.clock) s.clock(line.frame, line.time);
  s.counts[static_cast<int>(level)] += 1;
  for (LogCapture* c : s.captures) c->lines_.push_back(line);

  std::string formatted = fmt::format("[{} {:.3f}] {}: {}", line.frame, line.time, LevelName(level), line.text);
  if (!line.context.empty()) formatted += fmt::format(" ({})", line.context);
  if (s.file) {
    *s.file << formatted << '\n';
    // Flushed line by line, so that what was logged is not left in the stream's buffer if the
    // process ends abruptly.
    s.file->flush();
  }
  if (s.stderrEnabled && level >= s.minStderr) {
    // Identical consecutive lines collapse into a count; the capture keeps them all.
    std::string key = std::string(LevelName(level)) + line.text + line.context;
    if (key == s.lastStderrLine) {
      s.repeats += 1;
    } else {
      FlushRepeats(s);
      s.lastStderrLine = key;
      std::fprintf(stderr, "%s\n", formatted.c_str());
    }
  }
}

void Debug::Log(std::string_view text, std::string_view context) { Write(LogLevel::Log, text, context); }
void Debug::LogWarning(std::string_view text, std::string_view context) { Write(LogLevel::Warning, text, context); }
void Debug::LogError(std::string_view text, std::string_view context) { Write(LogLevel::Error, text, context); }

// Goes through LogError, so an exception is counted and captured as an error.
void Debug::LogException(const std::exception& e, std::string_view where) {
  LogError(fmt::format("{}: {}", where, e.what()));
}

void Debug::SetMinimumStderrLevel(LogLevel level) { State().minStderr = level; }
void Debug::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

// Appends to an existing file. If the new one can't be opened, the result is false and the
// previous log file stays in use.
bool Debug::SetLogFile(const std::filesystem::path& file) {
  auto stream = std::make_unique<std::ofstream>(file, std::ios::app);
  if (!*stream) return false;
  State().file = std::move(stream);
  return true;
}

int Debug::Count(LogLevel level) { return State().counts[static_cast<int>(level)]; }
void Debug::ResetCounts() {
  for (int& c : State().counts) c = 0;
}
void Debug::SetClockSource(std::function<void(int&, float&)> source) { State().clock = std::move(source); }

// Registers its own address, so a capture records only lines written during its lifetime, and
// several can be active at once. The destructor must remove the address, as Write would otherwise
// use a dangling pointer.
LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
  auto& v = State().captures;
  std::erase(v, this);
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const LogLine& l : lines_) n += l.level == level ? 1 : 0;
  return n;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const LogLine& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (const LogLine& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

// True for exactly n lines at this level and none above it; lower ones are ignored. With one
// warning and two plain logs, ExpectOnly(Warning, 1) holds; a single error makes it fail.
bool LogCapture::ExpectOnly(LogLevel level, int n) const {
  int count = 0;
  for (const LogLine& l : lines_) {
    if (l.level > level) return false;
    if (l.level == level) count += 1;
  }
  return count == n;
}

std::string LogCapture::Dump() const {
  std::string out;
  for (const LogLine& l : lines_) out += fmt::format("{}: {}\n", LevelName(l.level), l.text);
  return out;
}

}  // namespace engine
