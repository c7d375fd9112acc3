#pragma once
// RList: a list of script objects (groups) that answers which of them a
// rectangle or a circle touches, and the script class "RList". It is an
// invisible trinket; the listed objects are held weakly and never owned.
#include <cstdint>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"

class RList : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RList";

  explicit RList(ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  // The trinket's members, then "index", "total", "add", "remove",
  // "isCollided" and the event "collided" (declared for scripts; never fired).
  void RegisterMembers() override;
  void Draw() override {}

  // The same object may be listed more than once.
  void Add(ZQScriptObject* object);
  // Takes out its first entry.
  void Remove(const ZQScriptObject* object);
  // The living objects listed.
  int32_t Total();
  // The first listed group whose region meets `area`: true, and the index
  // becomes the number after the first "." of the name of the variable that
  // holds it (0 without one); false, and the index 0, when none does.
  bool FindCollision(const ZQRegion& area);
  int32_t Index() const { return index_; }

  // The test area of `isCollided` a b c d: the rectangle (a, b, c, d), or
  // for d = 0 the circle of diameter c centred on (a, b).
  static ZQRegion CollisionArea(int32_t a, int32_t b, int32_t c, int32_t d);

 private:
  std::vector<ZQWeak<ZQScriptObject>> members_;
  int32_t index_ = 0;
};

// The script class "RList" (no factory arguments).
void RegisterListClass();
void UnregisterListClass();
