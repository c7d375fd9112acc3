#pragma once
// Menus as plain data: the menu bar a window carries and the system menu of
// its frame. Nothing draws them; the program reads and edits their items.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum MenuItemFlag : uint32_t {
  kMfGrayed = 0x0001,
  kMfSeparator = 0x0800,
};

struct MenuItem {
  uint32_t id = 0;  // the command it sends
  std::string text;
  uint32_t flags = 0;
};

class Menu {
 public:
  const std::vector<MenuItem>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  const MenuItem* FindCommand(uint32_t id) const;

  void Append(uint32_t flags, uint32_t id, std::string_view text);
  // Removes the item with that command; false when there is none.
  bool DeleteCommand(uint32_t id);
  void Clear() { items_.clear(); }

  // The standard system menu: Restore, Move, Size, Minimize, Maximize, a separator, Close.
  static Menu StandardSystemMenu();

 private:
  std::vector<MenuItem> items_;
};

}  // namespace host
