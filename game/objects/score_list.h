#pragma once
// RSelList, the script class "RSelList": a scrolling list of up to 99 names,
// each with a score, in a single trinket. A click selects a row; typed
// letters select the first row with that prefix, or insert a new row in
// sorted place with each word capitalised. From scripts: add rows, read the
// selected or removed name, highlight, scroll, colours, font.
//
// Modes: 0 browsing; 1 the typed text matches the start of an entry (which
// is highlighted); 2 the typed text is a new entry in its alphabetical
// place; 3 a new entry that "startNewEntry" opened is being named (it keeps
// its place). The highlight always names an entry while the list has any.
//
// Names are at most 23 characters (longer ones are cut) of Mac Roman; only
// ASCII letters change case. Scores are drawn with commas between groups of
// three digits, capped at 9,999,999.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/trinket.h"

class ZQFont;
class ZQIStream;

struct SelListEntry {
  std::string name;
  int32_t score = 0;
  int32_t kind = 0;  // the third number of "addListEntry" (1 for typed entries); nothing reads it
};

// A score as the list draws it: "-123,456", "9,999,999" for anything larger.
std::string FormatListScore(int32_t score);

class RSelList : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RSelList";
  static constexpr int32_t kMostEntries = 99;
  static constexpr size_t kLongestName = 23;
  enum Mode : int32_t { kBrowsing = 0, kMatching = 1, kNewInPlace = 2, kNewFirst = 3 };

  // On `stage`, with bounds (x, y, x + width, y + height); the system font.
  RSelList(ZQTrinketStage* stage, int32_t x, int32_t y, int32_t width, int32_t height);

  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override;
  // Highlights the entry clicked (browsing only).
  void MouseDown() override;
  // Fires "entrySelected" for a double click on an entry.
  void DoubleClick() override;
  bool TakesDoubleClick() const override { return true; }
  void Draw() override;

  // ---- What scripts do, by member name ----
  void AddChar(std::string_view text);
  void DeleteChar();
  void AddListEntry(std::string_view name, int32_t score, int32_t kind);
  void DeleteEntry();
  void StartNewEntry();
  // Highlights the first entry that begins with `text` (browsing only).
  void SetCurrentEntry(std::string_view text);
  void MoveHighlightDown();
  void MoveHighlightUp();
  void ScrollLineDown();
  void ScrollLineUp();
  void ScrollPageDown();
  void ScrollPageUp();
  void SetVisibleLines(int32_t lines);
  // Replaces the font by a TrueType face (the system's default face when it is not installed).
  void SetTextFont(std::string_view face_name);
  // Replaces the font by an NFNT resource; a missing or unreadable one keeps the font.
  void SetTextFontId(int32_t id);

  const std::vector<SelListEntry>& Entries() const { return entries_; }
  int32_t ListMode() const { return mode_; }
  int32_t Highlighted() const { return highlighted_; }
  int32_t Top() const { return top_; }
  int32_t VisibleLines() const { return visible_lines_; }
  int32_t LineHeight() const { return line_height_; }
  const std::string& Typed() const { return typed_; }
  bool EntryIsValid() const { return entry_is_valid_; }
  // The highlighted entry's name while it is valid; empty otherwise.
  std::string CurrentEntry() const;
  const ZQFont& Font() const { return *font_; }

 protected:
  // Lets go of the font: the stage canvas must not keep drawing with it.
  void OnDestroy() override;

 private:
  bool HasHighlighted() const { return highlighted_ >= 0 && highlighted_ < Count(); }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The first entry whose name begins with `prefix`, from `skip` excluded; -1 when none.
  int32_t FirstBeginningWith(std::string_view prefix, int32_t skip = -1) const;
  bool OtherEntryNamed(std::string_view name, int32_t skip) const;
  void InsertEntry(int32_t index, std::string_view name, int32_t score, int32_t kind);
  void RemoveEntry(int32_t index);
  // Puts the highlight in the middle of the view, within the list.
  void Recentre();
  // One past the last position in view, counted wide: a script may ask for
  // as many visible lines as the int range holds.
  int64_t ViewEnd() const { return int64_t{top_} + visible_lines_; }
  bool HighlightInView() const { return highlighted_ >= top_ && highlighted_ < ViewEnd(); }
  void ReplaceFont(std::unique_ptr<ZQFont> font);
  void LetGoOfFont();
  void MeasureLines();
  // Fires a script event; false when its handler destroyed the list.
  bool Fire(const char* event);
  // The entry row under the mouse of the current event; -1 when there is none.
  int32_t RowUnderMouse() const;
  void DrawRow(ZQCanvas& canvas, int32_t position);

  int32_t highlighted_background_ = 3;
  int32_t list_background_ = 0;
  int32_t matched_text_ = 1;
  int32_t normal_text_ = 3;
  int32_t selected_text_ = 4;
  std::unique_ptr<ZQFont> font_;
  int32_t mode_ = kBrowsing;
  bool entry_is_valid_ = false;
  bool notify_deleted_ = false;
  int32_t highlighted_ = 0;
  int32_t top_ = 0;
  int32_t line_height_ = 1;
  int32_t visible_lines_ = 3;
  std::string typed_;
  std::vector<SelListEntry> entries_;
  std::string deleted_name_;
  int32_t max_points_ = 9999999;  // stored only
  int32_t rank_id_ = 0;           // stored only
  bool disabled_ = false;
  bool show_score_and_rank_ = true;
};

// `name=RSelList x y width height`, on the current stage.
void RegisterSelListClass();
void UnregisterSelListClass();
