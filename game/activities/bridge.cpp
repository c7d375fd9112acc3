/*
 * Runs a puzzle in which labelled planks are dragged onto places. The constructor reads the places
 * and answers; start points have to be added before planks, since each plank uses up one of them.
 * The mouse handlers of a plank's group call PickUp and Drop, Drop ends in Lay or SendBack, and
 * the Lay that fills the last place runs Check. The place stored in each plank is the one record
 * that IsTaken, LaidCount and Check work from. Pictures, labels and groups are held weakly, so
 * they may vanish before the bridge does.
 */
#include "game/activities/bridge.h"

#include <algorithm>

#include "engine/platform/font.h"
#include "engine/platform/functor.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/stage.h"
#include "engine/script/text.h"
#include "game/activities/item_text.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"

namespace {

ZQScriptClassRecord bridge_class;

struct BridgeArgs {
  int32_t plank_id = 0;
  int32_t date_id = 0;
  int32_t font_id = 0;
  std::string answers;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("plankId", plank_id);
    visit("dateId", date_id);
    visit("fontId", font_id);
    visit("answers", answers);
  }
};

ZQScriptObject* MakeBridge() {
  const auto args = ReadScriptArgs<BridgeArgs>();
  // The constructor loads an animation onto the current stage, so without a stage no Bridge is
  // made.
  if (!ZQTrinketStage::CurrentStage()) return nullptr;
  return new Bridge(static_cast<int16_t>(args.plank_id), static_cast<int16_t>(args.date_id),
                    static_cast<int16_t>(args.font_id), args.answers);
}

struct PlanksArgs {
  std::string text;
  int32_t count = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
    visit("count", count);
  }
};

// Scripts write a count after the text too; it changes nothing.
struct DatesArgs {
  std::string text;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
  }
};

// The picture of ASEQ `id` at its stored position, and the offsets of each
// frame entry of its sequence: where the places and start points lie.
struct FrameEntryOffsets {
  ZQRect picture;
  std::vector<ZQPoint> offsets;
};

// Loads the animation just to measure it: steps through frames 1 to the count, notes the offsets
// of each frame's entry, and destroys the animation again. A frame without an entry adds nothing,
// so there can be fewer offsets than frames. If the load fails, the result has no offsets.
FrameEntryOffsets ReadFrameEntryOffsets(int16_t id) {
  FrameEntryOffsets read;
  RAnimation* animation = RAnimation::Load(id, kEmbeddedPosition, kEmbeddedPosition, ZQTrinketStage::CurrentStage());
  if (!animation) return read;
  read.picture = animation->Bounds();
  const int32_t count = animation->SequenceFrameCount();
  for (int32_t k = 1; k <= count && !animation->IsGone(); ++k) {
    animation->GoToFrame(k, true);
    if (const std::optional<ZQAseqEntry> entry = animation->Entry(-1)) read.offsets.emplace_back(entry->x, entry->y);
  }
  DestroyObject(animation);
  return read;
}

// Works from the rectangle as it is at the call, so a picture has to be moved before its label is
// centred on it.
void CentreLabel(RText* label, const ZQRect& on) {
  if (!label) return;
  const ZQPoint at = CentredIn(on, label->Region().Bounds());
  label->MoveTo(at.X(), at.Y());
}

}  // namespace

Bridge::Bridge(int16_t plank_id, int16_t date_id, int16_t font_id, std::string_view answers)
    : plank_id_(plank_id), date_id_(date_id), font_id_(font_id), font_(font_id) {
  const FrameEntryOffsets places = ReadFrameEntryOffsets(plank_id);
  for (const ZQPoint& offset : places.offsets) {
    // Each place is the whole picture rectangle shifted by one entry: a picture with its left at
    // 100 and an entry with x = 40 give a place with its left at 140.
    ZQRect place = places.picture;
    place.Offset(offset.X(), offset.Y());
    places_.push_back(place);
  }
  answers_ = ParseItemText(answers);
  // Surplus answers are cut from the end: with 3 places and 5 answers the first 3 stay. With 3
  // places and 2 answers, place 0 looks for answer 2, finds none, and Check takes any plank there
  // as wrong.
  if (answers_.size() > places_.size()) answers_.resize(places_.size());
}

