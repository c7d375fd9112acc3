// The application window's procedure: activation and background state,
// system modal loops, fitting the window to the display mode, painting the
// background, forwarding the mouse to the active child window, and turning
// the keyboard into the engine's key events for the active child window.
#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/window_child.h"
#include "host/cursor.h"
#include "host/message_queue.h"
#include "host/screen.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace {

// The engine code of a key whose key-down message is its only event (it types no character), or 0.
uint32_t EngineCodeOfKey(uintptr_t virtual_key) {
  // A switch is enough for these keys because their engine codes follow no common offset from the
  // virtual key codes; the function keys below do.
  switch (virtual_key) {
    case host::kVkPause: return kKeyPause;
    case host::kVkPrior: return kKeyPageUp;
    case host::kVkNext: return kKeyPageDown;
    case host::kVkEnd: return kKeyEnd;
    case host::kVkHome: return kKeyHome;
    case host::kVkLeft: return kKeyLeft;
    case host::kVkUp: return kKeyUp;
    case host::kVkRight: return kKeyRight;
    case host::kVkDown: return kKeyDown;
    case host::kVkInsert: return kKeyInsert;
    case host::kVkDelete: return kKeyDelete;
    default: break;
  }
  // F1 to F12 are consecutive virtual keys, so the distance from F1 carries over: F5 is kVkF1 + 4
  // and becomes kKeyF1 + 4.
  if (virtual_key >= host::kVkF1 && virtual_key <= host::kVkF12) {
    return kKeyF1 + static_cast<uint32_t>(virtual_key - host::kVkF1);
  }
  // HandleKeyDown stops at 0, so a key that types a character is delivered once, by its kWmChar
  // message, and not a second time from its key-down.
  return 0;
}

// The engine code of a control character that has one.
uintptr_t TranslateControlCharacter(uintptr_t character) {
  // Only characters 8, 9, 13 and 27 change; the letter 'a' (97) comes back as 97.
  switch (character) {
    case 8: return kKeyBackspace;
    case 9: return kKeyTab;
    case 13: return kKeyEnter;
    case 27: return kKeyEscape;
    default: return character;
  }
}

// Modes 1 to 3. Exclusive mode is left out, so kWmWindowPosChanging does not pin its window.
bool IsScreenMode(int mode) {
  return mode == kDisplayCaptionedScreen || mode == kDisplayScreen || mode == kDisplayMinimizableScreen;
}

}  // namespace

// A message that comes while there is no application, or before window_ holds this window, gets
// the default treatment. Past this check HandleMessage can rely on window_ being the window
// addressed.
intptr_t ZQApplication::WindowProc(host::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ZQApplication* app = GetApplication();
  if (!app || app->window_ != window) return host::DefWindowProc(window, message, wparam, lparam);
  return app->HandleMessage(message, wparam, lparam);
}

intptr_t ZQApplication::Default(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return host::DefWindowProc(window_, message, wparam, lparam);
}

