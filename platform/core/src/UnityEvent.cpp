/*
 * Holds the replaceable hooks and the id counter for event listeners: IsAlive and
 * ReportListenerException forward to whichever functions were set last.
 */
#include "engine/UnityEvent.h"

#include <string>

#include "engine/Log.h"

namespace engine::detail {

namespace {

bool AlwaysAlive(const void*) { return true; }

void LogListenerError(const std::exception* error, std::string_view where) {
  if (error != nullptr) {
    Debug::LogException(*error, where);
  } else {
    Debug::LogError(std::string("unknown exception in ") + std::string(where));
  }
}

AliveFn aliveHook = AlwaysAlive;
ListenerErrorFn errorHook = LogListenerError;
ListenerId lastListenerId = 0;

}  // namespace

// Null restores the default, so the hook can be called without a check.
void SetAliveHook(AliveFn fn) { aliveHook = fn != nullptr ? fn : AlwaysAlive; }

bool IsAlive(const void* object) { return object != nullptr && aliveHook(object); }

void SetListenerErrorHook(ListenerErrorFn fn) { errorHook = fn != nullptr ? fn : LogListenerError; }

void ReportListenerException(const std::exception* error, std::string_view where) { errorHook(error, where); }

// Increments first, so ids start at 1.
ListenerId NextListenerId() { return ++lastListenerId; }

}  // namespace engine::detail
