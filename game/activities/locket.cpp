/*
 * Turns script arguments and one TEXT resource into a spinner of labels and runs its steps.
 * Construction has a fixed order: the text is parsed, the buttons are made and give the choice
 * area, the labels follow, and the first is centred in that area. An arrow click or a script call
 * leads to Step, which finishes at once or starts an idle task that calls SlideStep until the
 * incoming label arrives; both ways end in FinishStep.
 */
#include "game/activities/locket.h"

#include <algorithm>
#include <optional>

#include "engine/platform/application.h"
#include "engine/platform/font.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/script/button.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/stage.h"
#include "engine/script/text.h"
#include "game/activities/item_text.h"
#include "game/base/font_cache.h"
#include "game/base/random_draw.h"
#include "game/base/text_resource.h"

namespace {

ZQScriptClassRecord locket_class;
constexpr uint32_t kAlertFlags = 0x3000;

struct LocketArgs {
  int32_t text_id = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t previous_id = 0;
  int32_t next_id = 0;
  int32_t font_id = 0;
  std::optional<int32_t> slides;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("textId", text_id);
    visit("left", left);
    visit("top", top);
    visit("right", right);
    visit("bottom", bottom);
    visit("previousId", previous_id);
    visit("nextId", next_id);
    visit("fontId", font_id);
    visit("slide", slides);
  }
};

// A missing resource counts as an empty text, so the spinner is still made, without choices.
// Without a current stage the result is null.
ZQScriptObject* CreateLocket() {
  const auto args = ReadScriptArgs<LocketArgs>();
  if (!args.slides) ShowAlert("Incomplete Locket parameters!", kAlertFlags, "Alert");
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  const std::string text = ReadTextResource(static_cast<int16_t>(args.text_id)).value_or(std::string());
  return new Locket(text, ZQRect(args.left, args.top, args.right, args.bottom), args.previous_id, args.next_id,
                    args.font_id, args.slides.value_or(0) != 0, stage);
}

// A label of the font cache's font `font_id` in a box fitted to the text's ink.
RText* FittedLabel(const std::string& text, int32_t font_id, ZQTrinketStage* stage) {
  ZQFont* font = GetFontById(static_cast<int16_t>(font_id));  // the label's own reference
  ZQRect ink;
  font->TextBounds(ink, text);
  return new RText(text, ink, font, 0, 0, stage);
}

}  // namespace

// The first item is the question, the last the answer, those between the choices. Five items give
// min(5 - 2, 20) = 3 choices, items 1 to 3, and item 4 as the answer. Of 25 items, 21 to 23 are
// dropped and 24 is still the answer.
LocketText ParseLocketText(std::string_view text) {
  std::vector<std::string> items = ParseItemText(text);
  LocketText fields;
  if (items.empty()) return fields;
  fields.question = items.front();
  if (items.size() < 2) return fields;
  fields.answer = items.back();
  const size_t count = std::min<size_t>(items.size() - 2, kMostLocketChoices);
  fields.choices.assign(items.begin() + 1, items.begin() + 1 + static_cast<ptrdiff_t>(count));
  return fields;
}

void Locket::Register() { RegisterScriptClass(&locket_class, kClassName, CreateLocket); }
void Locket::Unregister() { UnregisterScriptClass(&locket_class); }

Locket::Locket(std::string_view text, const ZQRect& question_box, int32_t previous_id, int32_t next_id, int32_t font_id,
               bool slides, ZQTrinketStage* stage)
    : text_(ParseLocketText(text)), question_box_(question_box), slides_(slides) {
  MakeButtons(previous_id, next_id, stage);
  MakeLabels(font_id, slides, stage);
  ShowCurrent();
}

// Must run before the labels are placed, because it sets the area they are centred in. It looks at
// text_.choices and not at ChoiceCount(), which counts labels: none exist yet.
void Locket::MakeButtons(int32_t previous_id, int32_t next_id, ZQTrinketStage* stage) {
  previous_.Reset(RPButton::FromResource(previous_id, std::nullopt, stage));
  next_.Reset(RPButton::FromResource(next_id, std::nullopt, stage));
  for (RPButton* button : {previous_.Get(), next_.Get()}) {
    if (!button) continue;
    button->SetZ(ZQSaturatedSum(priority_, 1));
    button->SetMovable(0);
  }
  SetReceivers(true);
  if (RPButton* previous = previous_.Get()) previous->SetEnabled(0);
  // Without a choice there is nothing to step to.
  if (RPButton* next = next_.Get(); next && text_.choices.empty()) next->SetEnabled(0);
  const ZQRect left = previous_ ? previous_->Bounds() : ZQRect(0, 0, 0, 0);
  const ZQRect right = next_ ? next_->Bounds() : ZQRect(0, 0, 0, 0);
  // Arrows at 10 to 50 and at 200 to 240 leave an area from 50 to 200, 150 wide; its top comes
  // from the left arrow, its bottom from the right one.
  area_ = ZQRect(left.Right(), left.Top(), right.Left(), right.Bottom());
}

