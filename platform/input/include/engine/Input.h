#pragma once
// Keyboard, mouse, touches and virtual buttons, latched once per frame in P0c from the events of the
// frame (the input source's and the injector's). The mouse messages on colliders go out in P4.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Vector.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position, deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// One frame's raw events, in arrival order per kind. Positions are screen pixels, origin bottom-left.
struct FrameEvents {
  struct Key {
    KeyCode key;
    bool down;
  };
  struct Mouse {
    Vector2 position;
    int button = -1;  // -1: a move only
    bool down = false;
  };
  struct TouchEvent {
    int fingerId;
    TouchPhase phase;
    Vector2 position;
  };
  enum class App { Focus, Pause };
  struct AppEvent {
    App kind;
    bool value;
  };
  std::vector<Key> keys;
  std::vector<Mouse> mouse;
  std::vector<TouchEvent> touches;
  std::vector<std::string> uiClicks;  // object paths: a press and release at the centre of its rect
  std::vector<std::string> mouseClicks;  // object paths: a button-0 click where the main camera shows it
  std::vector<AppEvent> app;          // queued on the engine: delivered in the next frame's P0b
  bool quit = false;
  struct CloudValue {
    std::string key;
    std::variant<int, float> value;
  };
  std::vector<std::string> guiClicks;    // captions of immediate-mode GUI buttons
  std::vector<CloudValue> cloudChanges;  // written to the cloud store by another device

  void Append(const FrameEvents& other);
};

class InputSource {
public:
  virtual void Poll(double frameTime, FrameEvents& out) = 0;
  virtual ~InputSource();
};

class Input {
public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetButton(std::string_view name);  // virtual buttons of the project settings
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static int touchCount();
  static Touch GetTouch(int index);  // IndexOutOfRange outside 0..touchCount()-1
  static bool multiTouchEnabled();
  static void set_multiTouchEnabled(bool enabled);

  // The frame's source (scripted file, later a window); null detaches it.
  static void SetSource(std::unique_ptr<InputSource> source);
  // The UI module resolves a clicked object path to the screen centre of its rect.
  using UiClickResolver = std::function<std::optional<Vector2>(std::string_view objectPath)>;
  static void SetUiClickResolver(UiClickResolver resolver);
  // The modules above input take the scripted events that are theirs at each latch.
  using GuiClickHandler = std::function<void(const std::string& caption)>;
  static void SetGuiClickHandler(GuiClickHandler handler);
  using CloudChangeHandler = std::function<void(const std::vector<FrameEvents::CloudValue>& values)>;
  static void SetCloudChangeHandler(CloudChangeHandler handler);

  // P0c: polls the source, adds the injected events and latches the state (the module's hook); exposed
  // for a loop that wires it itself.
  static void LatchFrame();
  static void BeginFrame(const FrameEvents& events);  // latches exactly these events
  // P4: OnMouseEnter/Over/Exit/Down/Drag/Up/UpAsButton to the collider under the mouse, seen through
  // Camera::main(). Installed with the latch; exposed for a loop that wires it itself.
  static void DispatchMouseMessages();
  // Where the main camera shows the object (its collider's centre when it has one); none when the
  // object, the camera or a point in front of it is missing.
  static std::optional<Vector2> ScreenPointOfObject(std::string_view objectPath);
  static void Reset();                                // all state, source and resolver

private:
  static void ResetMouseTargets();
};

namespace input {
// Adds the latch as a P0c hook of the engine and the reset of the input state at its end or reset.
void Install(Engine& engine);
}  // namespace input

// Tests and tools: events for the next latch.
class InputInjector {
public:
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  static void MouseMove(float x, float y);
  static void MouseDown(int button, float x, float y);
  static void MouseUp(int button, float x, float y);
  static void TouchEvent(int fingerId, TouchPhase phase, float x, float y);
  static void UiClick(std::string objectPath);
  static void MouseClickOn(std::string objectPath);  // a button-0 click at the object's screen point
  static void AppFocus(bool focused);
  static void AppPause(bool paused);
  static void Events(const FrameEvents& events);
};

}  // namespace engine
