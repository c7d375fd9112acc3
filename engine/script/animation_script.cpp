// The script class "ZQAnimation": its members and its factory.
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/animation.h"
#include "engine/script/members.h"
#include "engine/script/stage.h"

namespace {

ZQScriptClassRecord animation_class;

// The effects that follow the effect count m: |m| of them (one for a
// negative m), each a marker index (m > 0 only) and three shifts in
// hundredths. Only effects whose values are all there are taken.
std::vector<ZQTintShift> ReadTintShifts(int32_t m, const std::vector<int32_t>& numbers) {
  std::vector<ZQTintShift> shifts;
  const int64_t wanted = m < 0 ? 1 : m;
  const size_t count = m > 0 ? 4 : 3;
  for (size_t next = 0; static_cast<int64_t>(shifts.size()) < wanted; next += count) {
    if (numbers.size() - next < count) return shifts;
    const int32_t* values = numbers.data() + next;
    const int32_t* shift = m > 0 ? values + 1 : values;
    shifts.push_back(ZQTintShift{m > 0 ? static_cast<uint8_t>(values[0]) : uint8_t{0}, shift[0] / 100.0,
                                 shift[1] / 100.0, shift[2] / 100.0});
  }
  return shifts;
}

struct AnimationArgs {
  ScriptPointArgs at;
  int32_t id = 0;
  int32_t effect_count = 0;
  ScriptArgsRest effects;
  template <class Visitor>
  void Visit(Visitor& visit) {
    at.Visit(visit);
    visit("id", id);
    visit("effectCount", effect_count);
    visit("effects", effects);
  }
};

// The entry field that "param" reads and writes: 0 or 1 the code, 2 x, 3 y, 4 param.
struct FieldArgs {
  int32_t field = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("field", field);
  }
};

struct StampArgs {
  // Any text: the picture is stamped for good.
  std::optional<std::string> permanent;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("permanent", permanent);
  }
};

ZQScriptObject* MakeAnimation() {
  const auto args = ReadScriptArgs<AnimationArgs>();
  const int32_t id = args.id;
  const int32_t x = args.at.x;
  const int32_t y = args.at.y;
  std::optional<ZQAseqRef> data = ZQAnimation::LoadData(id);
  if (!data) return nullptr;
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  // On a deep stage the table made for this resource, when there is one, becomes the one the animation takes.
  ZQRemapTableRef own_table;
  if (stage && stage->OffscreenCanvas()->Depth() > 8) own_table = FindRemapTable(id);
  const bool embedded = ZQAnimation::UseEmbeddedPosition();
  auto* animation =
      new ZQAnimation(std::move(*data), embedded ? kEmbeddedPosition : x, embedded ? kEmbeddedPosition : y, stage);
  animation->LoadSounds(-1);
  animation->SetResourceId(static_cast<int16_t>(id));
  if (const int32_t m = args.effect_count) {
    animation->SetColorEffects(m, ReadTintShifts(m, args.effects.IntegersUpToEmpty()));
  }
  return animation;
}

}  // namespace

void ZQAnimation::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  RemoveScriptMember("dblClick");
  ZQScriptMembers<ZQAnimation> members(*this);
  members.Event("paused").Event("special").Event("frameNotify");
  members
      .Property(
          "frame", [](ZQAnimation& animation, int32_t n) { animation.GoToFrame(n, false); }, &ZQAnimation::FrameNumber)
      .Property(
          "sequence",
          [](ZQAnimation& animation, int32_t n) {
            animation.SelectSequence(ZQSaturatedSum(n, -1), false);
            animation.Play();
          },
          [](ZQAnimation& animation) { return animation.SequenceIndex() + 1; })
      .Property(
          "drawDirection", [](ZQAnimation& animation, int32_t direction) { animation.SetDrawDirection(direction); },
          &ZQAnimation::DrawDirection)
      // A field of the current entry, chosen by the argument before the value.
      .Property(
          "param",
          [](ZQAnimation& animation, int32_t value) {
            const int32_t field = ReadScriptArgs<FieldArgs>().field;
            std::optional<ZQAseqEntry> entry = animation.Entry(-1);
            if (!entry) return;
            switch (field) {
              case 0:
              case 1: entry->code = static_cast<int16_t>(value); break;
              case 2: entry->x = static_cast<int16_t>(value); break;
              case 3: entry->y = static_cast<int16_t>(value); break;
              case 4: entry->param = static_cast<int16_t>(value); break;
              default: return;
            }
            // The end entry is refused there: writing it would unend the sequence.
            animation.SetEntryRecord(*entry, -1);
          },
          [](ZQAnimation& animation) {
            const int32_t field = ReadScriptArgs<FieldArgs>().field;
            const ZQAseqEntry entry = animation.Entry(-1).value_or(ZQAseqEntry{});
            switch (field) {
              case 0:
              case 1: return int32_t{entry.code};
              case 2: return int32_t{entry.x};
              case 3: return int32_t{entry.y};
              case 4: return int32_t{entry.param};
              default: return int32_t{0};
            }
          })
      .Property("soundOn", &ZQAnimation::SetSoundOn, &ZQAnimation::SoundOn)
      .Property("frameNotification", &ZQAnimation::SetFrameNotification, &ZQAnimation::FrameNotification)
      .DefaultMethod([](ZQAnimation& animation) { animation.Resume(); })
      .Method("forever",
              [](ZQAnimation& animation) {
                animation.SetLoopCount(-1);
                animation.Resume();
              })
      // "stamp" with any argument stamps for good: no patch is kept and Unstamp does nothing.
      .Method("stamp",
              [](ZQAnimation& animation, const StampArgs& args) { animation.StampPicture(args.permanent.has_value()); })
      .Method("unstamp", [](ZQAnimation& animation) { animation.Unstamp(); });
}

void RegisterAnimationClass() { RegisterScriptClass(&animation_class, ZQAnimation::kClassName, MakeAnimation); }
void UnregisterAnimationClass() { UnregisterScriptClass(&animation_class); }
