#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of layers as a bit mask; layer names come from the project settings.
struct LayerMask {
  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int mask) : value(mask) {}
  constexpr operator int() const { return value; }

  static int NameToLayer(std::string_view layerName);  // -1 for an unknown name
  static std::string LayerToName(int layer);           // empty for an unnamed or out-of-range layer
  // Unknown names are ignored, as the engine does.
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  template <class... Names>
  static int GetMask(const Names&... layerNames) {
    return GetMask({std::string_view(layerNames)...});
  }
};

}  // namespace engine
