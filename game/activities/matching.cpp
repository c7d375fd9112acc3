/*
 * Runs a matching exercise between two columns of rows, with a line that follows the mouse while a
 * pair is being chosen. A click on a row starts the line there; the next mouse press ends it, and
 * its end handler looks for a row of the other column under the mouse. That pair is then
 * connected, or disconnected if it already was. Checking moves the right connections from the open
 * list to the correct one, where they can no longer be toggled. Entries and answers come from
 * scripts as token texts that start with a count.
 */
#include "game/activities/matching.h"

#include <algorithm>
#include <optional>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/functor.h"
#include "engine/platform/input.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/text.h"
#include "game/activities/item_text.h"
#include "game/objects/game_animation.h"
#include "game/objects/hot_spot.h"

namespace {

// The alert of a factory whose last argument is missing: a stop sign with its OK button.
constexpr uint32_t kIncompleteAlertFlags = 0x3000;
// The line of a matching activity, and the layer of its rows and pictures.
constexpr int32_t kMatchLineColor = 3;
constexpr int32_t kMatchLineWidth = 4;
// Higher than kMatchZ, so the line is drawn over rows and pictures.
constexpr int32_t kMatchLineZ = 30;
constexpr int32_t kMatchZ = 10;
// The line's mouse is found on a screen of this size, centred on the real one.
constexpr int32_t kReferenceWidth = 639;
constexpr int32_t kReferenceHeight = 479;

ZQScriptClassRecord line_class;
ZQScriptClassRecord match_class;

// The mouse on the screen, less half of what the screen has beyond `width` by `height`.
ZQPoint MouseWithin(int32_t width, int32_t height) {
  ZQPoint mouse;
  GetMousePosition(&mouse);
  const ZQRect screen = GetScreenRect(0);
  // On a screen 1024 by 768, with 639 by 479 asked for, 192 and 144 are taken off: a mouse at 500,
  // 400 gives 308, 256.
  return ZQPoint(mouse.X() - (screen.Width() - width) / 2, mouse.Y() - (screen.Height() - height) / 2);
}

struct LineArgs {
  int32_t color = 0;
  int32_t pen_width = 0;
  std::optional<int32_t> z;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("color", color);
    visit("penWidth", pen_width);
    visit("z", z);
  }
};

ZQScriptObject* MakeLine() {
  const auto args = ReadScriptArgs<LineArgs>();
  // A missing last argument only alerts; the line is still made, with z 0. MakeMatch does the same
  // with its colour.
  if (!args.z) ShowAlert("Incomplete RLine parameters!", kIncompleteAlertFlags);
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  return new KVTLine(args.color, args.pen_width, args.z.value_or(0), stage);
}

struct MatchArgs {
  int32_t left[4] = {0, 0, 0, 0};
  int32_t right[4] = {0, 0, 0, 0};
  int32_t rows = 0;
  int32_t font = 0;
  std::optional<int32_t> color;
  template <class Visitor>
  void Visit(Visitor& visit) {
    static constexpr const char* kLeftNames[] = {"leftLeft", "leftTop", "leftRight", "leftBottom"};
    static constexpr const char* kRightNames[] = {"rightLeft", "rightTop", "rightRight", "rightBottom"};
    for (int i = 0; i < 4; ++i) visit(kLeftNames[i], left[i]);
    for (int i = 0; i < 4; ++i) visit(kRightNames[i], right[i]);
    visit("rows", rows);
    visit("font", font);
    visit("color", color);
  }
};

ZQScriptObject* MakeMatch() {
  const auto args = ReadScriptArgs<MatchArgs>();
  if (!args.color) ShowAlert("Incomplete KVTMatch parameters!", kIncompleteAlertFlags);
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  return new KVTMatch(ZQRect(args.left[0], args.left[1], args.left[2], args.left[3]),
                      ZQRect(args.right[0], args.right[1], args.right[2], args.right[3]), args.rows,
                      static_cast<int16_t>(args.font), args.color.value_or(0), stage);
}