// The active child is looked up once, before the case runs its hooks. FitMaximizedChild,
// ForwardMouse and the key and activation handlers look it up again, so they see a change that a
// hook made.
intptr_t ZQApplication::HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ZQWindowChild* child = GetActiveChildWindow();
  switch (message) {
    // The exclusive screen neither moves nor resizes: its window follows no rectangle and runs no hook.
    case host::kWmMove: {
      if (display_mode_ == kDisplayExclusive) return Default(message, wparam, lparam);
      host::IntRect placed = host::GetWindowRect(window_);
      // Shifts the stored rectangle by the distance between its corner and the window's: stored at
      // (10, 20) with the window now at (50, 25), the shift is (40, 5). The size is left to
      // kWmSize.
      window_rect_.Offset(placed.left - window_rect_.Left(), placed.top - window_rect_.Top());
      intptr_t result = Default(message, wparam, lparam);
      Moved();
      return result;
    }
    case host::kWmSize: {
      if (display_mode_ == kDisplayExclusive) return Default(message, wparam, lparam);
      host::IntRect placed = host::GetWindowRect(window_);
      window_rect_.Set(placed.left, placed.top, placed.right, placed.bottom);
      intptr_t result = Default(message, wparam, lparam);
      // The hook runs first, so the child fitted next is the one that is active after the hook.
      SizeChanged();
      FitMaximizedChild();
      return result;
    }
    case host::kWmActivate:
    case host::kWmNcActivate:
      // A non-zero wparam means the window is becoming active. The focus then leads on to the
      // child, which kWmSetFocus activates.
      if (wparam != 0) host::SetFocus(window_);
      return Default(message, wparam, lparam);
    case host::kWmSetFocus:
      // Gaining the focus ends the modal state that kWmCancelMode began. Without an active child
      // both the modal state and cancel_mode_ stay as they are.
      if (child) {
        child->Activate();
        EndModal();
        cancel_mode_ = false;
      }
      return 0;
    case host::kWmKillFocus:
      if (child) child->NotifyDeactivated();
      return 0;
    case host::kWmPaint: {
      host::PaintInfo paint = host::BeginPaint(window_);
      const int index = background_.Index();
      if (index == ZQColor::kUseChannels) {
        // Channels have 16 bits and the host colour 8, so the high byte is kept: 0x8000 becomes
        // 0x80. The screen then supplies the nearest palette index to fill with.
        host::Rgb color{static_cast<uint8_t>(background_.Red() >> 8), static_cast<uint8_t>(background_.Green() >> 8),
                        static_cast<uint8_t>(background_.Blue() >> 8)};
        host::FillClientArea(window_, paint.region, host::TheScreen().NearestIndex(color));
      } else if (index >= 0 && index <= 255) {
        host::FillClientArea(window_, paint.region, static_cast<uint8_t>(index));
      }
      return 0;  // no colour (-2) and invalid colours paint nothing
    }
    case host::kWmClose:
      // A termination signal ends the game even when a script ignores the quit request.
      if (wparam == host::kCloseForced) {
        Quit();
      } else {
        QuitRequested();
      }
      return 0;
    // The answer is read after the request has run: 1 lets the session end if the loop was told to
    // stop, 0 refuses while it is still running.
    case host::kWmQueryEndSession: QuitRequested(); return running_ ? 0 : 1;
    // The background is painted by kWmPaint alone: the whole client area is marked and painted at
    // once, and 1 reports the erasing as done.
    case host::kWmEraseBackground:
      host::InvalidateRect(window_, nullptr, false);
      host::UpdateWindow(window_);
      return 1;
    case host::kWmActivateApp:
      if (wparam & 0xFFFF) {
        OnActivateApp();
      } else {
        OnDeactivateApp();
      }
      return 0;
    case host::kWmCancelMode:
      // The flag outlives this message. Until the focus returns to a child, OnActivateApp sees it
      // and begins the modal state again instead of activating the child.
      cancel_mode_ = true;
      BeginModal();
      return 0;
    case host::kWmWindowPosChanging:
      // Pins a window that covers the screen by adding the no-move and no-size flags to the
      // request that lparam points to. A minimised window, or one that HandleSystemCommand is
      // restoring, must pass, or it could not get its full size back.
      if (IsScreenMode(display_mode_) && !host::IsMinimized(window_) && !restore_in_progress_) {
        reinterpret_cast<host::WindowPos*>(lparam)->flags |= host::kSwpNoMove | host::kSwpNoSize;
      }
      return 0;
    case host::kWmNcMouseMove:
      // Non-client messages carry screen coordinates, so the point needs no mapping, unlike in
      // ForwardMouse.
      if (active_ && child) host::PostMessage(child->Window(), message, wparam, lparam);
      return 0;
    case host::kWmNcLButtonDown: {
      // Default runs the system's move or size loop and returns when that is over, so the two
      // calls bracket the whole drag. If a system command handled on the way has already ended the
      // modal state, the EndModal here does nothing.
      BeginModal();
      intptr_t result = Default(message, wparam, lparam);
      EndModal();
      return result;
    }
    case host::kWmNcLButtonUp: {
      intptr_t result = 0;
      // The release that ends a double click goes to Default, which saw the double click too;
      // another release is posted to the child. The flag is cleared either way, so it covers one
      // release.
      if (non_client_double_click_) {
        result = Default(message, wparam, lparam);
      } else if (active_ && child) {
        host::PostMessage(child->Window(), message, wparam, lparam);
      }
      non_client_double_click_ = false;
      return result;
    }
    case host::kWmNcLButtonDoubleClick: non_client_double_click_ = true; return Default(message, wparam, lparam);
    // Swallowed, so Default does not open the system menu for a right click on the caption.
    case host::kWmNcRButtonDown:
    case host::kWmNcRButtonUp:
    case host::kWmNcRButtonDoubleClick:
    case host::kWmNcMButtonDown:
    case host::kWmNcMButtonUp:
    case host::kWmNcMButtonDoubleClick: return 0;
    case host::kWmKeyDown: HandleKeyDown(wparam); return 0;
    case host::kWmKeyUp:
    case host::kWmSysKeyUp:
      // Alt+Tab began the modal state in kWmSysKeyDown; releasing Alt, which is kVkMenu, ends it.
      if (wparam == host::kVkMenu) EndModal();
      HandleKeyRelease(lparam);
      return Default(message, wparam, lparam);
    case host::kWmChar: DeliverKeyEvent(child, true); return 0;
    case host::kWmSysKeyDown:
      if (wparam == host::kVkTab) BeginModal();
      return Default(message, wparam, lparam);
    case host::kWmSysChar:
      // Alt with a character reaches the child as a key only in modes 2 and 4, and only when its
      // frame style is no higher than kFrameBordered. Default or the child's default procedure
      // still gets the message afterwards.
      if ((display_mode_ == kDisplayScreen || display_mode_ == kDisplayExclusive) &&
          (!child || child->FrameStyle() <= kFrameBordered)) {
        DeliverKeyEvent(child, true);
      }
      // Alt and '-' open the system menu of a child window, so the child's default procedure has
      // to get them.
      if (wparam == '-' && child) return host::DefWindowProc(child->Window(), message, wparam, lparam);
      return Default(message, wparam, lparam);
    case host::kWmSysCommand: return HandleSystemCommand(wparam, lparam);
    case host::kWmSetCursor:
      // The low word of lparam is the hit-test code. Only the client area shows the engine's
      // cursor, and returning 1 keeps the system from setting its own; borders and caption keep
      // the default shapes.
      if (host::IsMinimized(window_) || host::LowWordSigned(lparam) != host::kHtClient) {
        return Default(message, wparam, lparam);
      }
      ApplyActiveWindowCursor();
      return 1;
    case host::kWmCommand:
      // The low word of wparam is the command identifier. A command that the menu bar does not
      // take goes on to Default.
      if (menu_bar_ && menu_bar_->DispatchCommand(static_cast<uint32_t>(wparam & 0xFFFF))) return 0;
      return Default(message, wparam, lparam);
    case host::kWmInitMenu:
      if (menu_bar_) menu_bar_->InitMenus();
      return 0;
    default: break;
  }
  // Reached only by messages without a case above. A mouse message counts as handled even when
  // ForwardMouse drops it.
  if (host::IsClientMouseMessage(message)) {
    ForwardMouse(message, wparam, lparam);
    return 0;
  }
  return Default(message, wparam, lparam);
}

