/*
 * Reads a script of input events, one JSON object per text line, and replays it into FrameEvents
 * as frames and time go by. Parse hands each line to LineParser, which checks it and fills that
 * line's own events; BuildSchedule then orders the line indices by frame and by time. PollAt moves
 * one cursor through each order and appends whatever has come due, so a line is delivered once and
 * polling an earlier frame or time brings nothing back. The first malformed line throws
 * InputScriptError with label and line number, so the caller never gets a half-read script.
 */
#include "engine/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Time.h"

namespace engine {
namespace {

using nlohmann::json;

// Checks for one script line. It holds the label by reference, so it must not outlive the string
// it was made with. The handlers index the const object with operator[], which in nlohmann
// requires the key to exist; Parse picks a handler only after finding its key.
struct LineParser {
  const std::string& label;
  int line;

  [[noreturn]] void Fail(const std::string& message) const { throw InputScriptError(label, line, message); }

  // Turns a misspelled field into an error instead of ignoring it. The handlers pass the whole
  // line, which is why their lists repeat "frame" and "t"; a new field must be added to the
  // handler's list or its lines are refused.
  void OnlyKeys(const json& j, std::initializer_list<std::string_view> allowed, std::string_view where) const {
    for (const auto& [key, value] : j.items())
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        Fail("unknown field \"" + key + "\"" + (where.empty() ? "" : " in " + std::string(where)));
  }

  // Integers and fractions both pass; a missing field and one of the wrong type give the same
  // message.
  float Number(const json& j, const char* field) const {
    const auto it = j.find(field);
    if (it == j.end() || !it->is_number()) Fail(std::string("\"") + field + "\" must be a number");
    return it->get<float>();
  }

  std::string Text(const json& j, const char* field) const {
    const auto it = j.find(field);
    if (it == j.end() || !it->is_string()) Fail(std::string("\"") + field + "\" must be a string");
    return it->get<std::string>();
  }

  bool Down(const json& j) const {
    const std::string action = Text(j, "action");
    if (action == "down") return true;
    if (action == "up") return false;
    Fail("\"action\" must be \"down\" or \"up\", not \"" + action + "\"");
  }

  // The match is exact and case-sensitive, so "Began" is refused.
  TouchPhase Phase(const json& j) const {
    static constexpr std::pair<std::string_view, TouchPhase> kPhases[] = {{"began", TouchPhase::Began},
                                                                         {"moved", TouchPhase::Moved},
                                                                         {"stationary", TouchPhase::Stationary},
                                                                         {"ended", TouchPhase::Ended},
                                                                         {"canceled", TouchPhase::Canceled}};
    const std::string phase = Text(j, "phase");
    for (const auto& [name, value] : kPhases)
      if (name == phase) return value;
    Fail("unknown touch phase \"" + phase + "\"");
  }

  void Key(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "key", "action"}, {});
    const std::string name = Text(j, "key");
    const std::optional<KeyCode> key = KeyCodeFromName(name);
    // A name that maps to KeyCode::None is refused just like one that maps to nothing.
    if (!key || *key == KeyCode::None) Fail("unknown key \"" + name + "\"");
    out.keys.push_back({*key, Down(j)});
  }