struct PointArgs {
  int32_t x = 0;
  int32_t y = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
    visit("y", y);
  }
};

struct TextArgs {
  std::string text;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
  }
};

}  // namespace

// ---- KVTLine ----

KVTLine::KVTLine(int32_t color, int32_t pen_width, int32_t z, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), color_(color), pen_width_(pen_width) {
  SetZ(z);
  // While the line tracks, its bounds cover the whole canvas, so it is kept out of touching and
  // dragging; its mouse events come through the capture taken in Activate.
  SetTouchy(0);
  SetMovable(0);
}

void KVTLine::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<KVTLine> members(*this);
  members.Method("activate", [](KVTLine& line, const PointArgs& at) { line.Activate(at.x, at.y); })
      .Method("deactivate", [](KVTLine& line) { line.Deactivate(); });
}

void KVTLine::Activate(int32_t x, int32_t y) {
  active_ = true;
  start_ = ZQPoint(x, y);
  // Sets end_ to the present mouse position before the first drawing, which would otherwise use
  // the end of an earlier line.
  Track();
  if (IsGone()) return;
  const ZQMemberBinder<KVTLine> track(this, &KVTLine::Track);
  const ZQMemberBinder<KVTLine> deactivate(this, &KVTLine::Deactivate);
  SetMouseMoveHandler(&track);
  SetMouseDownHandler(&deactivate);
  SetCapture(true);
}

void KVTLine::Track() {
  end_ = MouseWithin(kReferenceWidth, kReferenceHeight);
  const ZQTrinketStage* stage = Stage();
  if (!stage) return;
  // Bounds over the whole canvas make each redraw cover the line's old place as well as its new
  // one.
  SetBounds(0, 0, stage->Canvas()->Width(), stage->Canvas()->Height());
  if (!IsGone()) Invalidate();
}

// The order matters: active_ is cleared so that Draw leaves the line out, and the area is
// invalidated before the bounds become empty, while there is still something to redraw. The
// capture is given back only if this line was active. The end handler comes last, when the line is
// already at rest, and runs for an inactive line too.
void KVTLine::Deactivate() {
  const bool was_active = active_;
  active_ = false;
  SetMouseMoveHandler(nullptr);
  Invalidate();
  SetBounds(0, 0, 0, 0);
  if (IsGone()) return;
  if (was_active) SetCapture(false);
  end_handler_.Invoke();
}

void KVTLine::OnDestroy() {
  // A line destroyed while it tracks must still give back the mouse capture; the end handler is
  // not called then.
  if (active_) SetCapture(false);
  ZQTrinket::OnDestroy();
}

void KVTLine::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!active_ || !canvas) return;
  // Frame, pen colour and pen width belong to the shared canvas, so they are saved here and put
  // back after the line.
  const bool frame = canvas->GetFrameEnabled();
  const ZQColor pen = canvas->GetPenColor();
  const int32_t width = canvas->GetPenWidth();
  canvas->SetPenWidth(pen_width_);
  canvas->SetPenColor(ZQColor(color_));
  canvas->SetFrameEnabled(true);
  canvas->DrawLine(start_.X(), start_.Y(), end_.X(), end_.Y());
  canvas->SetFrameEnabled(frame);
  canvas->SetPenColor(pen);
  canvas->SetPenWidth(width);
}

// ---- KVTMatch: making ----

