/*
 * Shows a scrolling list of names with scores and lets a player find, add or delete a name by
 * typing. The typed text drives a mode: browsing turns into matching while some entry begins with
 * the text, and into naming a new entry in place when none does; a script can also start a new
 * entry itself. The highlight, the top row and the validity flag are shared by typing, scrolling,
 * the mouse and drawing, so each change of the entries has to bring them back in step. In-place
 * typing relies on the entries standing in byte order of their names.
 */
#include "game/objects/score_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/input.h"
#include "engine/platform/stream.h"
#include "engine/script/canvas_scopes.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"

namespace {

ZQScriptClassRecord sel_list_class;

// Only positive scores are capped at this; negative ones are shown in full.
constexpr int32_t kLargestScore = 9999999;
// Where names start, from the list's left edge.
constexpr int32_t kNameIndent = 10;

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strcmp and strncmp order: bytes as unsigned.
int Compare(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  const int order = std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Entries are stored in this cut form, so a name has to be cut before it is compared with them.
std::string_view Cut(std::string_view name) { return name.substr(0, RSelList::kLongestName); }

}  // namespace

std::string FormatListScore(int32_t score) {
  // Held in 64 bits so that the smallest 32-bit score can be negated without overflow.
  const int64_t shown = std::min<int64_t>(score, kLargestScore);
  const std::string digits = std::to_string(shown < 0 ? -shown : shown);
  // Commas between groups of three from the right, two at most.
  const size_t commas = std::min<size_t>((digits.size() - 1) / 3, 2);
  // The head takes what the comma groups leave: 1234567 has two commas and a head of 1, giving
  // "1,234,567". With the limit of two commas, -2147483648 has a head of four digits and gives
  // "-2147,483,648".
  const size_t head = digits.size() - 3 * commas;
  std::string text = shown < 0 ? "-" : "";
  text.append(digits, 0, head);
  for (size_t group = head; group < digits.size(); group += 3) {
    text.push_back(',');
    text.append(digits, group, 3);
  }
  return text;
}

RSelList::RSelList(ZQTrinketStage* stage, int32_t x, int32_t y, int32_t width, int32_t height)
    : ZQTrinket(stage, kRedrawExactRegion), font_(std::make_unique<ZQSysFont>()) {
  SetTouchy(1);
  SetMovable(0);
  SetBoundsRect(ZQRect::Placed(x, y, width, height));
  // The line height must be known before a mouse position can be turned into a row.
  MeasureLines();
}

void RSelList::OnDestroy() {
  // The canvas may still point at the font that this list owns and is about to free.
  LetGoOfFont();
  ZQTrinket::OnDestroy();
}

// ---- Fonts ----

void RSelList::LetGoOfFont() {
  ZQCanvas* canvas = StageCanvas();
  // Clears the canvas font only when it is this list's own; a font set by another object stays.
  if (canvas && canvas->GetFont() == font_.get()) canvas->SetFont(nullptr);
}

// At least 1, because RowUnderMouse divides by it.
void RSelList::MeasureLines() { line_height_ = std::max(font_->Ascent() + font_->Descent() + font_->Leading(), 1); }

void RSelList::ReplaceFont(std::unique_ptr<ZQFont> font) {
  // Must come before the assignment, which frees the old font.
  LetGoOfFont();
  font_ = std::move(font);
  MeasureLines();
  MarkForRedraw();
}

void RSelList::SetTextFont(std::string_view face_name) { ReplaceFont(std::make_unique<ZQTTFont>(face_name)); }

void RSelList::SetTextFontId(int32_t id) {
  // A bad id, a missing resource or an empty font leaves the current font in use.
  if (id < 1 || id > 32767) return;
  const std::unique_ptr<ZQIStream> stream(LoadServedResource(id, "NFNT"));
  if (!stream) return;
  auto font = std::make_unique<ZQNFNTFont>(stream.get());
  if (!font->IsEmpty()) ReplaceFont(std::move(font));
}

void RSelList::SetVisibleLines(int32_t lines) {
  if (lines < 1) return;
  visible_lines_ = lines;
  MarkForRedraw();
}

// ---- Entries ----

int32_t RSelList::FirstBeginningWith(std::string_view prefix, int32_t skip) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (i != skip && std::string_view(entries_[static_cast<size_t>(i)].name).starts_with(prefix)) return i;
  }
  return -1;
}

