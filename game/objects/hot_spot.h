#pragma once
// RHotSpot: an invisible clickable rectangle on the stage, and the script
// class "RHotSpot". It can be outlined in red, shows a hover cursor of its
// own and keeps a free text for scripts.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/script/trinket.h"

class ZQCursor;

class RHotSpot : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RHotSpot";

  // Bounds from the two corners (right and bottom excluded), at depth z; not movable.
  RHotSpot(const ZQPoint& first, const ZQPoint& second, int32_t z, ZQTrinketStage* stage);
  RHotSpot(const ZQRect& rect, int32_t z, ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  // The trinket's members, then "outlined", "userData" and "setCursor".
  void RegisterMembers() override;
  // The red outline when asked for; nothing else.
  void Draw() override;

  void SetOutlined(int32_t outlined);
  int32_t Outlined() const { return outlined_; }
  void SetCursorById(int32_t id);
  ZQCursor* ChosenCursor() const { return cursor_; }

 private:
  int32_t outlined_ = 0;
  std::optional<std::string> user_data_;
  ZQCursor* cursor_ = nullptr;
};

// The script class "RHotSpot": `name=RHotSpot left top right bottom z`.
void RegisterHotSpotClass();
void UnregisterHotSpotClass();
