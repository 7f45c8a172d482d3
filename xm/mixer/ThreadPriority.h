// Asks the system to run the calling thread before ordinary work, as sound output wants.
#pragma once

namespace mivoxm {

// Answers whether the system agreed; where it refuses (no right to it, no such notion),
// nothing changes and the thread carries on at its priority.
bool RaiseThreadPriority();

} // namespace mivoxm