bool RSelList::OtherEntryNamed(std::string_view name, int32_t skip) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (i != skip && entries_[static_cast<size_t>(i)].name == name) return true;
  }
  return false;
}

// The index must lie between 0 and Count(), where Count() appends; the callers see to that.
void RSelList::InsertEntry(int32_t index, std::string_view name, int32_t score, int32_t kind) {
  entries_.insert(entries_.begin() + index, SelListEntry{std::string(Cut(name)), score, kind});
}

void RSelList::RemoveEntry(int32_t index) {
  // An index outside the list is ignored, so callers may pass a highlight that names no entry.
  if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

// Empty while the entry is not valid, for instance when a new name repeats an existing one.
std::string RSelList::CurrentEntry() const {
  return entry_is_valid_ && HasHighlighted() ? entries_[static_cast<size_t>(highlighted_)].name : std::string();
}

void RSelList::Recentre() {
  // With 20 entries and 10 visible lines, a highlight at 17 gives 12, cut to 10 so that the last
  // page is full. A highlight at 2 gives -3, raised to 0. The limit at 0 comes last because a list
  // shorter than the view makes the other limit negative.
  top_ = highlighted_ - visible_lines_ / 2;
  top_ = std::min(top_, Count() - visible_lines_);
  top_ = std::max(top_, 0);
}

bool RSelList::Fire(const char* event) {
  // The scope lasts until after the IsGone check, since a handler may destroy the list. The
  // callers here do nothing more with the list once an event has fired.
  ZQDispatchScope dispatch;
  FireScriptEvent(event);
  return !IsGone();
}

// ---- Typing ----

void RSelList::AddChar(std::string_view text) {
  if (text.empty() || typed_.size() >= kLongestName) return;
  char c = text.front();
  const bool word_start = typed_.empty() || typed_.back() == ' ';
  // No space at the start and no two in a row.
  if (c == ' ' && word_start) return;
  // Words are capitalised as they are typed, so "anna lee" becomes "Anna Lee". The search compares
  // exact bytes and therefore finds names stored in that form.
  typed_ += word_start ? ToUpper(c) : ToLower(c);

  if (mode_ == kNewInPlace || mode_ == kNewFirst) {
    // Naming needs an entry to write into, so one is appended when the highlight stands on none.
    if (!HasHighlighted()) {
      if (Count() >= kMostEntries) return;
      highlighted_ = Count();
      InsertEntry(highlighted_, "", 0, 1);
    }
    entries_[static_cast<size_t>(highlighted_)].name = typed_;
    // In this mode a name that another entry already has stays on show but is not valid.
    if (mode_ == kNewFirst) entry_is_valid_ = !OtherEntryNamed(typed_, highlighted_);
    MarkForRedraw();
    return;
  }
  if (mode_ != kBrowsing && mode_ != kMatching) return;
  int32_t place = 0;
  // Compares only as much of each name as has been typed, and stops at the first that is not
  // smaller. With Adam, Anna and Bob, "An" stops at Anna and matches. "Ang" also stops at Anna but
  // does not match, so the new entry goes in before her and the order holds.
  while (place < Count() &&
         Compare(std::string_view(entries_[static_cast<size_t>(place)].name).substr(0, typed_.size()), typed_) < 0) {
    ++place;
  }
  if (place < Count() && std::string_view(entries_[static_cast<size_t>(place)].name).starts_with(typed_)) {
    mode_ = kMatching;
    highlighted_ = place;
  } else if (Count() >= kMostEntries) {
    // Takes the character back, as no entry begins with the longer text and there is no room for a
    // new one.
    typed_.pop_back();
    Fire("listFull");
    return;
  } else {
    // Further characters only rename this entry: no other begins with the text, so a longer one
    // still belongs at the same place.
    mode_ = kNewInPlace;
    InsertEntry(place, typed_, 0, 1);
    highlighted_ = place;
  }
  if (!HighlightInView()) Recentre();
  entry_is_valid_ = true;
  MarkForRedraw();
}

// Undoes one typed character and steps the mode back where the shorter text calls for it: from a
// new entry to a match, or to browsing once nothing is left.
void RSelList::DeleteChar() {
  if (!typed_.empty()) typed_.pop_back();
  switch (mode_) {
    case kMatching:
      if (typed_.empty()) {
        mode_ = kBrowsing;
      } else {
        // A shorter text still matches what the longer one did.
        const int32_t found = FirstBeginningWith(typed_);
        if (found >= 0) highlighted_ = found;
        if (!HighlightInView()) Recentre();
        entry_is_valid_ = Count() >= 1;
      }
      break;
    case kNewInPlace:
      if (typed_.empty()) {
        // The new entry existed only for the typed text, so it goes with the last character and
        // the list returns to its top.
        RemoveEntry(highlighted_);
        mode_ = kBrowsing;
        top_ = 0;
        highlighted_ = 0;
        entry_is_valid_ = Count() >= 1;
      } else if (const int32_t other = FirstBeginningWith(typed_, highlighted_); other >= 0) {
        // The shorter text fits an existing entry again, so the provisional one is dropped. With
        // "Ang" at 1 and Anna at 2, deleting the "g" finds 2; the removal shifts Anna down, and
        // the highlight becomes 1.
        RemoveEntry(highlighted_);
        mode_ = kMatching;
        highlighted_ = other > highlighted_ ? other - 1 : other;
        if (!HighlightInView()) Recentre();
        entry_is_valid_ = true;
      } else {
        if (HasHighlighted()) entries_[static_cast<size_t>(highlighted_)].name = typed_;
        entry_is_valid_ = true;
      }
      break;
    case kNewFirst:
      if (typed_.empty()) {
        // Deleting with nothing typed cancels the new entry. The highlight keeps its number and so
        // falls on the entry that followed, or on the last one if none did.
        RemoveEntry(highlighted_);
        mode_ = kBrowsing;
        if (highlighted_ >= Count()) highlighted_ = std::max(Count() - 1, 0);
        if (!HighlightInView()) Recentre();
        entry_is_valid_ = Count() >= 1;
      } else {
        if (HasHighlighted()) entries_[static_cast<size_t>(highlighted_)].name = typed_;
        // Checked again after each deletion, because a shorter name may now repeat another entry
        // or no longer do so.
        entry_is_valid_ = !OtherEntryNamed(typed_, highlighted_);
      }
      break;
    default: return;  // browsing: only the typed text changes
  }
  MarkForRedraw();
}

// ---- Entries from scripts ----

void RSelList::AddListEntry(std::string_view name, int32_t score, int32_t kind) {
  if (Count() >= kMostEntries) {
    Fire("listFull");
    return;
  }
  name = Cut(name);
  int32_t place = 0;
  while (place < Count() && Compare(entries_[static_cast<size_t>(place)].name, name) < 0) ++place;
  // Asked before the insertion: in an empty list a highlight of 0 names nothing, and it should
  // then fall on the new entry instead of moving past it.
  const bool highlight_names_an_entry = HasHighlighted();
  InsertEntry(place, name, score, kind);
  // The highlighted entry (found, browsed to or being named) keeps the highlight.
  if (highlight_names_an_entry && place <= highlighted_) ++highlighted_;
  // In the other modes the flag speaks of the text being typed, which this insertion leaves alone.
  if (mode_ == kBrowsing) entry_is_valid_ = true;
  if (Count() <= visible_lines_ || (place >= top_ && place < ViewEnd())) MarkForRedraw();
}

void RSelList::DeleteEntry() {
  if (entries_.empty()) return;
  // Only a stored entry is reported as deleted; dropping one that is still being named is not.
  // Flag and name stay readable until the next deletion, and a call on an empty list does not
  // touch them.
  notify_deleted_ = (mode_ == kBrowsing || mode_ == kMatching) && HasHighlighted();
  // Copied before the removal, which destroys the name.
  if (notify_deleted_) deleted_name_ = entries_[static_cast<size_t>(highlighted_)].name;
  RemoveEntry(highlighted_);
  mode_ = kBrowsing;
  if (highlighted_ >= Count()) highlighted_ = std::max(Count() - 1, 0);
  // Recentres also when the shorter list would leave blank rows below its last entry.
  if (!HighlightInView() || top_ > Count() - visible_lines_) Recentre();
  typed_.clear();
  entry_is_valid_ = Count() >= 1;
  MarkForRedraw();
}

void RSelList::StartNewEntry() {
  if (mode_ == kNewInPlace) {
    // The entry is already there, so only the rule for it changes: from here on a repeated name
    // makes it invalid.
    mode_ = kNewFirst;
    return;
  }
  if (mode_ != kBrowsing && mode_ != kMatching) return;
  if (Count() >= kMostEntries) {
    Fire("listFull");
    return;
  }
  if (mode_ == kBrowsing) {
    InsertEntry(0, "", 0, 1);
    highlighted_ = 0;
    top_ = 0;
    // A blank name is not valid until something has been typed.
    entry_is_valid_ = false;
  } else {
    // Typed "Ann" with Anna highlighted makes a valid new entry; with Ann highlighted it starts
    // out invalid, as the name is taken.
    entry_is_valid_ = !HasHighlighted() || entries_[static_cast<size_t>(highlighted_)].name != typed_;
    // The insertion needs a place from 0 to Count(), which the highlight alone does not promise.
    highlighted_ = std::clamp(highlighted_, 0, Count());
    InsertEntry(highlighted_, typed_, 0, 1);
  }
  mode_ = kNewFirst;
  MarkForRedraw();
}

void RSelList::SetCurrentEntry(std::string_view text) {
  // Ignored while the player is typing, since moving the highlight would part it from the typed
  // text.
  if (mode_ != kBrowsing) return;
  const int32_t found = FirstBeginningWith(text);
  if (found < 0) {
    highlighted_ = 0;
    return;
  }
  highlighted_ = found;
  Recentre();
  MarkForRedraw();
}

// ---- Moving and scrolling, while browsing ----

void RSelList::MoveHighlightDown() {
  if (mode_ != kBrowsing) return;
  if (highlighted_ < Count() - 1) {
    ++highlighted_;
    // Leaving the view puts the highlight in the middle instead of scrolling by one line.
    if (highlighted_ == ViewEnd()) Recentre();
    MarkForRedraw();
  }
  // The text is dropped even at the end of the list, so the next character starts a new search.
  typed_.clear();
}

void RSelList::MoveHighlightUp() {
  if (mode_ != kBrowsing) return;
  if (highlighted_ > 0) {
    --highlighted_;
    if (highlighted_ < top_) Recentre();
    MarkForRedraw();
  }
  typed_.clear();
}

void RSelList::ScrollLineDown() {
  if (mode_ != kBrowsing || top_ >= Count() - visible_lines_) return;
  ++top_;
  // The highlight stays in view: when its row scrolls off the top, it moves to the new top row.
  highlighted_ = std::max(highlighted_, top_);
  MarkForRedraw();
}

void RSelList::ScrollLineUp() {
  if (mode_ != kBrowsing || top_ <= 0) return;
  // Must be tested before the top moves, because the end of the view moves with it. A highlight on
  // the last visible row would otherwise drop out of view.
  if (highlighted_ == ViewEnd() - 1) --highlighted_;
  --top_;
  MarkForRedraw();
}

void RSelList::ScrollPageDown() {
  if (mode_ != kBrowsing || top_ >= Count() - visible_lines_) return;
  // The last page stays full: with 25 entries, 10 visible lines and the top at 10, the new top is
  // 15 and not 20.
  top_ = static_cast<int32_t>(std::min<int64_t>(ViewEnd(), Count() - visible_lines_));
  highlighted_ = std::max(highlighted_, top_);
  MarkForRedraw();
}

void RSelList::ScrollPageUp() {
  if (mode_ != kBrowsing || top_ < 1) return;
  top_ = std::max(top_ - visible_lines_, 0);
  // Uses the end of the view after the move: going from top 15 to 5 with 10 lines brings a
  // highlight at 18 back to 14.
  highlighted_ = static_cast<int32_t>(std::min<int64_t>(highlighted_, ViewEnd() - 1));
  MarkForRedraw();
}

// ---- The mouse ----

int32_t RSelList::RowUnderMouse() const {
  const ZQPoint point = GetEventMousePosition();
  if (!Bounds().ContainsPoint(point)) return -1;
  // Rows start one descent below the list's top, as DrawRow paints them. With a line height of 12
  // and a descent of 3, an offset of 15 gives row 1. An offset of 1 gives -2 / 12, which truncates
  // to row 0, so the strip above the first row counts as part of it.
  const int64_t row = (int64_t{point.Y()} - Y() - font_->Descent()) / line_height_;
  return row >= 0 && row < visible_lines_ && row < Count() && top_ + row < Count() ? static_cast<int32_t>(row) : -1;
}

void RSelList::MouseDown() {
  // A click may not move the highlight away from an entry that is still being named.
  if (disabled_ || mode_ == kNewInPlace || mode_ == kNewFirst) return;
  const int32_t row = RowUnderMouse();
  if (row < 0) return;
  // A click ends a search, so the typed text goes too.
  mode_ = kBrowsing;
  highlighted_ = top_ + row;
  typed_.clear();
  MarkForRedraw();
}

void RSelList::DoubleClick() {
  // Does not move the highlight itself; that is left to MouseDown.
  if (disabled_ || mode_ == kNewInPlace || mode_ == kNewFirst || RowUnderMouse() < 0) return;
  Fire("entrySelected");
}

// ---- Drawing ----

void RSelList::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  // The scopes give the canvas back its state and clip when drawing ends.
  const ZQCanvasStateScope state(*canvas);
  const ZQClipScope clip(*canvas, Bounds());
  canvas->SetFillEnabled(true);
  canvas->SetFrameEnabled(false);
  canvas->SetFillColor(ZQColor(list_background_));
  canvas->DrawRect(Bounds());
  canvas->SetFont(font_.get());
  // Rows past the entries and the highlight show only the background.
  const int64_t end = std::min<int64_t>(ViewEnd(), std::max(Count(), highlighted_ + 1));
  for (int32_t position = top_; position < end; ++position) DrawRow(*canvas, position);
}

