#pragma once
// The record of one window message: which window, which message, its two
// parameters, when it was posted and where the cursor was. A key-down message
// also carries the character its key typed, which translation turns into a
// character message.
#include <cstdint>

#include "host/geometry.h"

namespace host {

class Window;

struct Message {
  Window* window = nullptr;
  uint32_t message = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  uint32_t time = 0;
  IntPoint point;
  // Key downs: the typed character (Mac Roman or a control code), 0 for none.
  uint32_t character = 0;
};

// lParam packing of mouse messages: x in the low word, y in the high word.
constexpr intptr_t PackPoint(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
constexpr int LowWordSigned(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
constexpr int HighWordSigned(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

}  // namespace host