  void TouchLine(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "touch", "phase", "x", "y"}, {});
    const json& finger = j["touch"];
    // The range is checked as long long before the value is narrowed to int, so a huge number
    // cannot wrap into a valid finger.
    if (!finger.is_number_integer() || finger.get<long long>() < 0 || finger.get<long long>() > 1000)
      Fail("\"touch\" must be a finger number from 0 to 1000");
    out.touches.push_back({finger.get<int>(), Phase(j), Vector2(Number(j, "x"), Number(j, "y"))});
  }

  void Mouse(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "mouse"}, {});
    const json& m = j["mouse"];
    if (!m.is_object()) Fail("\"mouse\" must be an object with x and y");
    OnlyKeys(m, {"x", "y", "button", "action", "object"}, "mouse");
    // A click presses and releases button 0 in one frame, at a screen point or where the main camera
    // shows the named object.
    const bool click = m.contains("action") && m["action"] == json("click");
    // The click branch below writes button 0 itself, so a different button here would otherwise be
    // silently ignored.
    if (click && m.contains("button") && m["button"] != json(0)) Fail("a mouse \"click\" is made with button 0");
    if (m.contains("object")) {
      if (!click) Fail("a mouse \"object\" needs \"action\": \"click\"");
      if (m.contains("x") || m.contains("y")) Fail("a mouse click names an object or x and y, not both");
      std::string object = Text(m, "object");
      if (object.empty()) Fail("mouse \"object\" must name an object path");
      // The path is kept unresolved in a list of its own, because its screen point depends on the
      // scene at the time of the click.
      out.mouseClicks.push_back(std::move(object));
      return;
    }
    if (click) {
      const Vector2 at(Number(m, "x"), Number(m, "y"));
      // Press goes before release, both at the same point, so a reader going through the list in
      // order sees a complete click.
      out.mouse.push_back({at, 0, true});
      out.mouse.push_back({at, 0, false});
      return;
    }
    // Button -1 with down false remains when the line names no button: the event then carries only
    // a position.
    FrameEvents::Mouse event{Vector2(Number(m, "x"), Number(m, "y")), -1, false};
    if (m.contains("button")) {
      const json& b = m["button"];
      if (!b.is_number_integer() || b.get<long long>() < 0 || b.get<long long>() > 6)
        Fail("mouse \"button\" must be 0 to 6");
      event.button = b.get<int>();
      // Once a button is given, "action" is required, since Down fails when the field is missing.
      event.down = Down(m);
    } else if (m.contains("action")) {
      Fail("mouse \"action\" needs a \"button\"");
    }
    out.mouse.push_back(event);
  }

  void Ui(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "ui", "object"}, {});
    if (Text(j, "ui") != "click") Fail("\"ui\" must be \"click\"");
    std::string object = Text(j, "object");
    if (object.empty()) Fail("\"object\" must name an object path");
    out.uiClicks.push_back(std::move(object));
  }

  void App(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "app", "value"}, {});
    const std::string kind = Text(j, "app");
    const auto value = j.find("value");
    // Only a JSON boolean will do: 1 or "true" is refused.
    if (value == j.end() || !value->is_boolean()) Fail("\"value\" must be true or false");
    if (kind == "focus") out.app.push_back({FrameEvents::App::Focus, value->get<bool>()});
    else if (kind == "pause") out.app.push_back({FrameEvents::App::Pause, value->get<bool>()});
    else Fail("\"app\" must be \"focus\" or \"pause\", not \"" + kind + "\"");
  }

  void Gui(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "gui", "caption"}, {});
    if (Text(j, "gui") != "click") Fail("\"gui\" must be \"click\"");
    std::string caption = Text(j, "caption");
    if (caption.empty()) Fail("\"caption\" must name a button");
    out.guiClicks.push_back(std::move(caption));
  }

  // Another device writes these keys to the cloud store: {"cloud": {"Key": 3, "Other": 0.5}}.
  void Cloud(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "cloud"}, {});
    const json& values = j["cloud"];
    if (!values.is_object() || values.empty()) Fail("\"cloud\" must be an object of keys and numbers");
    for (const auto& [key, value] : values.items()) {
      if (key.empty()) Fail("a cloud key must not be empty");
      constexpr long long kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
      // Unsigned is tested first because nlohmann stores non-negative integers that way and
      // is_number_integer is true for them too; read as long long, 18446744073709551615 would
      // become -1 and look in range.
      const bool whole = value.is_number_unsigned() ? value.get<unsigned long long>() <= static_cast<unsigned long long>(kMax)
                         : value.is_number_integer() ? value.get<long long>() >= kMin && value.get<long long>() <= kMax
                                                      : false;
      // The spelling picks the stored type: 3 is kept as int, 3.0 as float. 3000000000 is an
      // integer beyond int and is refused rather than rounded to a float; 1e39 is finite as a
      // double but not as a float, and is refused too.
      if (whole)
        out.cloudChanges.push_back({key, value.get<int>()});
      else if (value.is_number_float() && std::isfinite(static_cast<float>(value.get<double>())))
        out.cloudChanges.push_back({key, static_cast<float>(value.get<double>())});
      else
        Fail("cloud value of \"" + key + "\" must be a whole number in the int range or a finite number");
    }
  }

  void Quit(const json& j, FrameEvents& out) const {
    OnlyKeys(j, {"frame", "t", "quit"}, {});
    // False is an error, not a request to keep running.
    if (j["quit"] != json(true)) Fail("\"quit\" must be true");
    out.quit = true;
  }
};

}  // namespace

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::Parse(std::string_view text, std::string label) {
  auto source = std::unique_ptr<ScriptedInputSource>(new ScriptedInputSource());
  std::istringstream in{std::string(text)};
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank lines count as well, so the number in an error matches the line shown in a text
    // editor.
    ++number;
    if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
    const LineParser p{label, number};
    // The false argument turns off nlohmann's exceptions; a syntax error comes back as a discarded
    // value and can be reported with its line number.
    json j = json::parse(raw, nullptr, false);
    if (j.is_discarded()) p.Fail("not valid JSON");
    if (!j.is_object()) p.Fail("a line must be a JSON object");
    Line line;
    const bool hasFrame = j.contains("frame"), hasTime = j.contains("t");
    // Equal flags mean both fields or neither, and both cases are refused.
    if (hasFrame == hasTime) p.Fail("a line needs exactly one of \"frame\" and \"t\"");
    if (hasFrame) {
      const json& f = j["frame"];
      if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > 100'000'000)
        p.Fail("\"frame\" must be a whole number from 1");
      line.frame = f.get<int>();
    } else {
      const json& t = j["t"];
      if (!t.is_number() || !(t.get<double>() >= 0.0)) p.Fail("\"t\" must be a time in seconds, 0 or more");
      line.time = t.get<double>();
    }
    int kinds = 0;
    for (const char* kind : {"key", "touch", "mouse", "ui", "app", "quit", "gui", "cloud"}) kinds += j.contains(kind) ? 1 : 0;
    // Exactly one kind also lets the last branch below assume "quit" without testing for it.
    if (kinds != 1) p.Fail("a line needs exactly one of key, touch, mouse, ui, app, quit, gui, cloud");
    if (j.contains("key")) p.Key(j, line.events);
    else if (j.contains("touch")) p.TouchLine(j, line.events);
    else if (j.contains("mouse")) p.Mouse(j, line.events);
    else if (j.contains("ui")) p.Ui(j, line.events);
    else if (j.contains("app")) p.App(j, line.events);
    else if (j.contains("gui")) p.Gui(j, line.events);
    else if (j.contains("cloud")) p.Cloud(j, line.events);
    else p.Quit(j, line.events);
    source->lines_.push_back(std::move(line));
  }
  source->BuildSchedule();
  return source;
}