// Resizes a maximised child to the window's client area, letting it reach past the edges by its
// frame. With a frame left of -4 and a client area of 640 by 480 the child becomes 648 by 488. The
// flags make the call ignore the position and the z-order passed to it.
void ZQApplication::FitMaximizedChild() {
  ZQWindowChild* child = GetActiveChildWindow();
  if (!child || !host::IsMaximized(child->Window())) return;
  host::IntRect client = host::GetClientRect(window_);
  const int offset = child->GetFrameRect().Left();
  host::SetWindowPos(child->Window(), host::ZOrder::Top(), 0, 0, client.Width() - 2 * offset,
                     client.Height() - 2 * offset, host::kSwpNoMove | host::kSwpNoZOrder | host::kSwpNoActivate);
}

// The two words are read as signed because a point left of or above the window is negative: -1
// read as unsigned would be 65535. The point is converted to the child's coordinates before
// posting, and nothing is sent while the program is inactive.
void ZQApplication::ForwardMouse(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  ZQWindowChild* child = GetActiveChildWindow();
  if (!active_ || !child) return;
  host::IntPoint point =
      host::MapWindowPoint(window_, child->Window(), {host::LowWordSigned(lparam), host::HighWordSigned(lparam)});
  host::PostMessage(child->Window(), message, wparam, host::PackPoint(point.x, point.y));
}

