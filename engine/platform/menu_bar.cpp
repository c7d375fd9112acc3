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

ZQMenuBar* GetCurrentMenuBar() { return current_bar; }

void SetCurrentMenuBar(ZQMenuBar* bar) { current_bar = bar; }

const ZQList<ZQMenuBar>& AllMenuBars() { return Bars(); }
