#pragma once
// ZQMenuBar: the menu bar of the application window, shown in display modes
// 0, 1 and 3. The program puts no menus into it, so it takes no command and
// shows no items; it exists so that the window has the bar those modes show.
#include "engine/platform/list.h"

namespace host {
class Menu;
}

class ZQMenuBar {
 public:
  // Joins the list of all bars.
  ZQMenuBar();
  // Leaves the list. When it is the application's bar the window loses its
  // menu, and when it was also the current bar a new empty one replaces it.
  ~ZQMenuBar();
  ZQMenuBar(const ZQMenuBar&) = delete;
  ZQMenuBar& operator=(const ZQMenuBar&) = delete;

  const host::Menu* Menu() const { return menu_; }

 private:
  host::Menu* menu_;
};

// The current menu bar (the application's), or null.
ZQMenuBar* GetCurrentMenuBar();
void SetCurrentMenuBar(ZQMenuBar* bar);
// Every menu bar that exists.
const ZQList<ZQMenuBar>& AllMenuBars();
