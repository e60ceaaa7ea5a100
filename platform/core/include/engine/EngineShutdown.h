#pragma once

namespace engine {

// True while the current engine runs its static resets on the way out, so that a reset that would
// also prepare the next session (reloading shared assets) can skip that work.
bool EngineShuttingDown();

}  // namespace engine