KVTMatch::KVTMatch(const ZQRect& left, const ZQRect& right, int32_t rows, int16_t font_id, int32_t color,
                   ZQTrinketStage* stage)
    : stage_(stage),
      column_{left, right},
      row_count_(std::min(rows, kMostRows)),
      font_id_(font_id),
      font_(font_id),
      color_(color) {
  // Fewer than one row leaves neither line nor hot spots; it also keeps the division by row_count_
  // below from dividing by zero.
  if (row_count_ < 1) return;
  auto* line = new KVTLine(kMatchLineColor, kMatchLineWidth, kMatchLineZ, stage);
  const ZQOwnerCall<KVTMatch> end(this, &KVTMatch::EndLine);
  line->SetEndHandler(&end);
  line_.Reset(line);
  for (Side side : {kLeft, kRight}) {
    const ZQRect& column = column_[side];
    // Whole pixels only: a column 205 high with 4 rows gets bands of 51, starting 0, 51, 102 and
    // 153 below its top, and the last pixel belongs to no row. PlacePicture computes the same
    // height, so both must change together.
    const int64_t h = column.Height() / row_count_;
    for (int32_t i = 0; i < row_count_; ++i) {
      const ZQRect band(column.Left(), ZQSaturate(column.Top() + i * h), column.Right(),
                        ZQSaturate(column.Top() + (i + 1) * h));
      auto* spot = new RHotSpot(band, kMatchZ, stage);
      // Side and index are captured by value, so each spot reports its own row after the loop has
      // moved on.
      const ZQOwnerCall<KVTMatch> click(this, [side, i](KVTMatch& match) { match.ClickRow(side, i); });
      spot->SetMouseDownHandler(&click);
      rows_[side].push_back(Row{std::string(), ZQWeak<RHotSpot>(spot), ZQWeak<RText>()});
    }
  }
}

void KVTMatch::RegisterMembers() {
  ZQScriptMembers<KVTMatch> members(*this);
  // The names must match those fired by ToggleConnection and RemoveConnection.
  members.Event("lineCreated")
      .Event("lineDeleted")
      .Method("leftEntries", [](KVTMatch& match, const TextArgs& args) { match.SetEntries(kLeft, args.text); })
      .Method("rightEntries", [](KVTMatch& match, const TextArgs& args) { match.SetEntries(kRight, args.text); })
      .Method("answers", [](KVTMatch& match, const TextArgs& args) { match.SetAnswers(args.text); })
      .Method("checkAnswers", [](KVTMatch& match) { match.CheckAnswers(); })
      .WriteOnlyProperty("connection",
                         [](KVTMatch& match, int32_t id) { match.SetConnectionAnimation(static_cast<int16_t>(id)); })
      .WriteOnlyProperty(
          "correctConnection",
          [](KVTMatch& match, int32_t id) { match.SetCorrectConnectionAnimation(static_cast<int16_t>(id)); })
      .WriteOnlyProperty("grabCursor", [](KVTMatch& match, int32_t id) { match.SetGrabCursor(ServedCursor(id)); })
      .WriteOnlyProperty("spotCursor", [](KVTMatch& match, int32_t id) { match.SetSpotCursor(ServedCursor(id)); });
}

// The first token is the number of entries, the rest are their texts. The smallest of that number,
// the rows left and the texts given is filled: 4 rows, a count of 3 and two texts fill 2 rows.
// Rows beyond are destroyed with their hot spots, and a later call does not bring them back.
void KVTMatch::SetEntries(Side side, std::string_view text) {
  if (row_count_ < 1) return;
  std::vector<Row>& rows = rows_[side];
  const std::vector<std::string> tokens = ParseEntryTokens(text);
  // A negative count becomes 0 here; cast to size_t below it would turn into a huge one.
  const int32_t wanted = tokens.empty() ? 0 : std::max(script_args::ReadInteger(tokens[0]), 0);
  const size_t filled = std::min({static_cast<size_t>(wanted), rows.size(), tokens.size() - (tokens.empty() ? 0 : 1)});
  for (size_t i = 0; i < filled; ++i) {
    Row& row = rows[i];
    DestroyObject(row.entry.Get());
    row.entry.Reset();
    row.text = tokens[i + 1];
    const RHotSpot* spot = row.spot.Get();
    if (!spot) continue;
    ZQRect box;
    font_->TextBounds(box, row.text);
    box.Inset(-1, 0);
    auto* entry = new RText(row.text, box, nullptr, static_cast<int16_t>(color_), 0, Stage());
    entry->SetFontById(font_id_);
    entry->SetCenter(1);
    entry->SetTouchy(0);
    entry->SetMovable(0);
    entry->SetZ(kMatchZ);
    const ZQRect& band = spot->Bounds();
    const ZQRect& shown = entry->Bounds();
    // Left entries end at the column's inner edge, right ones start at theirs.
    const int32_t x = side == kLeft ? ZQSaturatedSum(band.Right(), -int64_t{shown.Width()}) : band.Left();
    entry->MoveTo(x, CentredIn(band, shown).Y());
    row.entry.Reset(entry);
  }
  while (rows.size() > filled) {
    DestroyObject(rows.back().spot.Get());
    DestroyObject(rows.back().entry.Get());
    rows.pop_back();
  }
}