intptr_t ZQApplication::HandleSystemCommand(uintptr_t wparam, intptr_t lparam) {
  // The system uses the low four bits of the command itself, so they are masked off: 0xF012
  // becomes 0xF010. kAboutCommand is 0x200 and passes the mask unchanged.
  const uint32_t command = wparam & 0xFFF0;
  // In modes 2 and 4 BuildSystemMenu empties the system menu, so the keyboard must not open it.
  if (command == host::kScKeyMenu && (display_mode_ == kDisplayScreen || display_mode_ == kDisplayExclusive)) return 0;
  // The three task-switching commands begin no modal state here, but the EndModal at the end still
  // ends one that is already in progress.
  if (command != host::kScTaskList && command != host::kScNextWindow && command != host::kScPrevWindow) BeginModal();
  if (command == kAboutCommand) {
    About();
    EndModal();
    return 0;
  }
  if (command == host::kScMinimize) {
    BuildSystemMenu(true);
    Minimized();
  } else if (command == host::kScMaximize) {
    BuildSystemMenu(false);
    Maximized();
  } else if (command == host::kScRestore) {
    // Holds while Default restores the window, so that kWmWindowPosChanging lets the new size
    // through. It is cleared right after, which pins the window again.
    restore_in_progress_ = true;
    BuildSystemMenu(false);
    Restored();
  }
  intptr_t result = Default(host::kWmSysCommand, wparam, lparam);
  restore_in_progress_ = false;
  EndModal();
  return result;
}

void ZQApplication::HandleKeyDown(uintptr_t wparam) {
  ZQWindowChild* child = GetActiveChildWindow();
  // Ctrl+F4 closes the active child, provided the window has a system menu. The key is used up
  // here and does not reach the child as a key event.
  if (wparam == host::kVkF4 && IsControlKeyDown()) {
    if (window_ && (window_->Style() & host::kWsSysMenu) && child) child->OnClose();
    EndModal();
    return;
  }
  const uint32_t code = EngineCodeOfKey(wparam);
  if (code == 0 || !child || !child->IsFlaggedActive()) return;
  host::Message event = GetCurrentEvent();
  // The key is rewritten as a character event, leaving lparam alone so that the scan code survives
  // for the release. The code is already an engine code, hence no translation in DeliverKeyEvent.
  event.message = host::kWmChar;
  event.wparam = code;
  SetCurrentEvent(event);
  DeliverKeyEvent(child, false);
}

void ZQApplication::DeliverKeyEvent(ZQWindowChild* child, bool translate) {
  host::Message event = GetCurrentEvent();
  if (translate) {
    // Done before the child is checked, so the current event holds the engine code even when no
    // child receives it.
    event.wparam = TranslateControlCharacter(event.wparam);
    SetCurrentEvent(event);
  }
  if (!child || !child->IsFlaggedActive()) return;
  const intptr_t scan_code = event.lparam & host::kKeyScanCodeMask;
  // Auto-repeat sends the same scan code again: the record of the first press stays and no second
  // one is added, while OnKeyDown still runs for each repeat. HandleKeyRelease deletes the record.
  if (!pressed_keys_.FindFirst([&](ZQKeyRecord* record) { return record->scan_code == scan_code; })) {
    pressed_keys_.Append(new ZQKeyRecord{event.wparam, scan_code});
  }
  child->OnKeyDown();
}

