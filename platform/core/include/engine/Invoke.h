#pragma once
// For the spine: Add is once-only; AddRepeating returns false (adds nothing) for rate <= 0 or NaN so the
// caller logs. `due` is absolute scaled time (now + t).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Coroutine.h"

namespace engine {

// Invoke / InvokeRepeating for one engine, run in P7 with scaled time.
class InvokeScheduler {
public:
  struct Hooks {
    std::function<void(const std::exception&, OwnerKey, const std::string& name)> onError;  // default: log
    std::function<bool(OwnerKey)> canRun;  // false: not called this frame (marked for destruction)
  };

  explicit InvokeScheduler(Hooks hooks = {});

  void Add(OwnerKey owner, std::string name, std::function<void()> fn, double due);
  bool AddRepeating(OwnerKey owner, std::string name, std::function<void()> fn, double due, double rate);

  void Cancel(OwnerKey owner);
  void Cancel(OwnerKey owner, std::string_view name);
  void Clear();
  bool IsInvoking(OwnerKey owner) const;
  bool IsInvoking(OwnerKey owner, std::string_view name) const;

  // P7: calls, in registration order, every invoke added before this call began whose due time is
  // reached (time >= due - 1e-6), once each; a repeating one then becomes due at due + rate.
  void RunDue(double time);

private:
  struct Entry {
    OwnerKey owner;
    std::string name;
    std::function<void()> fn;
    double due = 0.0;
    double rate = 0.0;  // 0: once
    bool cancelled = false;
  };
  void Push(OwnerKey owner, std::string name, std::function<void()> fn, double due, double rate);
  void Call(Entry& e);

  Hooks hooks_;
  std::vector<std::unique_ptr<Entry>> entries_;  // stable addresses: a call may add invokes
  bool running_ = false;
};

}  // namespace engine
