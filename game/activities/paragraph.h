#pragma once
// Paragraph, the fill-in-the-blanks activity, and its word tiles.
//
// Three TEXT resources make it: a word bank, a paragraph and its answers.
// Words are runs of characters between blanks, tabs and line ends.
// - A bank word ends in its type's marker ('*' type 0, '@' type 1, '&' type
//   2); the rest is the word (a marker alone is no word, as a word without
//   a marker: an alert and no tile). The bank's tiles lie in random order in rows
//   centred in the bank, every tile of a type as wide as that type's widest.
// - A paragraph word that begins with a marker is a blank of that type (what
//   follows the marker is ignored); its answer is the next answer word. Any
//   other word is painted as a fixed tile into the scene's background.
// The player drags a tile from the bank onto an empty blank of its type; a
// tile dropped anywhere else goes back. Once every blank holds a word, the
// right ones lock and fire "filledSlot", then "completedProblem" or, when
// some are wrong, "incompletedProblem"; wrong words stay movable.
//
// A tile (WordBlock) is a row of pieces of a three-part tile animation (left
// cap, as many middle pieces as the word needs, right cap) with the word
// centred over them as an RText, grouped in an RMultiTrinket so that they
// are dragged together.
//
// Lifetime: the activity's handlers run inside the tile group's mouse
// handlers and delete the dropped tile there; the events they fire may
// destroy the activity, after which they touch nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/object.h"

class RAnimation;
class RMultiTrinket;
class RText;
class ZQCanvas;
class ZQFont;
class ZQFunctor;
class ZQTrinketStage;

// The words of an activity's text: runs between blanks, tabs, carriage returns and line feeds.
std::vector<std::string> SplitWords(std::string_view text);

// A word tile. Its position (x, y) is where it was laid out; dragging moves
// its group, not the position, until it is laid out again.
class WordBlock {
 public:
  // A tile of `text` on tile animation `tile_id`, the label in font
  // `font_id`, at (x, y), inactive, at the default priority: with
  // `middle_count` middle pieces, or just wide enough for the label.
  WordBlock(std::string text, int32_t tile_id, int32_t font_id, int32_t x, int32_t y, ZQTrinketStage* stage,
            std::optional<int32_t> middle_count = std::nullopt);
  // The middle pieces a label of `text` needs: its ink's width in whole middle pieces, and one more.
  static int32_t MiddleCountFor(std::string_view text, int32_t tile_id, int32_t font_id);
  // The same tile again (position, home, text, type, answer, priority and
  // active flag) with pieces of its own, as many as the source's.
  WordBlock(const WordBlock& other);
  WordBlock& operator=(const WordBlock&) = delete;
  ~WordBlock();

  // A new label; the pieces stay as they are.
  void SetText(std::string text);
  const std::string& Text() const { return text_; }
  int32_t MiddleCount() const;
  // Places the pieces side by side from the position and centres the label over them.
  void Layout();
  void SetPriority(int32_t priority);
  int32_t Priority() const { return priority_; }
  // Movable and touchy, or neither.
  void SetActive(bool active);
  bool IsActive() const { return active_; }
  void SetPosition(const ZQPoint& position);
  const ZQPoint& Position() const { return position_; }
  void SetHome(const ZQPoint& home) { home_ = home; }
  const ZQPoint& Home() const { return home_; }
  void ReturnHome() { SetPosition(home_); }
  void SetType(int32_t type) { type_ = type; }
  int32_t Type() const { return type_; }
  void SetAnswer(std::string answer) { answer_ = std::move(answer); }
  // No answer, or the text exactly.
  bool IsCorrect() const { return !answer_ || *answer_ == text_; }
  bool IsEmpty() const { return text_.empty(); }
  // Where the tile's group stands now (dragged or not).
  ZQRect Bounds() const;
  // The group's mouse-down and mouse-up handlers (null clears them).
  void SetHandlers(const ZQFunctor* mouse_down, const ZQFunctor* mouse_up);

  RMultiTrinket* Group() const { return group_.Get(); }
  RText* Label() const { return label_.Get(); }
  std::vector<RAnimation*> Pieces() const;

 private:
  // Makes the label for the text (the old one goes).
  void MakeLabel();
  // Makes the group and the pieces: left cap, `middle_count` middle pieces, right cap.
  void MakePieces(int32_t middle_count);
  void DestroyPieces();

