#pragma once
#include <cstdint>

namespace engine {

// Clocks are kept in double and returned as float. Inside the fixed step deltaTime() is the fixed step
// and time() is fixedTime().
class Time {
public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();
  static float unscaledTime();
  static float fixedTime();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static float timeScale();
  static float maximumDeltaTime();
  static float smoothDeltaTime() { return deltaTime(); }
  static void set_timeScale(float value);  // negative or NaN refused with an error; above 100 clamped
  static void set_fixedDeltaTime(float value);  // applies from the next fixed step; must be > 0
  static void set_maximumDeltaTime(float value);
  static int frameCount();
  static bool inFixedTimeStep();

  // The double clocks (schedulers, tests).
  static double timeAsDouble();  // in the caller's context, like time()
  static double unscaledTimeAsDouble();
  static double realtimeSinceStartupAsDouble();
};

}  // namespace engine
