#include "engine/platform/menu_bar.h"

#include "engine/platform/application.h"
#include "host/menu.h"
#include "host/window.h"

namespace {

ZQMenuBar* current_bar = nullptr;

ZQList<ZQMenuBar>& Bars() {
  static ZQList<ZQMenuBar> bars;
  return bars;
}

}  // namespace

ZQMenuBar::ZQMenuBar() : menu_(new host::Menu()) { Bars().Append(this); }

ZQMenuBar::~ZQMenuBar() {
  menus_.RemoveAll(true);
  Bars().Remove(this);
  ZQApplication* app = GetApplication();
  if (app && app->MenuBar() == this) {
    host::SetMenu(app->Window(), nullptr);
    if (current_bar == this) {
      current_bar = new ZQMenuBar();
      app->SetMenuBar(current_bar);
    }
  }
  if (current_bar == this) current_bar = nullptr;
  delete menu_;
}

bool ZQMenuBar::DispatchCommand(uint32_t command) {
  return menus_.FindFirst([command](ZQMenu* menu) { return menu->TakeCommand(command); }) != nullptr;
}

void ZQMenuBar::InitMenus() {
  menus_.ForEach([](ZQMenu* menu) { menu->UpdateItems(); });
}

ZQMenuBar* GetCurrentMenuBar() { return current_bar; }

void SetCurrentMenuBar(ZQMenuBar* bar) { current_bar = bar; }

const ZQList<ZQMenuBar>& AllMenuBars() { return Bars(); }