void Locket::MakeLabels(int32_t font_id, bool slides, ZQTrinketStage* stage) {
  RText* question = nullptr;
  if (slides) {
    question = new RText(text_.question, question_box_, GetFontById(static_cast<int16_t>(font_id)), 0, 1, stage);
  } else {
    question = FittedLabel(text_.question, font_id, stage);
    const ZQPoint at = CentredIn(question_box_, question->Bounds());
    question->MoveTo(at.X(), at.Y());
  }
  question->SetZ(priority_);
  question->SetTouchy(0);
  question_label_.Reset(question);

  const int32_t count = static_cast<int32_t>(text_.choices.size());
  order_.clear();
  // order_ ends up holding each choice index once. The inner loop can end because fewer than
  // `count` indices are taken while a slot is being filled. With order_ 2, 0, 1 the label in slot
  // 0 shows choices[2].
  for (int32_t slot = 0; slot < count; ++slot) {
    int32_t choice = slot;
    if (slides) {
      // A choice not shown yet, drawn again while the draw is taken.
      do {
        choice = RandomExcept(count, -1);
      } while (std::find(order_.begin(), order_.end(), choice) != order_.end());
    }
    order_.push_back(choice);
    RText* label = FittedLabel(text_.choices[static_cast<size_t>(choice)], font_id, stage);
    label->SetZ(1);
    label->SetMovable(0);
    label->SetTouchy(0);
    label->SetVisible(0);
    labels_.emplace_back(label);
  }
}

void Locket::RegisterMembers() {
  ZQScriptMembers<Locket> members(*this);
  members.Property("priority", &Locket::SetPriority, &Locket::Priority)
      .ReadOnlyProperty("correct", &Locket::Correct)
      .ReadOnlyProperty("question", [](Locket& locket) -> const std::string& { return locket.Question(); })
      .ReadOnlyProperty("answer", [](Locket& locket) -> const std::string& { return locket.Answer(); })
      .ReadOnlyProperty("currentSelection", &Locket::CurrentSelection)
      .Method("stepBack", [](Locket& locket) { locket.StepWhenFree(-1); })
      .Method("stepForward", [](Locket& locket) { locket.StepWhenFree(+1); });
}

RText* Locket::Label(int32_t slot) const {
  if (slot < 0 || slot >= ChoiceCount()) return nullptr;
  return labels_[static_cast<size_t>(slot)].Get();
}

std::string Locket::CurrentSelection() const {
  // A slide under way shows the choice it brings in: that one is read and judged.
  const int32_t shown = IsSliding() ? slide_.to : position_;
  if (shown < 0 || shown >= ChoiceCount()) return std::string();
  return text_.choices[static_cast<size_t>(order_[static_cast<size_t>(shown)])];
}

// The test for no choices is needed because an empty selection would equal an empty answer. Texts
// are compared, not indices, so a choice that occurs twice counts in both places.
int32_t Locket::Correct() {
  if (ChoiceCount() == 0 || CurrentSelection() != text_.answer) return 0;
  locked_ = true;
  SetReceivers(false);
  for (RPButton* button : {previous_.Get(), next_.Get()}) {
    if (button) button->SetEnabled(0);
  }
  return 1;
}

void Locket::SetPriority(int32_t priority) {
  priority_ = priority;
  for (RPButton* button : {previous_.Get(), next_.Get()}) {
    if (button) button->SetZ(ZQSaturatedSum(priority, 1));
  }
}

void Locket::StepForward() {
  if (position_ < ChoiceCount() - 1 && !IsSliding()) Step(+1);
}

void Locket::StepBack() {
  if (position_ > 0 && !IsSliding()) Step(-1);
}

// Script calls do not pass through the arrows' receivers, which Correct takes away, so the lock
// has to be tested here.
void Locket::StepWhenFree(int32_t direction) {
  if (locked_) return;
  direction > 0 ? StepForward() : StepBack();
}

