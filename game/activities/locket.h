#pragma once
// Locket, the choice spinner: a question, the current choice shown between a
// left and a right arrow, and the answer kept out of sight, all from one TEXT resource whose fields
// stand between pairs of '@' markers (item_text.h): the question, then the
// choices, then the answer.
//
//   "@Qual fração é equivalente a 1/2?@ @2/3@ @2/4@ @3/4@ @2/4@"
//
// The arrows step to the next or the previous choice at once, or with a
// slide: the choice coming in starts one area width beyond the choice area
// and both labels move 15 pixels every time more than 5 ticks have passed,
// until the incoming one reaches the middle. Clicks wait while a slide runs.
// While a slide runs, the choice shown is the one coming in: "correct" and
// "currentSelection" read it. Reading "correct" while the answer shows locks
// the spinner: both arrows stay disabled, also when a slide ends afterwards.
//
// The Locket owns its buttons and labels and destroys them when it goes; a
// slide's idle task goes with it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/object.h"

class RPButton;
class RText;
class ZQIdleTask;
class ZQTrinketStage;

// The fields of a Locket's text. Missing fields are empty; there are at most
// kMostLocketChoices choices, and the answer is always the text's last item.
struct LocketText {
  std::string question;
  std::vector<std::string> choices;
  std::string answer;
};
inline constexpr int32_t kMostLocketChoices = 20;
LocketText ParseLocketText(std::string_view text);

class Locket : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "Locket";
  // The labels' depth; the question is at the priority, the arrows above it.
  static constexpr int32_t kDefaultPriority = 10;
  static constexpr int32_t kSlideStep = 15;
  // A slide steps when more than this many ticks have passed since its last step.
  static constexpr uint32_t kSlideTicks = 5;

  // The script class "Locket": TEXT id, the question box's left, top, right
  // and bottom, the previous and next arrows' animation ids, the font id and
  // the slide flag; without the slide flag it alerts and does not slide.
  static void Register();
  static void Unregister();

  // The arrows stand where their animations place them; the labels use font
  // `font_id` of the font cache. With `slides` the choices come in random
  // order and the question is wrapped in its box; otherwise the choices keep
  // the text's order and the question is centred in its box on one line.
  Locket(std::string_view text, const ZQRect& question_box, int32_t previous_id, int32_t next_id, int32_t font_id,
         bool slides, ZQTrinketStage* stage);

  // Never copied.
  ZQScriptObject* Clone() override { return nullptr; }
  // "priority", the read-only "correct", "question", "answer" and
  // "currentSelection"; the methods "stepBack" and "stepForward", which step
  // as the arrows do, so that a scene can give the arrows keys.
  void RegisterMembers() override;

  // 1 when the choice shown is the answer (compared exactly), which also locks the spinner.
  int32_t Correct();
  // The text of the choice shown (during a slide, of the one coming in); empty without choices.
  std::string CurrentSelection() const;
  const std::string& Question() const { return text_.question; }
  const std::string& Answer() const { return text_.answer; }
  int32_t Priority() const { return priority_; }
  // The arrows' depth becomes `priority` + 1.
  void SetPriority(int32_t priority);
  // The arrows' receivers.
  void StepForward();
  void StepBack();
  // A step asked for from outside the arrows: taken only when the arrow
  // would take a click (no slide running, the spinner not locked).
  void StepWhenFree(int32_t direction);

  int32_t ChoiceCount() const { return static_cast<int32_t>(labels_.size()); }
  // The index of the label shown.
  int32_t Position() const { return position_; }
  bool IsSliding() const { return slide_task_ != nullptr; }
  bool IsLocked() const { return locked_; }
  RPButton* PreviousButton() const { return previous_.Get(); }
  RPButton* NextButton() const { return next_.Get(); }
  RText* QuestionLabel() const { return question_label_.Get(); }
  // The label of choice slot `slot` (in the order they are stepped through); null outside.
  RText* Label(int32_t slot) const;
  // The choice area between the arrows.
  const ZQRect& ChoiceArea() const { return area_; }

 protected:
  void OnDestroy() override;

 private:
  struct Slide {
    int32_t direction;  // +1: the labels move right (stepping forward); -1: left
    int32_t to;         // the position when it ends
  };

  void MakeButtons(int32_t previous_id, int32_t next_id, ZQTrinketStage* stage);
  void MakeLabels(int32_t font_id, bool slides, ZQTrinketStage* stage);
  void Step(int32_t direction);
  void SlideStep();
  // The step is over: the label at `to` shows in the middle, the arrows work again.
  void FinishStep(int32_t to);
  // Moves the label at the current position to the middle of the area and shows it.
  void ShowCurrent();
  void SetReceivers(bool on);
  void EnableArrows();
  void StopSlide();

  LocketText text_;
  // Which choice each label shows, in stepping order.
  std::vector<int32_t> order_;
  ZQRect question_box_;
  ZQWeak<RPButton> previous_;
  ZQWeak<RPButton> next_;
  ZQWeak<RText> question_label_;
  std::vector<ZQWeak<RText>> labels_;
  int32_t position_ = 0;
  int32_t priority_ = kDefaultPriority;
  ZQRect area_;
  uint32_t slide_start_ = 0;
  bool slides_ = false;
  bool locked_ = false;
  Slide slide_{};
  ZQOwned<ZQIdleTask> slide_task_;
};
