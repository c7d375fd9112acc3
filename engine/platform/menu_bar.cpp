/*
 * Tracks every existing menu bar and the current one, and passes commands and updates to a bar's
 * menus in the order they were added. Setting or resetting the current bar only changes a pointer;
 * it creates and deletes nothing.
 */
#include "engine/platform/menu_bar.h"

#include "engine/platform/application.h"
#include "host/menu.h"
#include "host/window.h"

namespace {

// Every menu bar (each enters and leaves the list itself) and the current one.
struct MenuBarState {
  ZQList<ZQMenuBar> bars;
  ZQMenuBar* current_bar = nullptr;
};

MenuBarState& State() {
  static MenuBarState state;
  return state;
}

ZQList<ZQMenuBar>& Bars() { return State().bars; }

}  // namespace

ZQMenuBar::ZQMenuBar() : menu_(new host::Menu()) { Bars().Append(this); }

ZQMenuBar::~ZQMenuBar() {
  menus_.RemoveAll(true);
  Bars().Remove(this);
  ZQApplication* app = GetApplication();
  if (app && app->MenuBar() == this) {
    host::SetMenu(app->Window(), nullptr);
    if (State().current_bar == this) {
      State().current_bar = new ZQMenuBar();
      app->SetMenuBar(State().current_bar);
    }
  }
  // Covers a current bar that is not the application's. After a replacement above, the pointer
  // already names the new bar and stays.
  if (State().current_bar == this) State().current_bar = nullptr;
  delete menu_;
}

bool ZQMenuBar::DispatchCommand(uint32_t command) {
  // FindFirst keeps no saved position, so TakeCommand must not add or remove menus of this bar.
  return menus_.FindFirst([command](ZQMenu* menu) { return menu->TakeCommand(command); }) != nullptr;
}

void ZQMenuBar::InitMenus() {
  menus_.ForEach([](ZQMenu* menu) { menu->UpdateItems(); });
}

ZQMenuBar* GetCurrentMenuBar() { return State().current_bar; }

void SetCurrentMenuBar(ZQMenuBar* bar) { State().current_bar = bar; }

void ResetMenuBarState() { State().current_bar = nullptr; }

const ZQList<ZQMenuBar>& AllMenuBars() { return Bars(); }
