/*
 * Holds two queues, one for messages the program posts and one for device input, and hands their
 * messages out one at a time. TakeMessage gives the display a turn, then tries the posted queue,
 * the input queue and last a window that needs painting. TranslateMessage puts a key's character
 * into the posted queue, so it is taken before input that was already waiting.
 */
#include "host/message_queue.h"

#include <algorithm>
#include <deque>

#include "host/clock.h"
#include "host/display.h"
#include "host/input_events.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace host {
namespace {

struct Queues {
  std::deque<Message> posted;
  std::deque<Message> input;
};

Queues& TheQueues() {
  static Queues queues;
  return queues;
}

bool TakeFrom(std::deque<Message>& queue, Message& message) {
  if (queue.empty()) return false;
  message = queue.front();
  queue.pop_front();
  return true;
}

void RemoveIf(const auto& predicate) {
  Queues& q = TheQueues();
  std::erase_if(q.posted, predicate);
  std::erase_if(q.input, predicate);
}

}  // namespace

void PostMessage(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Message posted;
  posted.window = window;
  posted.message = message;
  posted.wparam = wparam;
  posted.lparam = lparam;
  posted.time = NowMilliseconds();
  posted.point = CursorPosition();
  TheQueues().posted.push_back(posted);
}

void PostInputMessage(const Message& message) {
  auto& input = TheQueues().input;
  const bool is_move = message.message == kWmMouseMove || message.message == kWmNcMouseMove;
  // Only the newest entry is compared, so a click queued between two moves keeps its place among
  // them. A change in wparam also prevents the merge.
  if (is_move && !input.empty() && input.back().message == message.message && input.back().window == message.window &&
      input.back().wparam == message.wparam) {
    input.back() = message;
    return;
  }
  input.push_back(message);
}

bool TakeMessage(Message& message) {
  CollectDestroyedWindows();
  PumpDisplay(0);
  Queues& q = TheQueues();
  if (TakeFrom(q.posted, message)) return true;
  if (TakeFrom(q.input, message)) {
    // Noted as the message leaves the queue, not when it enters, so the key state ignores input
    // still waiting behind this message.
    NoteKeyMessageTaken(message.message, message.wparam);
    return true;
  }
  // The paint request is made on the spot and sits in neither queue: HasQueuedMessages does not
  // count it and RemoveMessages cannot drop it.
  if (Window* window = FindWindowToPaint()) {
    message = Message{};
    message.window = window;
    message.message = kWmPaint;
    message.time = NowMilliseconds();
    message.point = CursorPosition();
    return true;
  }
  return false;
}

void WaitMessage(Message& message) {
  while (!TakeMessage(message)) PumpDisplay(DisplayBackend::kWaitForInput);
}

void WaitForInput(int timeout_ms) { PumpDisplay(timeout_ms); }

bool TranslateMessage(const Message& message) {
  if ((message.message != kWmKeyDown && message.message != kWmSysKeyDown) || message.character == 0) return false;
  // The copy keeps the key down's window, lparam, time and point; the character moves into wparam.
  Message character = message;
  character.message = message.message == kWmKeyDown ? kWmChar : kWmSysChar;
  character.wparam = message.character;
  character.character = 0;
  TheQueues().posted.push_back(character);
  return true;
}

intptr_t DispatchMessage(const Message& message) {
  return SendMessage(message.window, message.message, message.wparam, message.lparam);
}

void RemoveMessages(uint32_t first, uint32_t last) {
  RemoveIf([&](const Message& m) { return m.message >= first && m.message <= last; });
}

void RemoveWindowMessages(const Window* window) {
  // Compares the pointer without following it, so the window's own state does not matter here.
  RemoveIf([&](const Message& m) { return m.window == window; });
}

bool HasQueuedMessages() { return !TheQueues().posted.empty() || !TheQueues().input.empty(); }

bool IsCloseRequestQueued() {
  PumpDisplay(0);
  const std::vector<Window*> top_level = TopLevelWindows();
  // A close request posted to a window that is not top-level does not count.
  return std::any_of(TheQueues().posted.begin(), TheQueues().posted.end(), [&](const Message& m) {
    return m.message == kWmClose && std::find(top_level.begin(), top_level.end(), m.window) != top_level.end();
  });
}

void ClearMessageQueue() {
  TheQueues().posted.clear();
  TheQueues().input.clear();
}

}  // namespace host
