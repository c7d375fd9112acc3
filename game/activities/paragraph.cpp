/*
 * Builds a fill-in-the-blanks exercise out of word tiles and runs the dragging between its bank
 * and its blanks. The constructor lays out the bank first, because that settles how wide tiles of
 * each type are, and the paragraph then makes its blanks to the same widths and paints its fixed
 * words straight into the backdrop. From then on the mouse handlers drive everything: a tile's
 * ownership moves from the bank or a blank to the carried slot on mouse-down, and on mouse-up
 * either its word is copied into a blank and the tile destroyed, or the tile rejoins the bank.
 * Script events are fired between these steps, and the code goes on after one only if the activity
 * still exists.
 */
#include "game/activities/paragraph.h"

#include <algorithm>
#include <iterator>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/script/animation.h"
#include "engine/script/canvas_scopes.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/stage.h"
#include "engine/script/text.h"
#include "game/base/font_cache.h"
#include "game/base/random_draw.h"
#include "game/base/text_resource.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"

namespace {

ZQScriptClassRecord paragraph_class;
constexpr uint32_t kAlertFlags = 0x3000;
// The palette index the words are painted in, as the tiles' labels are.
constexpr int32_t kWordColor = 0;

// Only the line gap is optional, so that a missing gap can be told from a gap of 0.
struct ParagraphArgs {
  int32_t bank_id = 0;
  int32_t bank_left = 0;
  int32_t bank_top = 0;
  int32_t bank_width = 0;
  int32_t paragraph_id = 0;
  int32_t paragraph_left = 0;
  int32_t paragraph_top = 0;
  int32_t paragraph_width = 0;
  int32_t answer_id = 0;
  std::optional<int32_t> line_gap;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("bankId", bank_id);
    visit("bankLeft", bank_left);
    visit("bankTop", bank_top);
    visit("bankWidth", bank_width);
    visit("paragraphId", paragraph_id);
    visit("paragraphLeft", paragraph_left);
    visit("paragraphTop", paragraph_top);
    visit("paragraphWidth", paragraph_width);
    visit("answerId", answer_id);
    visit("lineGap", line_gap);
  }
};

// The id is cut to 16 bits. A text that gives no value becomes an empty string, which splits into
// no words, so that part of the activity is simply empty.
std::string TextOf(int32_t id) { return ReadTextResource(static_cast<int16_t>(id)).value_or(std::string()); }