void Bridge::RegisterMembers() {
  ZQScriptMembers<Bridge> members(*this);
  members.Event("completedProblem")
      .Event("incompletedProblem")
      .Event("filledSlot")
      .Event("plankLaid")
      .Event("plankSelected")
      .Method("addDistractors", [](Bridge& bridge, const PlanksArgs& args) { bridge.AddPlanks(args.text, args.count); })
      .Method("addDates", [](Bridge& bridge, const DatesArgs& args) { bridge.AddDates(args.text); })
      .Property("priority", &Bridge::SetPriority, &Bridge::Priority)
      .WriteOnlyProperty("locations",
                         [](Bridge& bridge, int32_t id) { bridge.AddStartPoints(static_cast<int16_t>(id)); });
}

// ---- Making ----

void Bridge::AddStartPoints(int16_t id) {
  // Calls add up: points of a later animation follow those of an earlier one, and planks use them
  // in that order.
  const FrameEntryOffsets points = ReadFrameEntryOffsets(id);
  for (const ZQPoint& offset : points.offsets) {
    start_points_.emplace_back(points.picture.Left() + offset.X(), points.picture.Top() + offset.Y());
  }
}

RText* Bridge::MakeLabel(std::string_view item, int32_t color, ZQTrinketStage* stage) {
  ZQRect box;
  font_->TextBounds(box, item);
  // The negative inset widens the box by one unit on the left and one on the right and leaves its
  // height alone.
  box.Inset(-1, 0);
  auto* label = new RText(item, box, nullptr, static_cast<int16_t>(color), 0, stage);
  label->SetFontById(font_id_);
  BindScriptClass(label, RText::kClassName);
  return label;
}

void Bridge::AddPlanks(std::string_view text, int32_t count) {
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  const std::vector<std::string> items = ParseItemText(text);
  // Plank k uses start point k, and planks are made only while points are free, so this
  // subtraction cannot fall below zero.
  const size_t free_starts = start_points_.size() - planks_.size();
  // With 5 start points, 2 planks already made, 4 items and a count of 10, this gives 3. A
  // negative count is taken as 0.
  const size_t made = std::min({static_cast<size_t>(std::max(count, 0)), items.size(), free_starts});
  for (size_t k = 0; k < made; ++k) {
    RAnimation* picture = RAnimation::Load(plank_id_, kEmbeddedPosition, kEmbeddedPosition, stage);
    // A failed load ends the call; the planks made before it stay.
    if (!picture) return;
    picture->Stop();  // a plank is a still picture, not the sequence of places
    Plank plank;
    // The new plank is not in the list yet, so the list's size is the index of its start point.
    plank.start = start_points_[planks_.size()];
    picture->MoveTo(plank.start.X(), plank.start.Y());
    picture->SetZ(priority_);
    BindScriptClass(picture, RAnimation::kClassName);
    RText* label = MakeLabel(items[k], kPlankLabelColor, stage);
    label->SetZ(Layer(1));
    CentreLabel(label, picture->Bounds());
    auto* group = new RMultiTrinket();
    group->AddMember(picture, false, false, true);
    group->AddMember(label, false, false, true);
    // The handlers keep a weak reference to the group and do nothing once it is gone. They pass on
    // the group rather than an index; PickUp and Drop find the plank with PlankOf.
    const ZQWeak<RMultiTrinket> held(group);
    const ZQOwnerCall<Bridge> pick_up(this, [held](Bridge& bridge) {
      if (RMultiTrinket* picked = held.Get()) bridge.PickUp(*picked);
    });
    const ZQOwnerCall<Bridge> drop(this, [held](Bridge& bridge) {
      if (RMultiTrinket* dropped = held.Get()) bridge.Drop(*dropped);
    });
    group->SetMouseDownHandler(&pick_up);
    group->SetMouseUpHandler(&drop);
    plank.picture.Reset(picture);
    plank.label.Reset(label);
    plank.group.Reset(group);
    planks_.push_back(plank);
  }
}