// The callers have checked that the target slot exists and that no slide runs. In an area from 50
// to 200, a label 40 wide starts at x = 50 - 150 = -100 going forward and at 200 + 150 - 40 = 310
// going back. Without slides, FinishStep centres it straight away.
void Locket::Step(int32_t direction) {
  SetReceivers(false);
  const int32_t to = position_ + direction;
  if (RText* incoming = Label(to)) {
    const ZQRect& bounds = incoming->Bounds();
    const int32_t x = ZQSaturate(direction > 0 ? int64_t{area_.Left()} - area_.Width()
                                               : int64_t{area_.Right()} + area_.Width() - bounds.Width());
    incoming->MoveTo(x, CentredIn(area_, bounds).Y());
    incoming->SetVisible(1);
  }
  if (!slides_) return FinishStep(to);
  slide_ = Slide{direction, to};
  slide_start_ = GetTicks();
  const ZQOwnerCall<Locket> step(this, &Locket::SlideStep);
  slide_task_ = StartIdleTask(step, 0);
}

void Locket::SlideStep() {
  const uint32_t now = GetTicks();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFFE to 4 is 6 ticks,
  // which moves the labels, while 5 would still wait.
  if (now - slide_start_ <= kSlideTicks) return;
  slide_start_ = now;
  RText* incoming = Label(slide_.to);
  // The labels travel outside the area, so the move limits are lifted for these moves and then put
  // back as they were.
  const bool limits = MoveLimitsEnabled();
  SetMoveLimitsEnabled(false);
  for (RText* label : {Label(position_), incoming}) {
    int32_t dx = kSlideStep * slide_.direction;
    int32_t dy = 0;
    if (label) label->MoveBy(dx, dy);
  }
  SetMoveLimitsEnabled(limits);
  bool arrived = true;
  if (incoming) {
    const ZQRect& b = incoming->Bounds();
    // In an area from 50 to 200 a label 40 wide has a margin of 55, so a forward slide ends once
    // its right edge reaches 145. The edge starts at -60 and is at 150 after 14 moves; ShowCurrent
    // then takes back the 5 pixels too many.
    const int64_t margin = (int64_t{area_.Width()} - b.Width()) / 2;
    arrived = slide_.direction > 0 ? b.Right() >= area_.Right() - margin : b.Left() <= area_.Left() + margin;
  }
  if (!arrived) return;
  // The task goes first, so that IsSliding() is false before the arrows work again.
  StopSlide();
  FinishStep(slide_.to);
}

void Locket::FinishStep(int32_t to) {
  // Hidden before position_ changes, while Label(position_) still finds the old label.
  if (RText* outgoing = Label(position_)) outgoing->SetVisible(0);
  position_ = to;
  ShowCurrent();
  // A spinner locked meanwhile stays locked.
  if (locked_) return;
  SetReceivers(true);
  EnableArrows();
}

void Locket::ShowCurrent() {
  RText* label = Label(position_);
  if (!label) return;
  const ZQPoint at = CentredIn(area_, label->Bounds());
  label->MoveTo(at.X(), at.Y());
  label->SetVisible(1);
}

void Locket::SetReceivers(bool on) {
  const ZQOwnerCall<Locket> back(this, &Locket::StepBack);
  const ZQOwnerCall<Locket> forward(this, &Locket::StepForward);
  if (RPButton* previous = previous_.Get()) previous->SetReceiver(on ? &back : nullptr);
  if (RPButton* next = next_.Get()) next->SetReceiver(on ? &forward : nullptr);
}

void Locket::EnableArrows() {
  if (RPButton* previous = previous_.Get()) previous->SetEnabled(position_ > 0 ? 1 : 0);
  if (RPButton* next = next_.Get()) next->SetEnabled(position_ < ChoiceCount() - 1 ? 1 : 0);
}

void Locket::StopSlide() { slide_task_.reset(); }

void Locket::OnDestroy() {
  // Stopped first, so that no slide step runs while the labels are being destroyed; the receivers
  // are likewise taken away before the buttons go.
  StopSlide();
  DestroyObject(question_label_.Get());
  for (const ZQWeak<RText>& label : labels_) DestroyObject(label.Get());
  labels_.clear();
  SetReceivers(false);
  DestroyObject(previous_.Get());
  DestroyObject(next_.Get());
}