  ZQPoint position_;
  int32_t tile_id_;
  int32_t font_id_;
  int32_t priority_;
  std::string text_;
  std::vector<ZQWeak<RAnimation>> pieces_;
  ZQWeak<RMultiTrinket> group_;
  int32_t type_ = 0;
  bool active_ = false;
  ZQWeak<RText> label_;
  std::optional<std::string> answer_;
  ZQPoint home_;
  ZQTrinketStage* stage_;
};

class Paragraph : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "Paragraph";
  // Tile animations: the painted words' and those of each blank type.
  static constexpr int32_t kWordTile = 12141;
  static constexpr int32_t kTypeTiles[3] = {12143, 12142, 12144};
  static constexpr char kTypeMarkers[3] = {'*', '@', '&'};
  static constexpr int32_t kLabelFont = 1160;
  static constexpr int32_t kDefaultPriority = 20;
  // A tile dropped over this part of the stage goes back to the bank.
  static inline const ZQRect kBankZone{158, 0, 488, 77};

  // The script class "Paragraph": the bank's TEXT id, left, top and width,
  // the paragraph's TEXT id, left, top and width, the answers' TEXT id and
  // the line gap; without the line gap it alerts and takes 0.
  static void Register();
  static void Unregister();

  struct Layout {
    ZQPoint bank_at;
    int32_t bank_width = 0;
    ZQPoint paragraph_at;
    int32_t paragraph_width = 0;
    // Added above lines 3, 5, 7 and so on.
    int32_t line_gap = 0;
  };
  Paragraph(std::string_view bank_text, std::string_view paragraph_text, std::string_view answer_text,
            const Layout& layout, ZQTrinketStage* stage);

  // Never copied.
  ZQScriptObject* Clone() override { return nullptr; }
  // The events "completedProblem", "incompletedProblem", "filledSlot",
  // "pickupBlock", "placedBlock" and "returnedBlock", the method
  // "deleteHeader" and the property "priority".
  void RegisterMembers() override;

  int32_t Priority() const { return priority_; }
  // The new priority of every tile in the bank and every blank.
  void SetPriority(int32_t priority);
  // Deletes every tile still in the bank.
  void DeleteBank();

  const std::vector<std::unique_ptr<WordBlock>>& Bank() const { return bank_; }
  const std::vector<std::unique_ptr<WordBlock>>& Blanks() const { return blanks_; }
  const WordBlock* Carried() const { return carried_.get(); }

 protected:
  void OnDestroy() override;

 private:
  // The middle count that makes every tile of a type as wide as its widest.
  int32_t& WidestOf(int32_t type) { return widest_[static_cast<size_t>(type)]; }
  void BuildWordBank(std::string_view text);
  void BuildParagraph(std::string_view text, std::string_view answers);
  // Starts a new line when a tile of `width` would pass the paragraph's right edge.
  void WrapFor(int32_t width);
  void PaintWord(const std::string& word);
  // Invalidates what was painted into the backdrop.
  void ShowPainted(const ZQRect& painted);
  void Attach(WordBlock& block);
  // The group handlers' bodies, with the tile (nothing for a tile the activity no longer holds).
  void PickUp(WordBlock* block);
  void Drop(WordBlock* block);
  // Lays the carried tile into `blank`, which takes its word, handlers and home.
  void FillBlank(WordBlock& blank);
  // Returns the carried tile to its home in the bank, with "returnedBlock" or without.
  void ReturnCarried();
  void ReturnCarriedQuietly();
  // Fires an event; false when a handler destroyed the activity.
  bool Fire(const char* event);
  void CheckAnswers();

  ZQPoint paragraph_at_;
  int32_t paragraph_width_;
  ZQPoint bank_at_;
  int32_t bank_width_;
  std::vector<std::unique_ptr<WordBlock>> bank_;
  std::vector<std::unique_ptr<WordBlock>> blanks_;
  int32_t widest_[3] = {1, 1, 1};
  std::unique_ptr<WordBlock> carried_;
  int32_t line_gap_;
  int32_t priority_ = kDefaultPriority;
  ZQWeak<RAnimation> template_;
  ZQFont* label_font_ = nullptr;
  int32_t middle_width_ = 1;
  int32_t left_width_ = 0;
  int32_t right_width_ = 0;
  int32_t tile_height_ = 1;
  ZQCanvas* background_ = nullptr;
  ZQTrinketStage* stage_;
  // Where the next paragraph word goes, and on which line (from 1).
  ZQPoint running_;
  int32_t line_ = 1;
};