// Makes one date for each place, with or without an item. A further call adds another set and
// leaves the earlier one standing.
void Bridge::AddDates(std::string_view text) {
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  const std::vector<std::string> items = ParseItemText(text);
  for (size_t i = 0; i < places_.size(); ++i) {
    RAnimation* background = RAnimation::Load(date_id_, kEmbeddedPosition, kEmbeddedPosition, stage);
    if (!background) return;
    // Frames count from 1 and places from 0, so place 0 shows frame 1 of the date animation.
    background->GoToFrame(static_cast<int32_t>(i) + 1, true);
    background->SetZ(DateLayer(0));
    background->SetTouchy(0);
    BindScriptClass(background, RAnimation::kClassName);
    auto* group = new RMultiTrinket();
    group->AddMember(background, false, false, true);
    Date date;
    date.background.Reset(background);
    date.group.Reset(group);
    // Place 0 takes the last item, place 1 the one before it.
    if (i < items.size()) {
      // With 3 places and 5 items, place 0 takes item 4 and place 2 takes item 2, so items 0 and 1
      // are left out.
      RText* label = MakeLabel(items[items.size() - 1 - i], kDateLabelColor, stage);
      label->SetZ(DateLayer(1));
      CentreLabel(label, background->Bounds());
      group->AddMember(label, false, false, true);
      date.label.Reset(label);
    }
    group->SetTouchy(0);
    dates_.push_back(date);
  }
}

// Moves what already exists to its resting depths as well as setting them for later planks and
// dates. A priority of 10 puts planks at 10, their labels at 11, dates at 10 / 4 = 2 and date
// labels at 3.
void Bridge::SetPriority(int32_t priority) {
  priority_ = priority;
  for (const Plank& plank : planks_) {
    if (RAnimation* picture = plank.picture.Get()) picture->SetZ(Layer(0));
    if (RText* label = plank.label.Get()) label->SetZ(Layer(1));
  }
  for (const Date& date : dates_) {
    if (RAnimation* background = date.background.Get()) background->SetZ(DateLayer(0));
    if (RText* label = date.label.Get()) label->SetZ(DateLayer(1));
  }
}

void Bridge::OnDestroy() {
  // The groups let go of their members first; none of them owns what it holds.
  for (const Plank& plank : planks_) DestroyObject(plank.group.Get());
  for (const Date& date : dates_) DestroyObject(date.group.Get());
  for (const Plank& plank : planks_) {
    DestroyObject(plank.picture.Get());
    DestroyObject(plank.label.Get());
  }
  for (const Date& date : dates_) {
    DestroyObject(date.background.Get());
    DestroyObject(date.label.Get());
  }
  planks_.clear();
  dates_.clear();
}

// ---- What it holds ----

RAnimation* Bridge::PlankPicture(size_t i) const { return i < planks_.size() ? planks_[i].picture.Get() : nullptr; }
// These lookups give null for an index out of range and also for an object that no longer exists.
RText* Bridge::PlankLabel(size_t i) const { return i < planks_.size() ? planks_[i].label.Get() : nullptr; }
RMultiTrinket* Bridge::PlankGroup(size_t i) const { return i < planks_.size() ? planks_[i].group.Get() : nullptr; }
// Empty for an index out of range as well as for a plank that lies on no place.
std::optional<size_t> Bridge::PlaceOf(size_t i) const { return i < planks_.size() ? planks_[i].place : std::nullopt; }
RAnimation* Bridge::DateBackground(size_t i) const { return i < dates_.size() ? dates_[i].background.Get() : nullptr; }
RText* Bridge::DateLabel(size_t i) const { return i < dates_.size() ? dates_[i].label.Get() : nullptr; }

// Drop gives a plank a place only when no other plank has it, so this is also the number of
// occupied places.
int32_t Bridge::LaidCount() const {
  return static_cast<int32_t>(std::count_if(planks_.begin(), planks_.end(), [](const Plank& p) { return p.place; }));
}

// Compares addresses; a group that is gone reads as null and so matches nothing.
std::optional<size_t> Bridge::PlankOf(const RMultiTrinket& group) const {
  for (size_t i = 0; i < planks_.size(); ++i) {
    if (planks_[i].group.Get() == &group) return i;
  }
  return std::nullopt;
}

// A plank without a place holds an empty optional, which equals no place number.
bool Bridge::IsTaken(size_t place) const {
  return std::any_of(planks_.begin(), planks_.end(), [place](const Plank& p) { return p.place == place; });
}

// ---- Playing ----

void Bridge::PickUp(RMultiTrinket& group) {
  const std::optional<size_t> i = PlankOf(group);
  if (!i) return;
  Plank& plank = planks_[*i];
  // Frees the place at once. Otherwise IsTaken would count the plank against itself, and it could
  // not be dropped back where it lay.
  plank.place.reset();
  // Two above the priority lifts the plank over the resting labels, which are one above it: with
  // priority 10 the dragged picture is at 12 and its label at 13.
  if (RAnimation* picture = plank.picture.Get()) picture->SetZ(Layer(2));
  if (RText* label = plank.label.Get()) label->SetZ(Layer(3));
  // Fired last, because a script may drop the bridge in this event.
  FireScriptEvent("plankSelected");
}