// After the count come pairs of row indices from 0, left before right: the tokens 2, 0, 1, 1, 0
// join left 0 to right 1 and left 1 to right 0. With 3 rows 9 values are kept, enough for 4 pairs;
// tokens beyond them are ignored.
void KVTMatch::SetAnswers(std::string_view text) {
  // Room for the square of the row count, -1 (no row) where the text gives no value.
  const int64_t rows = std::max(row_count_, 0);
  answer_values_.assign(static_cast<size_t>(rows * rows), -1);
  // An empty text leaves the count as it was.
  if (text.empty()) return;
  const std::vector<std::string> tokens = ParseEntryTokens(text);
  pair_count_ = tokens.empty() ? 0 : script_args::ReadInteger(tokens[0]);
  for (size_t i = 1; i < tokens.size() && i - 1 < answer_values_.size(); ++i) {
    answer_values_[i - 1] = script_args::ReadInteger(tokens[i]);
  }
}

void KVTMatch::OnDestroy() {
  for (std::vector<Row>& rows : rows_) {
    for (const Row& row : rows) {
      DestroyObject(row.spot.Get());
      DestroyObject(row.entry.Get());
    }
    rows.clear();
  }
  for (const std::vector<Connection>* list : {&connections_, &correct_}) {
    for (const Connection& connection : *list) DestroyObject(connection.picture.Get());
  }
  connections_.clear();
  correct_.clear();
  DestroyObject(line_.Get());
}

// ---- What it holds ----

RHotSpot* KVTMatch::RowSpot(Side side, int32_t index) const {
  return index >= 0 && index < RowCount(side) ? rows_[side][static_cast<size_t>(index)].spot.Get() : nullptr;
}

RText* KVTMatch::RowEntry(Side side, int32_t index) const {
  return index >= 0 && index < RowCount(side) ? rows_[side][static_cast<size_t>(index)].entry.Get() : nullptr;
}

std::vector<KVTMatch::Pair> KVTMatch::Connections() const {
  std::vector<Pair> pairs;
  for (const Connection& connection : connections_) pairs.push_back(connection.pair);
  return pairs;
}

std::vector<KVTMatch::Pair> KVTMatch::CorrectConnections() const {
  std::vector<Pair> pairs;
  for (const Connection& connection : correct_) pairs.push_back(connection.pair);
  return pairs;
}

// Null means either that the pair is not connected or that its picture is missing.
RAnimation* KVTMatch::ConnectionPicture(const Pair& pair) const {
  for (const Connection& connection : connections_) {
    if (connection.pair == pair) return connection.picture.Get();
  }
  return nullptr;
}

RAnimation* KVTMatch::CorrectPicture(const Pair& pair) const {
  for (const Connection& connection : correct_) {
    if (connection.pair == pair) return connection.picture.Get();
  }
  return nullptr;
}

// ---- Playing ----

