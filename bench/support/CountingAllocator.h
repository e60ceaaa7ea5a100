#pragma once

// Heap allocations made by the process so far. A benchmark that calls this links the counting
// operator new, so steady-state allocation counts can be asserted per frame.
long long HeapAllocations();
