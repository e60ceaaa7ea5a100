/*
 * Turns one frame's raw events into the key, mouse and touch state that the Input queries read
 * until the next latch. LatchFrame gathers events from the source and the injector and passes them
 * to BeginFrame, which clears last frame's edges, ages the touches and then applies the new
 * events. Mouse buttons are stored as keys, and the primary finger also drives the mouse, so one
 * physical action can show up in several queries. Everything sits in a single static State, which
 * Install ties to an engine and Reset replaces.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/ProjectSettings.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct KeyState {
  // held lasts across frames, while down and up last for one latch. A press and release within one
  // frame leaves both edges set and held false, so a quick tap is not lost.
  bool held = false, down = false, up = false;
};

struct TouchState {
  Touch touch;
  // Tells a finger that had an event in this latch from one carried over, which decides whether
  // Began may be replaced.
  bool seenThisFrame = false;
};

struct State {
  std::array<KeyState, kKeyCodeSlots> keys{};
  Vector3 mouse;
  std::vector<TouchState> touches;  // in the order the fingers began
  bool multiTouch = true;
  std::optional<int> primaryFinger;  // the finger reported while multi-touch is off
  // The filtered copy that touchCount and GetTouch read, in the order of touches.
  std::vector<Touch> reported;
  FrameEvents injected;
  std::unique_ptr<InputSource> source;
  Input::UiClickResolver resolver;
  Input::GuiClickHandler guiClicks;
  Input::CloudChangeHandler cloudChanges;
  std::set<std::string, std::less<>> reportedBadKeyNames;
  // Non-null while the hooks are installed; the two hook ids mean something only then.
  Engine* engine = nullptr;
  Engine::HookId hook = 0, mouseHook = 0;
};

State& S() {
  static State state;
  return state;
}


// Returns null for codes outside the table, so the queries answer false instead of reading past
// the array.
const KeyState* Slot(KeyCode key) {
  const int code = static_cast<int>(key);
  return code > 0 && code < kKeyCodeSlots ? &S().keys[static_cast<std::size_t>(code)] : nullptr;
}

void ApplyKey(KeyCode key, bool down) {
  const int code = static_cast<int>(key);
  if (code <= 0 || code >= kKeyCodeSlots) return;
  KeyState& k = S().keys[static_cast<std::size_t>(code)];
  // Edges come from changes only: a repeated down on a held key, or an up on a released one, sets
  // nothing.
  if (down && !k.held) k.down = true;
  if (!down && k.held) k.up = true;
  k.held = down;
}

// Relies on the mouse key codes being consecutive, so button 2 is Mouse0 + 2. Callers check the 0
// to 6 range first.
KeyCode MouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

void ApplyMouse(const FrameEvents::Mouse& m) {
  S().mouse = Vector3(m.position.x, m.position.y, 0.0f);
  // A button of -1, or one out of range, still moves the pointer but changes no key.
  if (m.button >= 0 && m.button <= 6) ApplyKey(MouseKey(m.button), m.down);
}

bool FingerDown(const TouchState& t) { return t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled; }

void ApplyTouch(const FrameEvents::TouchEvent& e) {
  State& s = S();
  auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const TouchState& t) { return t.touch.fingerId == e.fingerId; });
  if (e.phase == TouchPhase::Began || it == s.touches.end()) {
    // A new Began for a listed finger discards its old record, so the finger moves to the end of
    // the order.
    if (it != s.touches.end()) s.touches.erase(it);
    // A finger becomes primary only when no other is down, tested before it joins the list itself.
    // If 1 and 2 are down, 1 lifts and 3 begins, then 3 is not primary because 2 is still down.
    if (std::none_of(s.touches.begin(), s.touches.end(), FingerDown)) s.primaryFinger = e.fingerId;
    TouchState t;
    t.touch = Touch{e.fingerId, e.position, Vector2(), TouchPhase::Began, 1};
    t.seenThisFrame = true;
    s.touches.push_back(t);
    it = s.touches.end() - 1;
  } else {
    Touch& t = it->touch;
    // Adds to the delta, so several moves in one latch sum up: x going 10, 14, 20 gives 4 + 6 =
    // 10. It must run before position is overwritten.
    t.deltaPosition = Vector2(t.deltaPosition.x + e.position.x - t.position.x, t.deltaPosition.y + e.position.y - t.position.y);
    t.position = e.position;
    // A finger that began this frame keeps Began until it moves in a later frame.
    if (!(t.phase == TouchPhase::Began && it->seenThisFrame && e.phase != TouchPhase::Ended && e.phase != TouchPhase::Canceled))
      t.phase = e.phase;
    it->seenThisFrame = true;
  }
  // The first finger stands in for the mouse (button 0).
  if (s.primaryFinger == e.fingerId) {
    const bool press = e.phase == TouchPhase::Began;
    const bool release = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
    // Only a press or release names button 0; other phases pass -1 and just move the pointer.
    ApplyMouse({e.position, press || release ? 0 : -1, press});
  }
}

void AgeTouches() {
  State& s = S();
  // A finished touch stays visible for the one frame it ended in and is dropped here at the next
  // latch.
  std::erase_if(s.touches, [](const TouchState& t) { return !FingerDown(t); });
  for (TouchState& t : s.touches) {
    // Survivors count as stationary with no delta until an event of the new frame says otherwise.
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vector2();
    t.seenThisFrame = false;
  }
}

void RebuildReported() {
  State& s = S();
  s.reported.clear();
  for (const TouchState& t : s.touches)
    if (s.multiTouch || t.touch.fingerId == s.primaryFinger) s.reported.push_back(t.touch);
}

void DeliverToModules(const FrameEvents& events) {
  State& s = S();
  for (const std::string& caption : events.guiClicks) {
    if (s.guiClicks) s.guiClicks(caption);
    else Debug::LogError("Input: GUI click on \"" + caption + "\" ignored: no immediate-mode GUI takes it");
  }
  // Without this, every frame lacking a cloud store would log an error, even with no changes to
  // deliver.
  if (events.cloudChanges.empty()) return;
  if (s.cloudChanges) s.cloudChanges(events.cloudChanges);
  else Debug::LogError("Input: cloud change ignored: no cloud store takes it");
}

void ApplyUiClick(const std::string& path) {
  State& s = S();
  if (!s.resolver) {
    Debug::LogError("Input: ui click on " + path + " ignored: no UI module resolves objects");
    return;
  }
  const std::optional<Vector2> centre = s.resolver(path);
  if (!centre) {
    Debug::LogError("Input: ui click on " + path + ": no such object with a rect");
    return;
  }
  // Press and release land in the same latch, so both edges are visible this frame and the button
  // ends up released.
  ApplyMouse({*centre, 0, true});
  ApplyMouse({*centre, 0, false});
}

void ApplyMouseClick(const std::string& path) {
  const std::optional<Vector2> point = Input::ScreenPointOfObject(path);
  if (!point) {
    Debug::LogError("Input: mouse click on " + path + ": no such object in front of the main camera");
    return;
  }
  ApplyMouse({*point, 0, true});
  ApplyMouse({*point, 0, false});
}

void QueueApplicationEvents(const FrameEvents& events) {
  Engine* e = Engine::CurrentOrNull();
  // Events can be latched with no current engine; focus, pause and quit then have no receiver and
  // are dropped.
  if (!e) return;
  for (const FrameEvents::AppEvent& a : events.app) {
    if (a.kind == FrameEvents::App::Focus) e->QueueApplicationFocus(a.value);
    else e->QueueApplicationPause(a.value);
  }
  if (events.quit) e->QueueQuit();
}

// Every key of a virtual button, the way the settings name them; unknown names are reported once.
template <class Pred>
bool AnyButtonKey(std::string_view name, Pred pred) {
  // The loops do not stop at the first match: entries sharing a name are combined, and every key
  // name gets checked so that unknown ones are reported even while another key is pressed.
  bool found = false, result = false;
  for (const InputButton& button : ProjectSettings::Current().input.buttons) {
    if (button.name != name) continue;
    found = true;
    for (const std::string& keyName : button.keys) {
      if (const std::optional<KeyCode> key = KeyCodeFromName(keyName)) {
        // Once one key matches, the predicate is not called again.
        result = result || pred(*key);
      } else if (S().reportedBadKeyNames.insert(keyName).second) {
        Debug::LogError("Input: button " + button.name + " names an unknown key \"" + keyName + "\"");
      }
    }
  }
  if (!found) Debug::LogError("Input: button " + std::string(name) + " is not set up in the project settings");
  return result;
}

}  // namespace

InputSource::~InputSource() = default;

// Keeps arrival order within each kind, with the other frame's events last; quit stays set once
// either side has it.
void FrameEvents::Append(const FrameEvents& o) {
  keys.insert(keys.end(), o.keys.begin(), o.keys.end());
  mouse.insert(mouse.end(), o.mouse.begin(), o.mouse.end());
  touches.insert(touches.end(), o.touches.begin(), o.touches.end());
  uiClicks.insert(uiClicks.end(), o.uiClicks.begin(), o.uiClicks.end());
  mouseClicks.insert(mouseClicks.end(), o.mouseClicks.begin(), o.mouseClicks.end());
  app.insert(app.end(), o.app.begin(), o.app.end());
  quit = quit || o.quit;
  guiClicks.insert(guiClicks.end(), o.guiClicks.begin(), o.guiClicks.end());
  cloudChanges.insert(cloudChanges.end(), o.cloudChanges.begin(), o.cloudChanges.end());
}

bool Input::GetKey(KeyCode key) { const KeyState* k = Slot(key); return k && k->held; }
bool Input::GetKeyDown(KeyCode key) { const KeyState* k = Slot(key); return k && k->down; }
bool Input::GetKeyUp(KeyCode key) { const KeyState* k = Slot(key); return k && k->up; }

bool Input::GetButton(std::string_view name) { return AnyButtonKey(name, &Input::GetKey); }
bool Input::GetButtonDown(std::string_view name) { return AnyButtonKey(name, &Input::GetKeyDown); }
bool Input::GetButtonUp(std::string_view name) { return AnyButtonKey(name, &Input::GetKeyUp); }

bool Input::GetMouseButton(int button) { return button >= 0 && button <= 6 && GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return button >= 0 && button <= 6 && GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button <= 6 && GetKeyUp(MouseKey(button)); }
Vector3 Input::mousePosition() { return S().mouse; }

int Input::touchCount() { return static_cast<int>(S().reported.size()); }
Touch Input::GetTouch(int index) {
  // Checked against the reported list, so with multi-touch off only the primary finger can be
  // fetched.
  if (index < 0 || index >= touchCount())
    throw IndexOutOfRange("Input.GetTouch(" + std::to_string(index) + "): " + std::to_string(touchCount()) + " touch(es)");
  return S().reported[static_cast<std::size_t>(index)];
}
bool Input::multiTouchEnabled() { return S().multiTouch; }
void Input::set_multiTouchEnabled(bool enabled) {
  S().multiTouch = enabled;
  // Rebuilding at once makes the change visible in this frame rather than at the next latch.
  RebuildReported();
}

void Input::SetSource(std::unique_ptr<InputSource> source) {
  // The previous source is destroyed here, so a source must not replace itself from inside its own
  // Poll.
  S().source = std::move(source);
}
void Input::SetUiClickResolver(UiClickResolver resolver) { S().resolver = std::move(resolver); }
void Input::SetGuiClickHandler(GuiClickHandler handler) { S().guiClicks = std::move(handler); }
void Input::SetCloudChangeHandler(CloudChangeHandler handler) { S().cloudChanges = std::move(handler); }

void Input::LatchFrame() {
  State& s = S();
  FrameEvents events;
  if (s.source) s.source->Poll(Time::realtimeSinceStartupAsDouble(), events);
  // Injected events follow the source's, so within a kind the injected one has the last word.
  events.Append(s.injected);
  // Emptied before BeginFrame runs, so anything a handler injects during the latch waits for the
  // next frame instead of being wiped.
  s.injected = FrameEvents{};
  BeginFrame(events);
}

void Input::BeginFrame(const FrameEvents& events) {
  State& s = S();
  // Edges are cleared before new events apply; held is left alone because no event arrives for a
  // key that simply stays down.
  for (KeyState& k : s.keys) k.down = k.up = false;
  AgeTouches();
  // Events are applied kind by kind, so the order between, say, a key and a mouse event is not
  // kept.
  for (const FrameEvents::Key& k : events.keys) ApplyKey(k.key, k.down);
  for (const FrameEvents::Mouse& m : events.mouse) ApplyMouse(m);
  for (const FrameEvents::TouchEvent& t : events.touches) ApplyTouch(t);
  for (const std::string& path : events.uiClicks) ApplyUiClick(path);
  // Handlers called here already see the new key and mouse state, but GetTouch still returns the
  // previous list until RebuildReported below.
  DeliverToModules(events);
  for (const std::string& path : events.mouseClicks) ApplyMouseClick(path);
  if (std::none_of(s.touches.begin(), s.touches.end(), FingerDown) &&
      std::none_of(s.touches.begin(), s.touches.end(), [&](const TouchState& t) { return t.touch.fingerId == s.primaryFinger; }))
    s.primaryFinger.reset();
  RebuildReported();
  QueueApplicationEvents(events);
}

void Input::Reset() {
  State& s = S();
  if (s.engine) {
    // The hooks must go before the state is replaced, since their ids are stored in it.
    s.engine->RemovePhaseHook(s.hook);
    s.engine->RemovePhaseHook(s.mouseHook);
  }
  // Also drops the source, handlers and pending injected events, and clears engine so that Install
  // can run again.
  s = State{};
  ResetMouseTargets();
}

namespace {
FrameEvents& Injected() {
  return S().injected;
}
}  // namespace

// Injected events only queue up: queries do not see them until LatchFrame runs, and a direct
// BeginFrame leaves them waiting.
void InputInjector::KeyDown(KeyCode key) { Injected().keys.push_back({key, true}); }
void InputInjector::KeyUp(KeyCode key) { Injected().keys.push_back({key, false}); }
void InputInjector::MouseMove(float x, float y) { Injected().mouse.push_back({Vector2(x, y), -1, false}); }
void InputInjector::MouseDown(int button, float x, float y) { Injected().mouse.push_back({Vector2(x, y), button, true}); }
void InputInjector::MouseUp(int button, float x, float y) { Injected().mouse.push_back({Vector2(x, y), button, false}); }
void InputInjector::TouchEvent(int fingerId, TouchPhase phase, float x, float y) {
  Injected().touches.push_back({fingerId, phase, Vector2(x, y)});
}
void InputInjector::UiClick(std::string objectPath) { Injected().uiClicks.push_back(std::move(objectPath)); }
void InputInjector::MouseClickOn(std::string objectPath) { Injected().mouseClicks.push_back(std::move(objectPath)); }
void InputInjector::AppFocus(bool focused) { Injected().app.push_back({FrameEvents::App::Focus, focused}); }
void InputInjector::AppPause(bool paused) { Injected().app.push_back({FrameEvents::App::Pause, paused}); }
void InputInjector::Events(const FrameEvents& events) { Injected().Append(events); }

void input::Install(Engine& engine) {
  State& s = S();
  // A second latch hook on the same engine would run in the same frame and clear the down and up
  // edges the first had just set.
  if (s.engine == &engine) return;
  s.engine = &engine;
  s.hook = engine.AddPhaseHook(Phase::InputLatch, &Input::LatchFrame);
  s.mouseHook = engine.AddPhaseHook(Phase::InputDispatch, &Input::DispatchMouseMessages);
  engine.AddStaticReset(&Input::Reset);
}

}  // namespace engine