void KVTMatch::ClickRow(Side side, int32_t index) {
  const RHotSpot* spot = RowSpot(side, index);
  KVTLine* line = line_.Get();
  if (!spot || !line) return;
  // Kept for EndLine, which needs to know where the line began. The line starts at the row's inner
  // edge, halfway down: a band with top 51 and height 51 gives y = 51 + 25 = 76.
  line_side_ = side;
  line_row_ = index;
  const ZQRect& band = spot->Bounds();
  line->Activate(side == kLeft ? band.Right() : band.Left(), ZQSaturatedSum(band.Top(), band.Height() / 2));
}

// Called by the line's Deactivate. The pair is put in left, right order whichever side the line
// began on: from right row 2 to left row 0 gives 0, 2, so drawing the line the other way toggles
// the same connection. Ending outside the other column's rows changes nothing.
void KVTMatch::EndLine() {
  const ZQTrinketStage* stage = Stage();
  if (!stage) return;
  const ZQPoint mouse = MouseWithin(stage->Canvas()->Width(), stage->Canvas()->Height());
  const Side other = line_side_ == kLeft ? kRight : kLeft;
  for (int32_t i = 0; i < RowCount(other); ++i) {
    const RHotSpot* spot = RowSpot(other, i);
    if (!spot || !spot->Bounds().ContainsPoint(mouse)) continue;
    return ToggleConnection(line_side_ == kLeft ? Pair{line_row_, i} : Pair{i, line_row_});
  }
}

// Only the same pair is looked for, so a row may have several connections. A connection whose
// picture could not be loaded is still recorded and counts in CheckAnswers.
void KVTMatch::ToggleConnection(const Pair& pair) {
  const auto same = [&pair](const Connection& connection) { return connection.pair == pair; };
  const auto found = std::find_if(connections_.begin(), connections_.end(), same);
  if (found != connections_.end()) return RemoveConnection(static_cast<size_t>(found - connections_.begin()));
  if (std::any_of(correct_.begin(), correct_.end(), same)) return;
  connections_.push_back(Connection{pair, ZQWeak<RAnimation>(MakeConnectionPicture(pair))});
  FireScriptEvent("lineCreated");
}

RAnimation* KVTMatch::MakeConnectionPicture(const Pair& pair) {
  RAnimation* picture = RAnimation::Load(connection_id_, kEmbeddedPosition, kEmbeddedPosition, Stage());
  if (!picture) return nullptr;
  picture->SetMovable(0);
  picture->SetZ(kMatchZ);
  PlacePicture(*picture, pair);
  // The handler holds the picture weakly and finds its connection when clicked; an index kept here
  // would go stale once an earlier connection is erased.
  const ZQWeak<RAnimation> shown(picture);
  const ZQOwnerCall<KVTMatch> remove(this, [shown](KVTMatch& match) { match.RemoveConnectionShowing(shown.Get()); });
  picture->SetDoubleClickHandler(&remove);
  if (grab_cursor_) picture->SetGrabCursor(grab_cursor_);
  if (spot_cursor_) picture->SetHoverCursor(spot_cursor_);
  return picture;
}

// Say rows are 50 high, the column's top is 0 and the picture has 7 frames. Pair 1, 3 goes down: y
// = 25 + 50 = 75, frame 3 - 1 + 1 = 3. Pair 3, 1 goes up: y = 25 - 50 * (3 - 3) = 25, frame 7 + 1
// - 3 + 1 = 6. The move comes before the frame change, as the position is meant for the frame the
// picture starts on.
void KVTMatch::PlacePicture(RAnimation& picture, const Pair& pair) const {
  const ZQRect& column = column_[kLeft];
  const int64_t h = column.Height() / row_count_;
  const int32_t x = column.Right();
  const int64_t y = column.Top() + h / 2;
  // The animation's frame entries: lines going down by 0, 1, 2 ... rows, then those going up.
  if (pair.right >= pair.left) {
    picture.MoveTo(x, ZQSaturate(y + pair.left * h));
    if (!picture.IsGone()) picture.GoToFrame(pair.right - pair.left + 1, true);
  } else {
    const int32_t frames = picture.SequenceFrameCount();
    picture.MoveTo(x, ZQSaturate(y - h * (frames / 2 - pair.left)));
    if (!picture.IsGone()) picture.GoToFrame(frames + pair.right - pair.left + 1, true);
  }
}