// A release names a virtual key, not the character typed, so the engine code is fetched from the
// press with the same scan code. A release without a recorded press is ignored. The record is gone
// before OnKeyUp runs, so code called from there finds the list already up to date.
void ZQApplication::HandleKeyRelease(intptr_t lparam) {
  const intptr_t scan_code = lparam & host::kKeyScanCodeMask;
  ZQKeyRecord* record = pressed_keys_.FindFirst([&](ZQKeyRecord* r) { return r->scan_code == scan_code; });
  if (!record) return;
  host::Message event = GetCurrentEvent();
  event.wparam = record->key;
  SetCurrentEvent(event);
  pressed_keys_.Remove(record);
  delete record;
  if (ZQWindowChild* child = GetActiveChildWindow()) child->OnKeyUp();
}

// The flag is set before the hook runs, so a begin from inside the hook returns at once. EndModal
// undoes the steps in reverse: cursor first, then the hook.
void ZQApplication::BeginModal() {
  if (in_modal_loop_) return;
  in_modal_loop_ = true;
  ModalBegin();
  CurrentCursorOrDefault()->OnWindowDeactivate();
}

void ZQApplication::EndModal() {
  if (!in_modal_loop_) return;
  in_modal_loop_ = false;
  CurrentCursorOrDefault()->OnWindowActivate();
  ModalEnd();
}

// The cursor, the flags and the hook change only when the program was inactive, which keeps the
// ShowCursor calls paired with those in OnDeactivateApp. The child and the focus are handled on
// every call.
void ZQApplication::OnActivateApp() {
  if (!active_) {
    // The system cursor showed while the program was in the background; a hidden cursor hides again.
    if (IsCurrentCursorHidden()) host::ShowCursor(false);
    background_flag_ = false;
    active_ = true;
    CurrentCursorOrDefault()->OnWindowActivate();
    Activated();
  }
  if (ZQWindowChild* child = GetActiveChildWindow()) {
    const ZQWeak<ZQWindowChild> alive(child);
    // The window is laid over the screen again and the child repainted before it is activated, as
    // its hooks may then expect a picture to be there.
    if (display_mode_ == kDisplayExclusive && child->Canvas()->PrimaryAvailable()) {
      host::MoveWindow(window_, GetScreenRect(0).ToHost(), true);
      child->OnPaint();
    }
    if (cancel_mode_) {
      BeginModal();
    } else if (alive) {  // unless its paint hook destroyed it
      child->Activate();
    }
  }
  host::SetFocus(window_);
}

// The modal state ends first, so the ModalEnd hook still finds the program active and runs before
// Deactivated. The child is told and the mouse capture released even when the program was already
// inactive.
void ZQApplication::OnDeactivateApp() {
  EndModal();
  if (ZQWindowChild* child = GetActiveChildWindow()) child->NotifyDeactivated();
  if (active_) {
    // The system cursor shows while the program is in the background, even when the current one is hidden.
    if (IsCurrentCursorHidden()) host::ShowCursor(true);
    active_ = false;
    background_flag_ = true;
    Deactivated();
    CurrentCursorOrDefault()->OnWindowDeactivate();
  }
  ReleaseMouseCapture();
}

void ZQApplication::BuildSystemMenu(bool minimizing) {
  // The first call resets the menu to the system's standard one, so the items appended below do
  // not pile up over repeated calls; the second fetches the fresh menu.
  host::GetSystemMenu(window_, true);
  host::Menu* menu = host::GetSystemMenu(window_, false);
  if (!menu) return;
  if (display_mode_ >= kDisplayScreen) {
    menu->Clear();
    return;
  }
  // In mode 1 the window covers the screen and should not be moved, so Move goes; it stays while
  // the window is being minimised.
  if (display_mode_ == kDisplayCaptionedScreen && !minimizing) menu->DeleteCommand(host::kScMove);
  menu->Append(host::kMfSeparator, 0, "");
  menu->Append(0, kAboutCommand, "&About " + product_name_ + "...");
  FlushInputMessages();
}
