#pragma once
#include <functional>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Hands the render messages of the camera on its object to two callbacks filled at run time.
class EventRelay : public engine::MonoBehaviour {
public:
  std::function<void()> FirstCallback;   // after the camera rendered
  std::function<void()> SecondCallback;  // before it renders

  void RaiseFirst() {
    if (FirstCallback) FirstCallback();
  }
  void RaiseSecond() {
    if (SecondCallback) SecondCallback();
  }
  void OnPostRender() override { RaiseFirst(); }
  void OnPreRender() override { RaiseSecond(); }

  static void Reflect(engine::TypeBuilder<EventRelay>& type) {
    type.Method("RaiseFirst", &EventRelay::RaiseFirst).Method("RaiseSecond", &EventRelay::RaiseSecond);
  }
};