// Sorts indices into lines_ instead of the lines themselves, so an index still tells the script
// order. Rebuilding resets the cursors but leaves each line's done flag and delivered_ as they
// are.
void ScriptedInputSource::BuildSchedule() {
  byFrame_.clear();
  byTime_.clear();
  // Parse gives every line either a frame or a time, so the comparators below can dereference the
  // one they sort by.
  for (std::size_t i = 0; i < lines_.size(); ++i) (lines_[i].frame ? byFrame_ : byTime_).push_back(i);
  std::stable_sort(byFrame_.begin(), byFrame_.end(), [&](std::size_t a, std::size_t b) { return *lines_[a].frame < *lines_[b].frame; });
  std::stable_sort(byTime_.begin(), byTime_.end(), [&](std::size_t a, std::size_t b) { return *lines_[a].time < *lines_[b].time; });
  frameCursor_ = timeCursor_ = 0;
}

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputScriptError(file.string(), 0, "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string());
}

void ScriptedInputSource::Poll(double frameTime, FrameEvents& out) { PollAt(Time::frameCount(), frameTime, out); }

// Delivers everything due up to now, not just what matches exactly: with lines at frames 3 and 5
// and polls at frames 2 and 6, the second poll delivers both.
void ScriptedInputSource::PollAt(int frame, double time, FrameEvents& out) {
  due_.clear();
  for (; frameCursor_ < byFrame_.size() && *lines_[byFrame_[frameCursor_]].frame <= frame; ++frameCursor_)
    due_.push_back(byFrame_[frameCursor_]);
  // The small slack absorbs rounding in summed frame times: a line at 0.5 is already due at
  // 0.4999995.
  for (; timeCursor_ < byTime_.size() && *lines_[byTime_[timeCursor_]].time <= time + 1e-6; ++timeCursor_)
    due_.push_back(byTime_[timeCursor_]);
  // Lines due together arrive in script order.
  std::sort(due_.begin(), due_.end());
  for (std::size_t i : due_) {
    Line& line = lines_[i];
    // The cursors pass an index once per schedule; this flag also holds after BuildSchedule has
    // set them back to zero.
    if (line.done) continue;
    out.Append(line.events);
    line.done = true;
    // Counts script lines, not events: a mouse click adds two mouse events but counts once.
    ++delivered_;
  }
}

}  // namespace engine
