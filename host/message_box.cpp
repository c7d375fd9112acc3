#include "host/message_box.h"

#include <cstdio>
#include <mutex>

#include "host/display.h"
#include "host/text_encoding.h"

namespace host {
namespace {

std::mutex hook_mutex;
MessageBoxHook installed_hook;

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags) {
  switch (flags & kMbButtonMask) {
    case kMbOkCancel: return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case kMbAbortRetryIgnore: return {{kIdAbort, "Abort"}, {kIdRetry, "Retry"}, {kIdIgnore, "Ignore"}};
    case kMbYesNoCancel: return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
    case kMbYesNo: return {{kIdYes, "Yes"}, {kIdNo, "No"}};
    case kMbRetryCancel: return {{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}};
    default: return {{kIdOk, "OK"}};
  }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(hook_mutex);
  MessageBoxHook previous = std::move(installed_hook);
  installed_hook = std::move(hook);
  return previous;
}

int ShowMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = installed_hook;
  }
  if (hook) return hook(MessageBoxRequest{std::string(text), std::string(caption), flags});

  std::string utf8_text = MacRomanToUtf8(text);
  std::string utf8_caption = MacRomanToUtf8(caption);
  if (int pressed = Display().ShowMessageBox(utf8_text, utf8_caption, flags)) return pressed;
  // The texts are data, never a format.
  std::fputs(utf8_caption.c_str(), stderr);
  std::fputs(": ", stderr);
  std::fputs(utf8_text.c_str(), stderr);
  std::fputc('\n', stderr);
  return MessageBoxButtons(flags).front().id;
}

}  // namespace host
