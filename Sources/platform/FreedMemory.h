#pragma once

namespace platform {

// Hands the heap's free pages back to the system. The allocator keeps what a torn-down
// view freed for the next allocation, so without this a closed panel still counts in
// the process's resident memory. Takes a few milliseconds; call it after a teardown,
// not in a loop.
void releaseFreedMemory();

// Asks for releaseFreedMemory() on a later turn of the main thread's event loop, once
// for any number of asks in the same turn: after whatever is being destroyed now is gone.
void releaseFreedMemoryLater();

} // namespace platform
