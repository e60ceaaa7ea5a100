#pragma once
#include <functional>
#include <memory>
#include <string>

// Watches the level's flocks, ambient creatures and props during `stuntbike play` and reports each
// change once: flights and returns, spawns, trips, flights from danger, knock-downs, revivals, and
// props reacting to the rider.
class WorldWatch {
public:
  using Reporter = std::function<void(const std::string&)>;
  explicit WorldWatch(Reporter report);
  ~WorldWatch();
  WorldWatch(const WorldWatch&) = delete;
  WorldWatch& operator=(const WorldWatch&) = delete;

  void Attach();  // after the level's first frame: finds what to watch
  void Poll();    // after every frame

private:
  struct State;
  std::unique_ptr<State> state_;
};