ZQScriptObject* CreateParagraph() {
  const auto args = ReadScriptArgs<ParagraphArgs>();
  // The alert does not stop the creation: the activity is still made, with a gap of 0. Only a
  // missing stage ends it, before anything is allocated.
  if (!args.line_gap) ShowAlert("Incomplete Paragraph parameters!", kAlertFlags, "Alert");
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  Paragraph::Layout layout;
  layout.bank_at = ZQPoint(args.bank_left, args.bank_top);
  layout.bank_width = args.bank_width;
  layout.paragraph_at = ZQPoint(args.paragraph_left, args.paragraph_top);
  layout.paragraph_width = args.paragraph_width;
  layout.line_gap = args.line_gap.value_or(0);
  return new Paragraph(TextOf(args.bank_id), TextOf(args.paragraph_id), TextOf(args.answer_id), layout, stage);
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The type a marker stands for; -1 for any other character.
int32_t TypeOfMarker(char c) {
  const char* markers = Paragraph::kTypeMarkers;
  // The marker array has no terminating zero, so the search is bounded by its length of 3. The
  // index found, such as 1 for '@', also picks the type's tile animation and its entry in the
  // widths.
  const auto* found = std::find(markers, markers + 3, c);
  return found == markers + 3 ? -1 : static_cast<int32_t>(found - markers);
}

// Sizes that are divided by or step a layout: a missing picture gives 0.
int32_t AtLeastOne(int32_t size) { return size < 1 ? 1 : size; }

ZQRect InkOf(const ZQFont& font, std::string_view text) {
  ZQRect ink;
  font.TextBounds(ink, text);
  return ink;
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsSeparator(text[at])) ++at;
    // Separators at the end of the text leave nothing after them, so no empty word is ever added.
    // Callers rely on this when they look at a word's first or last character.
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

// ---- Word tiles ----

int32_t WordBlock::MiddleCountFor(std::string_view text, int32_t tile_id, int32_t font_id) {
  const std::optional<ZQAseqRef> data = ZQAnimation::LoadData(tile_id);
  const ZQSpriteFrame* middle = data ? (*data)->Frame(1) : nullptr;
  const int32_t middle_width = AtLeastOne(middle ? middle->Width() : 0);
  const CachedFont font(static_cast<int16_t>(font_id));
  // The division rounds down and one piece is added: ink 50 wide over middle pieces of 16 gives 50
  // / 16 + 1 = 4 pieces, 64 pixels. Ink of exactly 48 also gives 4, so the middle part is always
  // wider than the word, and ink of width 0 still gets one piece.
  return InkOf(*font, text).Width() / middle_width + 1;
}

WordBlock::WordBlock(std::string text, int32_t tile_id, int32_t font_id, int32_t x, int32_t y, ZQTrinketStage* stage,
                     std::optional<int32_t> middle_count)
    : position_(x, y),
      tile_id_(tile_id),
      font_id_(font_id),
      priority_(Paragraph::kDefaultPriority),
      text_(std::move(text)),
      home_(x, y),
      stage_(stage) {
  // The label has to exist before the pieces are made, since MakePieces is what puts it into the
  // group; Layout then needs both.
  MakeLabel();
  MakePieces(middle_count.value_or(MiddleCountFor(text_, tile_id_, font_id_)));
  Layout();
  SetPriority(priority_);
  SetActive(false);
}

// The mouse handlers are not copied, so a copy that is to be dragged must be given its own. Its
// pieces start at the laid-out position, even if the source has been dragged away from it.
WordBlock::WordBlock(const WordBlock& other)
    : position_(other.position_),
      tile_id_(other.tile_id_),
      font_id_(other.font_id_),
      priority_(other.priority_),
      text_(other.text_),
      type_(other.type_),
      active_(other.active_),
      answer_(other.answer_),
      home_(other.home_),
      stage_(other.stage_) {
  MakeLabel();
  // The count comes from the source and is not measured from the text, so a copy keeps its width
  // even when its word is replaced by a shorter one or by none.
  MakePieces(other.MiddleCount());
  Layout();
  SetPriority(priority_);
  SetActive(active_);
}

WordBlock::~WordBlock() {
  DestroyPieces();
  DestroyObject(label_.Get());
}

// The new label is not yet in the group, at its place or at the tile's depth. Whoever calls this
// must see to all three, as the constructors and SetText do.
void WordBlock::MakeLabel() {
  DestroyObject(label_.Get());
  ZQFont* font = GetFontById(static_cast<int16_t>(font_id_));  // the label's own reference
  auto* label = new RText(text_, InkOf(*font, text_), font, kWordColor, 0, stage_);
  BindScriptClass(label, RText::kClassName);
  label_.Reset(label);
}

void WordBlock::MakePieces(int32_t middle_count) {
  auto* group = new RMultiTrinket;
  group_.Reset(group);
  // Two caps are added to the middle pieces, so 4 middles make 6 pieces; a negative count is taken
  // as 0. The pieces are appended to the list, so this is meant for a tile that has none yet.
  const int32_t count = std::max(middle_count, 0) + 2;
  for (int32_t i = 0; i < count; ++i) {
    RAnimation* piece = RAnimation::Load(tile_id_, kEmbeddedPosition, kEmbeddedPosition, stage_);
    if (!piece) continue;
    // Frame 1 the left cap, 2 the middle, 3 the right cap.
    piece->GoToFrame(i == 0 ? 1 : i == count - 1 ? 3 : 2, true);
    piece->SetTouchy(0);
    // At its depth at once: the stage's list then takes each piece at its near end.
    piece->SetZ(priority_);
    BindScriptClass(piece, RAnimation::kClassName);
    pieces_.emplace_back(piece);
    // The drag limits are fitted once, when the tile is laid out.
    group->AddMember(piece, false, false, false);
  }
  if (RText* label = label_.Get()) group->AddMember(label, false, false, false);
}

void WordBlock::DestroyPieces() {
  DestroyObject(group_.Get());
  for (const ZQWeak<RAnimation>& piece : pieces_) DestroyObject(piece.Get());
  pieces_.clear();
}

std::vector<RAnimation*> WordBlock::Pieces() const {
  std::vector<RAnimation*> pieces;
  for (const ZQWeak<RAnimation>& piece : pieces_) {
    if (RAnimation* living = piece.Get()) pieces.push_back(living);
  }
  return pieces;
}

// Counts the pieces that were loaded, less the two caps: 6 pieces give 4. The size is made signed
// before the subtraction, so a tile with no pieces gives 0 instead of wrapping round.
int32_t WordBlock::MiddleCount() const { return std::max(static_cast<int32_t>(pieces_.size()) - 2, 0); }

void WordBlock::SetText(std::string text) {
  text_ = std::move(text);
  MakeLabel();
  // MakeLabel has destroyed the old label, and the new one must join the group here or it would
  // stay behind when the tile is dragged.
  if (RMultiTrinket* group = group_.Get(); group && label_) group->AddMember(label_.Get(), false, false, false);
  Layout();
}

void WordBlock::Layout() {
  // Starting from the stored position undoes any drag: this is how a tile snaps back.
  int32_t x = position_.X();
  ZQRect pieces = ZQRect::kEmpty;
  for (RAnimation* piece : Pieces()) {
    piece->MoveTo(x, position_.Y());
    // Each piece starts where the one before it ends: from x 100, widths 8, 16, 16 and 8 put the
    // pieces at 100, 108, 124 and 140.
    x = ZQSaturatedSum(x, piece->Bounds().Width());
    pieces = pieces.Union(piece->Bounds());
  }
  if (RText* label = label_.Get()) {
    const ZQRect& b = label->Bounds();
    // With no pieces to lie on, the label is centred on a rectangle without height at the position
    // itself.
    const ZQRect under = pieces.IsNotEmpty() ? pieces : ZQRect(position_.X(), position_.Y(), x, position_.Y());
    const ZQPoint at = CentredIn(under, b);
    label->MoveTo(at.X(), at.Y());
  }
  if (RMultiTrinket* group = group_.Get()) group->FitDragLimits();
  // This also gives a label newly made by SetText its depth, which nothing else on that path does.
  SetPriority(priority_);
}

void WordBlock::SetPriority(int32_t priority) {
  priority_ = priority;
  for (RAnimation* piece : Pieces()) piece->SetZ(priority);
  // The word is one step away from its own pieces: at priority 20 the pieces are at 20 and the
  // label at 21.
  if (RText* label = label_.Get()) label->SetZ(ZQSaturatedSum(priority, 1));
}

void WordBlock::SetActive(bool active) {
  active_ = active;
  if (RMultiTrinket* group = group_.Get()) {
    group->SetMovable(active ? 1 : 0);
    group->SetTouchy(active ? 1 : 0);
  }
}

void WordBlock::SetPosition(const ZQPoint& position) {
  position_ = position;
  Layout();
}

ZQRect WordBlock::Bounds() const {
  RMultiTrinket* group = group_.Get();
  const ZQRegion region = group ? group->Region() : ZQRegion();
  // A tile with nothing to show gives a rectangle of no size at its position. Code that steps a
  // layout by the width therefore raises it to at least 1.
  if (IsEmptyRegion(region)) return ZQRect(position_.X(), position_.Y(), position_.X(), position_.Y());
  return region.Bounds();
}

void WordBlock::SetHandlers(const ZQFunctor* mouse_down, const ZQFunctor* mouse_up) {
  if (RMultiTrinket* group = group_.Get()) {
    group->SetMouseDownHandler(mouse_down);
    group->SetMouseUpHandler(mouse_up);
  }
}

// ---- The activity ----

void Paragraph::Register() { RegisterScriptClass(&paragraph_class, kClassName, CreateParagraph); }
void Paragraph::Unregister() { UnregisterScriptClass(&paragraph_class); }

Paragraph::Paragraph(std::string_view bank_text, std::string_view paragraph_text, std::string_view answer_text,
                     const Layout& layout, ZQTrinketStage* stage)
    : paragraph_at_(layout.paragraph_at),
      paragraph_width_(layout.paragraph_width),
      bank_at_(layout.bank_at),
      bank_width_(layout.bank_width),
      line_gap_(layout.line_gap),
      stage_(stage) {
  if (RAnimation* word_tile = RAnimation::Load(kWordTile, kEmbeddedPosition, kEmbeddedPosition, stage)) {
    // This tile is never shown itself: it serves to measure the frames and to stamp them into the
    // backdrop. If it cannot be loaded, the sizes keep their defaults and the fixed words take up
    // room without being painted.
    word_tile->SetVisible(0);
    template_.Reset(word_tile);
    // PaintWord divides by this width, so it must not be 0.
    middle_width_ = AtLeastOne(word_tile->FrameWidth(1));
    left_width_ = word_tile->FrameWidth(0);
    right_width_ = word_tile->FrameWidth(2);
    tile_height_ = AtLeastOne(word_tile->FrameHeight(0));
  }
  // The reference is held for the activity's life and given back in OnDestroy.
  label_font_ = GetFontById(static_cast<int16_t>(kLabelFont));
  ZQBackdrop* backdrop = stage ? stage->Backdrop() : nullptr;
  background_ = backdrop ? backdrop->Canvas() : nullptr;
  // Every piece of every tile is a trinket: the mouse is looked for once they are all made.
  const ZQHoverHold hold;
  // The bank must come first: it raises the middle count of each type to that of its longest word,
  // and the blanks are made with those counts. A type without bank words keeps a count of 1.
  BuildWordBank(bank_text);
  BuildParagraph(paragraph_text, answer_text);
}

void Paragraph::RegisterMembers() {
  ZQScriptMembers<Paragraph> members(*this);
  members.Event("completedProblem")
      .Event("incompletedProblem")
      .Event("filledSlot")
      .Event("pickupBlock")
      .Event("placedBlock")
      .Event("returnedBlock")
      .Method("deleteHeader", [](Paragraph& paragraph) { paragraph.DeleteBank(); })
      .Property("priority", &Paragraph::SetPriority, &Paragraph::Priority);
}

void Paragraph::BuildWordBank(std::string_view text) {
  // The words first: each tile is then made once, as wide as its type's widest.
  struct BankWord {
    std::string text;
    int32_t type;
  };
  std::vector<BankWord> words;
  for (std::string& word : SplitWords(text)) {
    const int32_t type = TypeOfMarker(word.back());
    // A marker alone marks no word: it would make an empty tile that fills nothing.
    if (type < 0 || word.size() == 1) {
      ShowAlert("Distractor missing character type!", kAlertFlags, "Alert");
      continue;
    }
    // Only the word itself is measured and shown: "cat*" becomes "cat" of type 0.
    word.pop_back();
    WidestOf(type) = std::max(WidestOf(type), WordBlock::MiddleCountFor(word, kTypeTiles[type], kLabelFont));
    words.push_back(BankWord{std::move(word), type});
  }

  // The tiles in random order, rows from the bank's top left; a row that is
  // full starts another one tile lower.
  std::vector<int32_t> row_widths{0};
  // Holds the row of each tile at the tile's own index in the bank, for the centring pass below. A
  // row's full width is known only once all its tiles are placed.
  std::vector<size_t> rows;
  ZQPoint at = bank_at_;
  while (!words.empty()) {
    const auto pick = static_cast<size_t>(RandomExcept(static_cast<int32_t>(words.size()), -1));
    BankWord word = std::move(words[pick]);
    // A drawn word leaves the list, so each word gets exactly one tile and the loop ends.
    words.erase(words.begin() + static_cast<ptrdiff_t>(pick));
    auto tile = std::make_unique<WordBlock>(std::move(word.text), kTypeTiles[word.type], kLabelFont, bank_at_.X(),
                                            bank_at_.Y(), stage_, WidestOf(word.type));
    tile->SetType(word.type);
    tile->SetActive(true);
    tile->SetPriority(priority_);
    const ZQRect bounds = tile->Bounds();
    const int32_t width = AtLeastOne(bounds.Width());
    // A tile wider than the bank stands alone in its row.
    if (row_widths.back() > 0 && int64_t{at.X()} + width > int64_t{bank_at_.X()} + bank_width_) {
      // In a bank that starts at 158 and is 330 wide, the right edge is 488: a tile 80 wide at x
      // 420 would end at 500 and so opens a new row. The step down is the height of the tile that
      // opens it.
      at = ZQPoint(bank_at_.X(), ZQSaturatedSum(at.Y(), AtLeastOne(bounds.Height())));
      row_widths.push_back(0);
    }
    tile->SetPosition(at);
    tile->SetHome(at);
    at = ZQPoint(ZQSaturatedSum(at.X(), width), at.Y());
    row_widths.back() = ZQSaturatedSum(row_widths.back(), width);
    rows.push_back(row_widths.size() - 1);
    Attach(*tile);
    bank_.push_back(std::move(tile));
  }
  // Each row is centred in the bank.
  for (size_t i = 0; i < bank_.size(); ++i) {
    WordBlock& tile = *bank_[i];
    // A row 250 wide in a bank of 330 moves right by 40. A row wider than the bank gets a negative
    // shift and sticks out equally on both sides: 140 in 100 moves left by 20.
    const int64_t shift = (int64_t{bank_width_} - row_widths[rows[i]]) / 2;
    const ZQPoint home(ZQSaturatedSum(tile.Home().X(), shift), tile.Home().Y());
    // The home moves along with the position, or a returned tile would go to its place from before
    // the centring.
    tile.SetHome(home);
    tile.SetPosition(home);
  }
}

void Paragraph::BuildParagraph(std::string_view text, std::string_view answers) {
  const std::vector<std::string> answer_words = SplitWords(answers);
  size_t next_answer = 0;
  running_ = paragraph_at_;
  line_ = 1;
  for (const std::string& word : SplitWords(text)) {
    const int32_t type = TypeOfMarker(word.front());
    if (type < 0) {
      PaintWord(word);
      continue;
    }
    // The blank is an ordinary tile without a word, as wide as the bank's tiles of its type. It
    // stays inactive, and so cannot be dragged, until FillBlank gives it a word.
    auto blank = std::make_unique<WordBlock>(std::string(), kTypeTiles[type], kLabelFont, running_.X(), running_.Y(),
                                             stage_, WidestOf(type));
    blank->SetType(type);
    // Answers that run out leave blanks that nothing fills rightly.
    blank->SetAnswer(next_answer < answer_words.size() ? answer_words[next_answer++] : std::string());
    blank->SetPriority(priority_);
    const int32_t width = AtLeastOne(blank->Bounds().Width());
    WrapFor(width);
    // The blank was made before its width was known, and WrapFor may since have started a new
    // line, so it is placed again.
    blank->SetPosition(running_);
    running_ = ZQPoint(ZQSaturatedSum(running_.X(), width), running_.Y());
    blanks_.push_back(std::move(blank));
  }
}

void Paragraph::WrapFor(int32_t width) {
  // A tile wider than the paragraph stands alone on its line.
  if (running_.X() == paragraph_at_.X() ||
      int64_t{running_.X()} + width <= int64_t{paragraph_at_.X()} + paragraph_width_) {
    return;
  }
  ++line_;
  int64_t y = int64_t{running_.Y()} + tile_height_;
  if (line_ % 2 == 1) y += line_gap_;
  running_ = ZQPoint(paragraph_at_.X(), ZQSaturate(y));
}

void Paragraph::PaintWord(const std::string& word) {
  const ZQRect ink = InkOf(*label_font_, word);
  // The same sizing as MiddleCountFor, with the width measured once for all the words. Ink 50 wide
  // over middles of 16 needs 4; with caps of 8 the whole tile is 80 wide.
  const int32_t middles = ink.Width() / middle_width_ + 1;
  const int32_t width = left_width_ + right_width_ + middles * middle_width_;
  WrapFor(AtLeastOne(width));
  const ZQPoint at = running_;
  // The place is taken up before the check for something to paint with, so the blanks land in the
  // same spots whether or not the words can be painted.
  running_ = ZQPoint(ZQSaturatedSum(running_.X(), AtLeastOne(width)), running_.Y());
  RAnimation* word_tile = template_.Get();
  if (!word_tile || !background_) return;
  // The backdrop's canvas is shared: its font and colours come back afterwards.
  const ZQCanvasStateScope saved(*background_);
  int64_t x = at.X();
  // Frames are counted from 0 here, while GoToFrame in MakePieces counts the same three from 1.
  word_tile->DrawFrameIndex(0, ZQSaturate(x), at.Y(), *background_);
  x += left_width_;
  for (int32_t i = 0; i < middles; ++i, x += middle_width_) {
    word_tile->DrawFrameIndex(1, ZQSaturate(x), at.Y(), *background_);
  }
  word_tile->DrawFrameIndex(2, ZQSaturate(x), at.Y(), *background_);
  background_->SetFont(label_font_);
  background_->SetTextColor(ZQColor(kWordColor));
  // The text is placed by its baseline, so the ascent is added to the centred top. In a tile 30
  // high at y 100, ink 12 high and an ascent of 11 give 100 + 9 + 11 = 120.
  background_->DrawText(
      ZQSaturatedSum(at.X(), (int64_t{width} - ink.Width()) / 2),
      ZQSaturate(int64_t{at.Y()} + (int64_t{tile_height_} - ink.Height()) / 2 + label_font_->Ascent()), word);
  ShowPainted(ZQRect::Placed(at.X(), at.Y(), width, tile_height_));
}

void Paragraph::ShowPainted(const ZQRect& painted) {
  if (!stage_) return;
  stage_->AddPendingRegion(RegionOfRect(painted));
  stage_->MarkDirty();
}

void Paragraph::Attach(WordBlock& block) {
  // The handlers know the tile by its address, which stays the same while its unique_ptr moves
  // between the bank, the blanks and the carried slot.
  WordBlock* tile = &block;
  const ZQOwnerCall<Paragraph> pick_up(this, [tile](Paragraph& paragraph) { paragraph.PickUp(tile); });
  const ZQOwnerCall<Paragraph> drop(this, [tile](Paragraph& paragraph) { paragraph.Drop(tile); });
  block.SetHandlers(&pick_up, &drop);
}

// A tile being carried keeps its raised priority and takes the new one when it is dropped.
void Paragraph::SetPriority(int32_t priority) {
  priority_ = priority;
  for (const auto& tile : bank_) tile->SetPriority(priority);
  for (const auto& blank : blanks_) blank->SetPriority(priority);
}

// A carried tile and the words already in blanks are not in this list, so they stay.
void Paragraph::DeleteBank() { bank_.clear(); }

bool Paragraph::Fire(const char* event) {
  FireScriptEvent(event);
  // Reading the object after the event is possible only while a dispatch scope keeps its memory,
  // so callers must run under the one opened in PickUp or Drop.
  return !IsGone();
}

void Paragraph::PickUp(WordBlock* block) {
  // The handlers may destroy the activity; its memory lasts until this returns.
  const ZQDispatchScope dispatch;
  // A tile may still be carried if its drop never came. It goes back to the bank first, so if it
  // is the very tile now pressed, the search below finds it there.
  if (carried_) ReturnCarriedQuietly();
  auto owns = [block](const std::unique_ptr<WordBlock>& held) { return held.get() == block; };
  if (auto in_blank = std::find_if(blanks_.begin(), blanks_.end(), owns); in_blank != blanks_.end()) {
    // An empty blank takes the word's place.
    auto copy = std::make_unique<WordBlock>(*block);
    // The copy keeps the blank's type, answer and width; only the word is taken out.
    copy->SetText(std::string());
    copy->SetActive(false);
    copy->SetPriority(priority_);
    // The pressed tile itself becomes the carried one, so the drag goes on with the same group.
    // The copy takes over its index, which keeps the blanks in paragraph order.
    carried_ = std::move(*in_blank);
    *in_blank = std::move(copy);
  } else if (auto in_bank = std::find_if(bank_.begin(), bank_.end(), owns); in_bank != bank_.end()) {
    carried_ = std::move(*in_bank);
    bank_.erase(in_bank);
  } else {
    return;
  }
  // Doubling sets the carried tile apart from the others: at priority 20 its pieces go to 40 and
  // its label to 41.
  carried_->SetPriority(ZQSaturate(int64_t{2} * priority_));
  Fire("pickupBlock");
}

void Paragraph::Drop(WordBlock* block) {
  const ZQDispatchScope dispatch;
  if (!carried_ || carried_.get() != block) return;
  carried_->SetPriority(priority_);
  const ZQRect bounds = carried_->Bounds();
  // The bank zone is tested before the blanks, so it wins where a tile touches both.
  if (bounds.Overlaps(kBankZone)) return ReturnCarried();
  for (const auto& blank : blanks_) {
    // Any overlap is enough, and a tile that touches several fitting blanks goes to the first in
    // paragraph order.
    if (blank->IsEmpty() && blank->Type() == carried_->Type() && blank->Bounds().Overlaps(bounds)) {
      FillBlank(*blank);
      if (Fire("placedBlock")) CheckAnswers();
      return;
    }
  }
  // The empty blank it was taken from takes it back.
  for (const auto& blank : blanks_) {
    // Dragging does not change the position, so a tile taken from a blank still has that blank's
    // position, wherever it was dropped.
    if (blank->IsEmpty() && blank->Position() == carried_->Position()) {
      FillBlank(*blank);
      Fire("returnedBlock");
      return;
    }
  }
  ReturnCarried();
}

void Paragraph::FillBlank(WordBlock& blank) {
  blank.SetText(carried_->Text());
  blank.SetActive(true);
  Attach(blank);
  // The blank takes the tile's place in the bank as its home, so a word dragged out of it again
  // can go back there.
  blank.SetHome(carried_->Home());
  // The tile goes inside its own group's mouse-up handler, which lives until it returns.
  carried_->SetHandlers(nullptr, nullptr);
  // This destroys the tile that Drop was called with, so its pointer must not be used afterwards;
  // Drop has read the bounds it needs before.
  carried_.reset();
}

void Paragraph::ReturnCarried() {
  ReturnCarriedQuietly();
  Fire("returnedBlock");
}

// There must be a carried tile. It joins the end of the list, which does no harm since its place
// on the stage comes from its home and not from its index.
void Paragraph::ReturnCarriedQuietly() {
  carried_->SetPriority(priority_);
  carried_->ReturnHome();
  bank_.push_back(std::move(carried_));
}

void Paragraph::CheckAnswers() {
  if (std::any_of(blanks_.begin(), blanks_.end(), [](const auto& blank) { return blank->IsEmpty(); })) return;
  // With two of three words right, "filledSlot" fires twice and then "incompletedProblem" once.
  bool all_right = true;
  // By index: the handlers may change the bank, and the blanks go with the activity.
  for (size_t i = 0; i < blanks_.size(); ++i) {
    WordBlock& blank = *blanks_[i];
    if (!blank.IsCorrect()) {
      all_right = false;
      continue;
    }
    blank.SetHandlers(nullptr, nullptr);
    blank.SetActive(false);
    // If the handler destroyed the activity, OnDestroy has emptied the blanks, so neither the loop
    // nor the closing event may go on.
    if (!Fire("filledSlot")) return;
  }
  Fire(all_right ? "completedProblem" : "incompletedProblem");
}

void Paragraph::OnDestroy() {
  const ZQHoverHold hold;
  DestroyObject(template_.Get());
  ReleaseFont(label_font_);
  label_font_ = nullptr;
  // The tiles go now and not with the object's memory, which may last until a running handler
  // returns.
  bank_.clear();
  blanks_.clear();
  // The activity may be destroyed from "pickupBlock", inside the carried tile's own mouse handler,
  // so the handlers are cleared before the tile goes, as in FillBlank.
  if (carried_) carried_->SetHandlers(nullptr, nullptr);
  carried_.reset();
}
