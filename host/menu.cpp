/*
 * Keeps menu items in a vector in the order they were appended, and finds or removes them by
 * command number.
 */
#include "host/menu.h"

#include <algorithm>

#include "host/window_constants.h"

namespace host {

const MenuItem* Menu::FindCommand(uint32_t id) const {
  // StandardSystemMenu gives its separator the id 0, so without the flag test a search for command
  // 0 would return the separator.
  auto found = std::find_if(items_.begin(), items_.end(),
                            [id](const MenuItem& item) { return !(item.flags & kMfSeparator) && item.id == id; });
  return found == items_.end() ? nullptr : &*found;
}

void Menu::Append(uint32_t flags, uint32_t id, std::string_view text) {
  items_.push_back(MenuItem{id, std::string(text), flags});
}

bool Menu::DeleteCommand(uint32_t id) {
  const MenuItem* item = FindCommand(id);
  if (!item) return false;
  // The later items move down one place, so pointers that FindCommand returned earlier no longer
  // hold.
  items_.erase(items_.begin() + (item - items_.data()));
  return true;
}

Menu Menu::StandardSystemMenu() {
  Menu menu;
  menu.Append(0, kScRestore, "&Restore");
  menu.Append(0, kScMove, "&Move");
  menu.Append(0, kScSize, "&Size");
  menu.Append(0, kScMinimize, "Mi&nimize");
  menu.Append(0, kScMaximize, "Ma&ximize");
  menu.Append(kMfSeparator, 0, "");
  menu.Append(0, kScClose, "&Close\tAlt+F4");
  return menu;
}

}  // namespace host