void Bridge::Drop(RMultiTrinket& group) {
  const std::optional<size_t> i = PlankOf(group);
  if (!i) return;
  const ZQRect dropped = group.Region().Bounds();
  for (size_t place = 0; place < places_.size(); ++place) {
    // The lowest-numbered free place that the group overlaps wins, however small the overlap. A
    // plank lying across places 1 and 2 goes to 1, or to 2 when 1 is taken.
    if (places_[place].Overlaps(dropped) && !IsTaken(place)) return Lay(*i, place);
  }
  SendBack(*i);
}

// Undoes the raised depths that PickUp set and moves the plank. The picture moves first because
// the label is centred on its new bounds; if the picture is gone, the label stays where it is.
void Bridge::Settle(size_t i, const ZQPoint& at) {
  const Plank& plank = planks_[i];
  RAnimation* picture = plank.picture.Get();
  RText* label = plank.label.Get();
  if (picture) {
    picture->SetZ(priority_);
    picture->MoveTo(at.X(), at.Y());
  }
  if (label) {
    label->SetZ(Layer(1));
    if (picture) CentreLabel(label, picture->Bounds());
  }
}

void Bridge::Lay(size_t i, size_t place) {
  // Recorded before the event, so that a handler of "plankLaid" already sees this plank in PlaceOf
  // and LaidCount.
  planks_[i].place = place;
  Settle(i, ZQPoint(places_[place].Left(), places_[place].Top()));
  const ZQWeak<Bridge> self(this);
  FireScriptEvent("plankLaid");
  // The count is taken after the event and so includes what its handler changed. With 4 places,
  // the check runs when the fourth plank is laid.
  if (self && LaidCount() == static_cast<int32_t>(places_.size())) Check();
}

// Forgetting the place makes it free for another plank and lowers LaidCount, so the bridge has to
// be filled again before the next check.
void Bridge::SendBack(size_t i) {
  planks_[i].place.reset();
  Settle(i, planks_[i].start);
}

// Judges the places from 0 upwards and fires the final event after the last one. Right planks keep
// their place, so a later check, after wrong ones were laid anew, reports them by "filledSlot"
// again.
void Bridge::Check() {
  const ZQWeak<Bridge> self(this);
  const size_t n = places_.size();
  bool all_right = true;
  for (size_t place = 0; place < n; ++place) {
    // Found again for each place: a handler of "filledSlot" may have changed the planks.
    auto lying = std::find_if(planks_.begin(), planks_.end(), [place](const Plank& p) { return p.place == place; });
    if (lying == planks_.end()) {
      all_right = false;
      continue;
    }
    // With 4 places, place 0 is compared with answer 3 and place 3 with answer 0.
    const size_t answer = n - 1 - place;
    const RText* label = lying->label.Get();
    // The label's text decides, not which plank it is, so of two planks with the same text either
    // one is right. A label that is gone counts as wrong.
    const bool right = answer < answers_.size() && label && label->Text() == answers_[answer];
    if (!right) {
      all_right = false;
      SendBack(static_cast<size_t>(lying - planks_.begin()));
      continue;
    }
    // A right plank stays where it lies for good.
    if (RMultiTrinket* group = lying->group.Get()) {
      // With no mouse-down handler PickUp cannot run for this plank, so its place stays recorded.
      group->SetMouseDownHandler(nullptr);
      group->SetMouseUpHandler(nullptr);
      group->SetTouchy(0);
      group->SetMovable(0);
    }
    // The result has to be set before the event, whose handler reads the place from it.
    SetResultNumber(static_cast<int32_t>(place));
    FireScriptEvent("filledSlot");
    // The handler may have dropped the bridge; going on would read the planks of an object that is
    // gone.
    if (!self) return;
  }
  FireScriptEvent(all_right ? "completedProblem" : "incompletedProblem");
}

void RegisterBridgeClass() { RegisterScriptClass(&bridge_class, Bridge::kClassName, MakeBridge); }
void UnregisterBridgeClass() { UnregisterScriptClass(&bridge_class); }
