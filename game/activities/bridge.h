#pragma once
// Bridge, a script class for putting labels in order: each labelled plank
// is dragged onto one free place of a bridge. The places
// are the frame entries of the plank animation (its picture moved by each
// entry's offsets); the planks, right labels mixed with wrong ones, wait at
// start points taken from another animation's frame entries. When every
// place holds a plank the bridge checks them: right planks stay fixed, each
// reported by "filledSlot" with RESULT the place (from 0), wrong ones go back
// to their start points, then "completedProblem" or "incompletedProblem".
// Each place may show a date under it. The answers name the right label of
// each place in reverse place order: the last answer is place 0's.
//
// A Bridge is a script object that owns what it shows: each plank is an
// RAnimation and an RText label in an RMultiTrinket group whose native
// mouse handlers pick the plank up and drop it, and each date is a
// background picture and a label in a group of its own. Which place a plank
// lies on is recorded when it is laid and forgotten when it is picked up
// or sent back, so the count of laid planks and the check follow what the
// player did, not what happens to overlap. Scripts may drop the bridge in
// any of its events; it touches nothing of itself after an event once it
// is gone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/object.h"
#include "game/base/font_cache.h"

class RAnimation;
class RMultiTrinket;
class RText;
class ZQTrinketStage;

class Bridge : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "Bridge";
  // The label colours: planks and dates.
  static constexpr int32_t kPlankLabelColor = 11;
  static constexpr int32_t kDateLabelColor = 10;

  // The places of ASEQ `plank_id` and the answers, one item per place; the
  // planks, start points and dates come later.
  Bridge(int16_t plank_id, int16_t date_id, int16_t font_id, std::string_view answers);

  ZQScriptObject* Clone() override { return nullptr; }
  // The events "completedProblem", "incompletedProblem", "filledSlot",
  // "plankLaid" and "plankSelected"; the methods "addDistractors" (text,
  // count) and "addDates" (text); the properties "priority" and
  // "locations" (write only).
  void RegisterMembers() override;

  // Appends one start point per frame entry of ASEQ `id`.
  void AddStartPoints(int16_t id);
  // Makes planks labelled with the items of `text`, at the start points no
  // plank has taken yet: `count` of them, or fewer when the labels or the
  // start points run out.
  void AddPlanks(std::string_view text, int32_t count);
  // Puts a date background under every place, and the items of `text` on
  // them from the last (place 0's) backwards; places beyond the items show
  // their background alone.
  void AddDates(std::string_view text);
  // Z order from p: planks at p, plank labels one above, the dragged plank
  // at p + 2 with its label at p + 3, dates p / 4 and their labels p / 4 + 1.
  void SetPriority(int32_t priority);
  int32_t Priority() const { return priority_; }

  // ---- What it holds ----
  const std::vector<ZQRect>& Places() const { return places_; }
  const std::vector<std::string>& Answers() const { return answers_; }
  const std::vector<ZQPoint>& StartPoints() const { return start_points_; }
  size_t PlankCount() const { return planks_.size(); }
  RAnimation* PlankPicture(size_t i) const;
  RText* PlankLabel(size_t i) const;
  RMultiTrinket* PlankGroup(size_t i) const;
  // The place plank i lies on.
  std::optional<size_t> PlaceOf(size_t i) const;
  // Planks lying on places.
  int32_t LaidCount() const;
  size_t DateCount() const { return dates_.size(); }
  RAnimation* DateBackground(size_t i) const;
  RText* DateLabel(size_t i) const;

 protected:
  // Everything the bridge made goes with it.
  void OnDestroy() override;

 private:
  struct Plank {
    ZQWeak<RAnimation> picture;
    ZQWeak<RText> label;
    ZQWeak<RMultiTrinket> group;
    ZQPoint start;
    std::optional<size_t> place;
  };
  struct Date {
    ZQWeak<RAnimation> background;
    ZQWeak<RText> label;
    ZQWeak<RMultiTrinket> group;
  };

  // A label of the item in the bridge's font, bound to its class, in a box
  // just wide enough for its ink.
  RText* MakeLabel(std::string_view item, int32_t color, ZQTrinketStage* stage);
  // The depths `above` the priority (planks and their labels) and above a
  // quarter of it (dates), held in range: a priority at the end of the range
  // keeps the labels over their planks rather than wrapping round.
  int32_t Layer(int32_t above) const { return ZQSaturatedSum(priority_, above); }
  int32_t DateLayer(int32_t above) const { return ZQSaturatedSum(priority_ / 4, above); }
  // Which plank a group is.
  std::optional<size_t> PlankOf(const RMultiTrinket& group) const;
  bool IsTaken(size_t place) const;
  // The group's native mouse handlers.
  void PickUp(RMultiTrinket& group);
  void Drop(RMultiTrinket& group);
  // Puts plank i on the place, or at its start point, with its label centred on it.
  void Lay(size_t i, size_t place);
  void SendBack(size_t i);
  void Settle(size_t i, const ZQPoint& at);
  void Check();

  int16_t plank_id_;
  int16_t date_id_;
  int16_t font_id_;
  CachedFont font_;  // measures the labels
  int32_t priority_ = 10;
  std::vector<ZQRect> places_;
  std::vector<std::string> answers_;
  std::vector<ZQPoint> start_points_;
  std::vector<Plank> planks_;
  std::vector<Date> dates_;
};

// The script class "Bridge": plank animation id, date animation id, font id, answers.
void RegisterBridgeClass();
void UnregisterBridgeClass();
