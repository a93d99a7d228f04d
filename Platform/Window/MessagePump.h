#pragma once
// The thread's window-message pump. Until a window layer is present there are no
// messages, and pumping does nothing.

namespace platform {

// Takes at most one pending message of any window of this thread and dispatches it to
// its window. Returns true when a message was dispatched.
bool PumpOneMessage();

}  // namespace platform
