#pragma once
// ZQMenuBar: the menu bar of the application window, shown in display modes
// 0, 1 and 3. It offers the window's menu commands and menu initialisations
// to its pull-down menus in bar order. The program puts no menus into it, so
// it takes no command and shows no items: the window then passes a command on
// to the default procedure.
#include <cstdint>

#include "engine/platform/list.h"

namespace host {
class Menu;
}

// A pull-down menu of a menu bar.
class ZQMenu {
 public:
  virtual ~ZQMenu() = default;
  // True when one of the menu's items takes the command.
  virtual bool TakeCommand(uint32_t command) = 0;
  // Brings the items up to date before the menu opens.
  virtual void UpdateItems() = 0;
};

class ZQMenuBar {
 public:
  // Joins the list of all bars.
  ZQMenuBar();
  // Deletes its menus and leaves the list. When it is the application's bar
  // the window loses its menu, and when it was also the current bar a new
  // empty one replaces it.
  ~ZQMenuBar();
  ZQMenuBar(const ZQMenuBar&) = delete;
  ZQMenuBar& operator=(const ZQMenuBar&) = delete;

  const host::Menu* Menu() const { return menu_; }
  // Appends a menu, which the bar then owns.
  void AddMenu(ZQMenu* menu) { menus_.Append(menu); }
  // Offers the command to each menu in turn until one takes it; false when none does.
  bool DispatchCommand(uint32_t command);
  // Each menu updates its items (the window's menu is about to open).
  void InitMenus();

 private:
  host::Menu* menu_;
  ZQList<ZQMenu> menus_;
};

// The current menu bar (the application's), or null.
ZQMenuBar* GetCurrentMenuBar();
void SetCurrentMenuBar(ZQMenuBar* bar);
// Forgets the current menu bar, as at the program's start (the bars themselves
// leave the list of all bars when they are deleted).
void ResetMenuBarState();
// Every menu bar that exists.
const ZQList<ZQMenuBar>& AllMenuBars();