void RSelList::DrawRow(ZQCanvas& canvas, int32_t position) {
  const int32_t row = position - top_;
  // Text stands on the lower edge of its line. At Y 100 with a line height of 12 and a descent of
  // 3, the first baseline is 112 and the bar runs from 103 to 115, leaving room for the
  // descenders.
  const int32_t baseline = ZQSaturate(Y() + (int64_t{row} + 1) * line_height_);
  const bool present = position < Count();
  const std::string name = present ? entries_[static_cast<size_t>(position)].name : std::string();
  if (position == highlighted_) {
    const int32_t row_top = ZQSaturate(Y() + int64_t{row} * line_height_ + font_->Descent());
    canvas.SetFillColor(ZQColor(highlighted_background_));
    canvas.DrawRect(ZQRect(X(), row_top, Bounds().Right(), ZQSaturatedSum(row_top, line_height_)));
    if (present) {
      canvas.SetTextColor(ZQColor(mode_ == kBrowsing || mode_ == kMatching ? selected_text_ : matched_text_));
      canvas.DrawText(ZQSaturatedSum(X(), kNameIndent), baseline, name);
      // The typed text is drawn again over the start of the name in the matched colour. The two
      // coincide because the name begins with exactly that text.
      if (mode_ == kMatching) {
        canvas.SetTextColor(ZQColor(matched_text_));
        canvas.DrawText(ZQSaturatedSum(X(), kNameIndent), baseline, typed_);
      }
    }
  } else if (present) {
    canvas.SetTextColor(ZQColor(normal_text_));
    canvas.DrawText(ZQSaturatedSum(X(), kNameIndent), baseline, name);
  }
  if (present && show_score_and_rank_) {
    // Takes the text colour last set for the name, and ends at the list's right edge whatever its
    // width.
    const std::string score = FormatListScore(entries_[static_cast<size_t>(position)].score);
    canvas.DrawText(ZQSaturatedSum(Bounds().Right(), -int64_t{font_->TextWidth(score)}), baseline, score);
  }
}

