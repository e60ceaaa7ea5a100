#pragma once
#include <vector>

namespace engine::services {

class Haptics {
public:
  static constexpr int kLight = 0, kMedium = 1, kHeavy = 2;
  static void Impact(int style);  // another style is ignored with a warning

  struct Pulse {
    int frame = 0;
    int style = 0;
  };
  static const std::vector<Pulse>& record();
};

}  // namespace engine::services
