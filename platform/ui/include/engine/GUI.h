#pragma once
// The immediate-mode GUI stand-in: OnGUI runs in P13 while it is enabled; each pass records its controls,
// and a button clicked by caption returns true at its next call, once.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Rect.h"

namespace engine {

class GUI {
public:
  // Rectangles from the top-left of the screen, in pixels.
  static bool Button(const Rect& position, std::string_view text);
  static void Label(const Rect& position, std::string_view text);

  // Runner and tests.
  static void SetEnabled(bool enabled);
  static bool enabled();
  // The next pass's Button with this caption returns true; a caption no button of that pass shows is dropped
  // with a warning.
  static void Click(std::string caption);

  struct Call {
    std::string control;  // "Button" or "Label"
    std::string text;
    Rect position;
    std::string owner;  // path of the object whose OnGUI made the call
    bool clicked = false;
  };
  static const std::vector<Call>& calls();  // the controls of the last pass, in call order

  // P13: OnGUI of every enabled component of an active object that has one, in creation order (the ui
  // module's hook; exposed for tests).
  static void RunPass();
  static void Reset();
};

}  // namespace engine