// ---- Script members ----

namespace {

struct EntryArgs {
  std::string name;
  int32_t score = 0;
  int32_t kind = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("score", score);
    visit("kind", kind);
  }
};

struct TextArgs {
  std::string text;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
  }
};

struct PlaceArgs {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
    visit("y", y);
    visit("width", width);
    visit("height", height);
  }
};

}  // namespace

// Binds script names to the methods and fields above. The "can..." properties repeat the
// conditions that the methods test, so a change to one side has to be made on the other.
void RSelList::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RSelList> members(*this);
  members.WriteOnlyProperty("maxPoints", [](RSelList& list, int32_t points) { list.max_points_ = points; })
      .WriteOnlyProperty("rankID", [](RSelList& list, int32_t id) { list.rank_id_ = id; })
      .WriteOnlyProperty("showScoreAndRank",
                         [](RSelList& list, int32_t on) {
                           list.show_score_and_rank_ = on != 0;
                           list.MarkForRedraw();
                         })
      .ReadOnlyProperty("canAddChar", [](RSelList& list) { return list.typed_.size() < kLongestName; })
      .ReadOnlyProperty("canDeleteChar", [](RSelList& list) { return list.mode_ == kNewFirst || !list.typed_.empty(); })
      .ReadOnlyProperty("canMoveHighlightDown",
                        [](RSelList& list) { return list.mode_ == kBrowsing && list.highlighted_ < list.Count() - 1; })
      .ReadOnlyProperty("canMoveHighlightUp",
                        [](RSelList& list) { return list.mode_ == kBrowsing && list.highlighted_ > 0; })
      .ReadOnlyProperty(
          "canScrollListDown",
          [](RSelList& list) { return list.mode_ == kBrowsing && list.top_ < list.Count() - list.visible_lines_; })
      .ReadOnlyProperty("canScrollListUp", [](RSelList& list) { return list.mode_ == kBrowsing && list.top_ > 0; })
      .Property(
          "currentEntry", [](RSelList& list, const char* text) { list.SetCurrentEntry(text); },
          [](RSelList& list) { return list.CurrentEntry(); })
      .ReadOnlyProperty("deletedEntry",
                        [](RSelList& list) { return list.notify_deleted_ ? list.deleted_name_ : std::string(); })
      .ReadOnlyProperty("entryIsNew",
                        [](RSelList& list) { return list.mode_ == kNewInPlace || list.mode_ == kNewFirst; })
      .ReadOnlyProperty("entryIsValid", [](RSelList& list) { return list.entry_is_valid_; })
      .ReadOnlyProperty("listIsFull", [](RSelList& list) { return list.Count() == kMostEntries; })
      .ReadOnlyProperty("notifyDeleted", [](RSelList& list) { return list.notify_deleted_; });
  // The colours: palette indices; a new one redraws the list.
  for (const auto& [name, member] :
       {std::pair{"highlightedBackgroundColor", &RSelList::highlighted_background_},
        std::pair{"listBackgroundColor", &RSelList::list_background_},
        std::pair{"matchedTextColor", &RSelList::matched_text_}, std::pair{"normalTextColor", &RSelList::normal_text_},
        std::pair{"selectedTextColor", &RSelList::selected_text_}}) {
    // The field pointer is captured by value because the accessors outlive the loop.
    members.Property(
        name,
        [field = member](RSelList& list, int32_t index) {
          list.*field = index;
          list.MarkForRedraw();
        },
        [field = member](RSelList& list) { return list.*field; });
  }
  // Size and style take effect only with a ZQTTFont and are ignored for other fonts. Both change
  // the line height, so the lines are measured again before the redraw. A font without a name
  // reads as an empty string.
  members
      .Property(
          "textFont", [](RSelList& list, const char* face) { list.SetTextFont(face); },
          [](RSelList& list) { return list.font_->Name() ? std::string(list.font_->Name()) : std::string(); })
      .WriteOnlyProperty("textFontID", [](RSelList& list, int32_t id) { list.SetTextFontId(id); })
      .Property(
          "textSize",
          [](RSelList& list, int32_t size) {
            if (size < 1 || std::strcmp(list.font_->ClassName(), "ZQTTFont") != 0) return;
            list.font_->SetSize(size);
            list.MeasureLines();
            list.MarkForRedraw();
          },
          [](RSelList& list) { return list.font_->Size(); })
      .Property(
          "textStyle",
          [](RSelList& list, int32_t style) {
            if (style < 1 || std::strcmp(list.font_->ClassName(), "ZQTTFont") != 0) return;
            list.font_->SetStyle(style);
            list.MeasureLines();
            list.MarkForRedraw();
          },
          [](RSelList& list) { return list.font_->Style(); })
      .Property(
          "visibleLines", [](RSelList& list, int32_t lines) { list.SetVisibleLines(lines); },
          [](RSelList& list) { return list.visible_lines_; })
      .Property(
          "disabled", [](RSelList& list, int32_t on) { list.disabled_ = on != 0; },
          [](RSelList& list) { return list.disabled_; })
      .Method("addChar", [](RSelList& list, const TextArgs& args) { list.AddChar(args.text); })
      .Method("addListEntry",
              [](RSelList& list, const EntryArgs& args) { list.AddListEntry(args.name, args.score, args.kind); })
      .Method("deleteChar", [](RSelList& list) { list.DeleteChar(); })
      .Method("deleteEntry", [](RSelList& list) { list.DeleteEntry(); })
      .Method("moveHighlightDown", [](RSelList& list) { list.MoveHighlightDown(); })
      .Method("moveHighlightUp", [](RSelList& list) { list.MoveHighlightUp(); })
      .Method("scrollListLineDown", [](RSelList& list) { list.ScrollLineDown(); })
      .Method("scrollListLineUp", [](RSelList& list) { list.ScrollLineUp(); })
      .Method("scrollListPageDown", [](RSelList& list) { list.ScrollPageDown(); })
      .Method("scrollListPageUp", [](RSelList& list) { list.ScrollPageUp(); })
      .Method("startNewEntry", [](RSelList& list) { list.StartNewEntry(); })
      .Event("entrySelected")
      .Event("listFull");
}

void RegisterSelListClass() {
  RegisterScriptClass(&sel_list_class, RSelList::kClassName, []() -> ZQScriptObject* {
    // The place comes from the script's own arguments, and the list joins the stage that is
    // current at that moment.
    const auto args = ReadScriptArgs<PlaceArgs>();
    return new RSelList(ZQTrinketStage::CurrentStage(), args.x, args.y, args.width, args.height);
  });
}

void UnregisterSelListClass() { UnregisterScriptClass(&sel_list_class); }
