#pragma once
// The program's message queue. Messages posted by the program come first,
// then device input in the order it happened, then a paint request for a
// window that has something to paint. Everything here runs on the
// user-interface thread.
#include <cstdint>

#include "host/message.h"

namespace host {

// Queues a message for the window, stamped with the time and the cursor position.
void PostMessage(Window* window, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
// Queues device input; a mouse move replaces a mouse move queued just before it for the same window.
void PostInputMessage(const Message& message);

// Takes the next message without waiting (after a turn of the display): false when there is none.
bool TakeMessage(Message& message);
// Takes the next message, waiting for one.
void WaitMessage(Message& message);
// Waits up to `timeout_ms` for device input, returning early when some arrives.
void WaitForInput(int timeout_ms);

// Posts the character of a key down as a character message (kWmChar, or
// kWmSysChar for a system key). Returns whether it posted one.
bool TranslateMessage(const Message& message);
// Hands the message to its window's procedure; 0 when the window is gone.
intptr_t DispatchMessage(const Message& message);

// Removes every queued message numbered from `first` to `last`.
void RemoveMessages(uint32_t first, uint32_t last);
// Removes every queued message of the window.
void RemoveWindowMessages(const Window* window);
bool HasQueuedMessages();
// After a turn of the display (which turns a close of the window or a
// termination signal into a close request): whether a close request of a
// top-level window is queued. The request stays queued.
bool IsCloseRequestQueued();
void ClearMessageQueue();

}  // namespace host