void KVTMatch::RemoveConnectionShowing(const RAnimation* picture) {
  for (size_t i = 0; i < connections_.size(); ++i) {
    // A null picture must match nothing, or it would remove the first connection that has no
    // picture.
    if (picture && connections_[i].picture.Get() == picture) return RemoveConnection(i);
  }
}

void KVTMatch::RemoveConnection(size_t index) {
  RAnimation* picture = connections_[index].picture.Get();
  // Out of the list before the picture is destroyed and the event fires, so a script that reacts
  // finds the connection already gone.
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
  DestroyObject(picture);
  FireScriptEvent("lineDeleted");
}

void KVTMatch::FixConnection(const Connection& connection) {
  RAnimation* fixed = RAnimation::Load(correct_id_, kEmbeddedPosition, kEmbeddedPosition, Stage());
  if (fixed) {
    fixed->SetMovable(0);
    fixed->SetZ(kMatchZ);
    fixed->SetTouchy(0);
    // Where the connection's picture stood, showing the same line.
    if (RAnimation* picture = connection.picture.Get()) {
      // Read before the picture goes back to frame 1, which is done so that both pictures are
      // lined up on the same frame; the new one then takes the frame kept here.
      const int32_t frame = picture->FrameNumber();
      picture->GoToFrame(1, true);
      fixed->MoveTo(picture->Bounds().Left(), picture->Bounds().Top());
      fixed->GoToFrame(frame, true);
    } else {
      PlacePicture(*fixed, connection.pair);
    }
  }
  DestroyObject(connection.picture.Get());
  // Recorded even without a picture, since CheckAnswers counts this list.
  correct_.push_back(Connection{connection.pair, ZQWeak<RAnimation>(fixed)});
}

// Right connections are fixed and stay in correct_ from call to call; wrong ones stay open and can
// still be removed. With 3 pairs asked for, the result is 1 for three right and none open, 2 for
// two right and none open, and 0 while a wrong one is left.
int32_t KVTMatch::CheckAnswers() {
  const auto answered = [this](const Pair& pair) {
    // Pairs beyond the values kept read as -1, -1, which no connection is.
    const int64_t kept = static_cast<int64_t>(answer_values_.size()) / 2;
    for (int64_t p = 0; p < std::min<int64_t>(pair_count_, kept); ++p) {
      const auto at = static_cast<size_t>(2 * p);
      if (answer_values_[at] == pair.left && answer_values_[at + 1] == pair.right) return true;
    }
    return false;
  };
  std::vector<Connection> wrong;
  // FixConnection adds to correct_ and leaves connections_ alone, so this loop's references hold;
  // the list is replaced only afterwards.
  for (const Connection& connection : connections_) {
    if (answered(connection.pair)) {
      FixConnection(connection);
    } else {
      wrong.push_back(connection);
    }
  }
  connections_ = std::move(wrong);
  const auto correct = static_cast<int32_t>(correct_.size());
  int32_t result = 0;
  if (connections_.empty() && correct == pair_count_) {
    result = 1;
  } else if (connections_.empty() && correct < pair_count_) {
    result = 2;
  }
  SetResultNumber(result);
  return result;
}

void RegisterMatchingClasses() {
  RegisterScriptClass(&line_class, KVTLine::kClassName, MakeLine);
  RegisterScriptClass(&match_class, KVTMatch::kClassName, MakeMatch);
}

void UnregisterMatchingClasses() {
  UnregisterScriptClass(&match_class);
  UnregisterScriptClass(&line_class);
}
