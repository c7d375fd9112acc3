#pragma once
// The matching activity: two columns of entries, which the player connects
// by drawing lines. A click on an entry starts a rubber-band line (KVTLine)
// tracking the pointer; clicking an entry in the opposite column
// closes it into a connection, shown as a picture of a pre-drawn line; the same
// pair again, or a double click on the picture, removes it. "checkAnswers"
// compares the connections with the answer pairs, fixing the right ones.
// Rows and answer pairs count from 0.
//
// Both are script classes of the same names. KVTMatch is a script object
// that owns what it shows: a hot spot and an entry text a row, the line, and
// the connections' pictures, whose native handlers call it while it lives.
// Scripts may drop it in "lineCreated" or "lineDeleted", fired inside those
// handlers; it touches nothing of itself after an event once it is gone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/callback_slot.h"
#include "engine/script/object.h"
#include "engine/script/trinket.h"
#include "game/base/font_cache.h"

class RAnimation;
class RHotSpot;
class RText;
class ZQCursor;

// A straight line from a fixed point to the mouse, drawn while it is active.
// Activated, it takes the stage's mouse: moves drag its end along, and the
// next click ends it and runs its end handler.
class KVTLine : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "KVTLine";

  // Neither touchable nor movable; nothing to draw until activated.
  KVTLine(int32_t color, int32_t pen_width, int32_t z, ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  // The trinket's members, then the methods "activate" (x, y) and "deactivate".
  void RegisterMembers() override;
  void Draw() override;

  void Activate(int32_t x, int32_t y);
  // Ends the line and runs the end handler. Only an active line lets go of
  // the mouse: an inactive one has none to give, and the mouse may be
  // dragging something else.
  void Deactivate();
  bool IsActive() const { return active_; }
  const ZQPoint& Start() const { return start_; }
  const ZQPoint& End() const { return end_; }
  // Run (a clone of it) each time the line is deactivated; null clears it.
  void SetEndHandler(const ZQFunctor* handler) { end_handler_.Set(handler); }

 protected:
  // An active line lets go of the mouse as it goes.
  void OnDestroy() override;

 private:
  // The end point follows the mouse.
  void Track();

  int32_t color_;
  int32_t pen_width_;
  bool active_ = false;
  ZQPoint start_;
  ZQPoint end_;
  ZQCallbackSlot end_handler_;
};

class KVTMatch : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "KVTMatch";
  enum Side { kLeft = 0, kRight = 1 };
  struct Pair {
    int32_t left = 0;
    int32_t right = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
  };

  // `rows` rows in each column, each a band of the column's rectangle with a
  // hot spot on it. Below 1 row there is nothing to match: only "answers"
  // and "checkAnswers" do anything; more than kMostRows are cut to it, since each row makes
  // objects and a script's count could otherwise exhaust memory.
  static constexpr int32_t kMostRows = 256;
  KVTMatch(const ZQRect& left, const ZQRect& right, int32_t rows, int16_t font_id, int32_t color,
           ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  // The events "lineCreated" and "lineDeleted"; the methods "leftEntries",
  // "rightEntries" and "answers" (each a text) and "checkAnswers"; the
  // write-only properties "connection", "correctConnection", "grabCursor"
  // and "spotCursor".
  void RegisterMembers() override;

  // Entries: the number of entries, then one token each ('@' for a blank).
  // Fills as many rows as the number, the rows and the tokens allow, and
  // removes the rows after them; texts a row showed before go.
  void SetEntries(Side side, std::string_view text);
  // The number of pairs, then each pair's left and right row. At most the
  // square of the row count values are kept; the pairs are as many as the
  // text declares, those it does not give being no pair of rows (-1, -1).
  // An empty text forgets the values and keeps the number.
  void SetAnswers(std::string_view text);
  // Fixes the connections the answers hold; RESULT (and the value returned)
  // is 1 when they are all of the declared pairs and all there is, 2 when
  // fewer are fixed but none is wrong, 0 otherwise.
  int32_t CheckAnswers();
  void SetConnectionAnimation(int16_t id) { connection_id_ = id; }
  void SetCorrectConnectionAnimation(int16_t id) { correct_id_ = id; }
  void SetGrabCursor(ZQCursor* cursor) { grab_cursor_ = cursor; }
  void SetSpotCursor(ZQCursor* cursor) { spot_cursor_ = cursor; }

  // A click on a row's hot spot: the line starts at its inner edge.
  void ClickRow(Side side, int32_t index);
  // Makes the connection, or removes it when it exists; a fixed one stays.
  void ToggleConnection(const Pair& pair);

  // ---- What it holds ----
  int32_t RowCount(Side side) const { return static_cast<int32_t>(rows_[side].size()); }
  const std::string& RowText(Side side, int32_t index) const { return rows_[side][static_cast<size_t>(index)].text; }
  RHotSpot* RowSpot(Side side, int32_t index) const;
  RText* RowEntry(Side side, int32_t index) const;
  std::vector<Pair> Connections() const;
  std::vector<Pair> CorrectConnections() const;
  // The picture of a connection or a fixed one; null when there is none.
  RAnimation* ConnectionPicture(const Pair& pair) const;
  RAnimation* CorrectPicture(const Pair& pair) const;
  const std::vector<int32_t>& AnswerValues() const { return answer_values_; }
  int32_t PairCount() const { return pair_count_; }
  KVTLine* Line() const { return line_.Get(); }

 protected:
  // Everything it made goes with it.
  void OnDestroy() override;

 private:
  struct Row {
    std::string text;
    ZQWeak<RHotSpot> spot;
    ZQWeak<RText> entry;
  };
  struct Connection {
    Pair pair;
    ZQWeak<RAnimation> picture;
  };

  // The line's end handler: the row of the other column under the mouse, if any, is connected.
  void EndLine();
  void RemoveConnectionShowing(const RAnimation* picture);
  void RemoveConnection(size_t index);
  RAnimation* MakeConnectionPicture(const Pair& pair);
  // Moves the picture to the pair's rows and shows the frame of its line.
  void PlacePicture(RAnimation& picture, const Pair& pair) const;
  void FixConnection(const Connection& connection);
  ZQTrinketStage* Stage() const { return stage_.Get(); }

  ZQWeak<ZQTrinketStage> stage_;
  ZQRect column_[2];
  int32_t row_count_;
  std::vector<Row> rows_[2];
  std::vector<Connection> connections_;
  std::vector<Connection> correct_;
  int16_t font_id_;
  CachedFont font_;  // measures the entries
  int32_t color_;
  std::vector<int32_t> answer_values_;
  int32_t pair_count_ = 0;
  ZQWeak<KVTLine> line_;
  Side line_side_ = kLeft;
  int32_t line_row_ = 0;
  int16_t connection_id_ = 0;
  int16_t correct_id_ = 0;
  ZQCursor* grab_cursor_ = nullptr;
  ZQCursor* spot_cursor_ = nullptr;
};

// The script classes "KVTLine" (colour index, pen width, z) and "KVTMatch"
// (left rectangle's left, top, right, bottom, the right rectangle's, row
// count, font id, colour index).
void RegisterMatchingClasses();
void UnregisterMatchingClasses();
