// The matching activity as a player draws its lines with the mouse: two
// columns of five rows 20 pixels high, the left from (100, 100) to (200,
// 200) and the right from (400, 100) to (500, 200); a connection animation
// of five frame entries; and a log of the activity's events.
#include "game/activities/matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/command.h"
#include "engine/script/text.h"
#include "engine/script/variable.h"
#include "game/objects/game_animation.h"
#include "game/objects/hot_spot.h"
#include "tests/activities/activities_fixture.h"
#include "tests/support/alert_recorder.h"

namespace {

// Drives a matching object and its rubber-band line with simulated clicks, drags and script calls,
// then reads back the events, rows, pictures and answers. MakeMatch builds a bound, named and
// logged object, Connect performs the click, move and click that join two rows, and TakeEvents
// empties the log between steps. Right pairs pass from Connections to CorrectConnections when
// checkAnswers runs, and it leaves its verdict in the script's RESULT variable: 0 with a wrong
// connection, 1 with all pairs right, 2 with pairs still missing and none wrong. The last tests
// destroy the object inside its own events and run a whole script.
constexpr int16_t kConnection = 50;
constexpr int16_t kCorrect = 51;
constexpr uint8_t kLineInk = 3;

using Pair = KVTMatch::Pair;
using Pairs = std::vector<Pair>;
using Lines = std::vector<std::string>;

// Where a player clicks on row `row` of a column.
ZQPoint LeftRow(int row) { return ZQPoint(150, 110 + 20 * row); }
// Both helpers aim at the middle of a 20-pixel row: row 3 gives y = 110 + 60 = 170, inside the
// band from 160 to 180. They fit five-row columns; with two rows of 50 pixels only row 0 is still
// hit by its own number.
ZQPoint RightRow(int row) { return ZQPoint(450, 110 + 20 * row); }

class MatchingTest : public ActivitiesTest {
 protected:
  void SetUp() override {
    ActivitiesTest::SetUp();
    // Five entries let a test tell slopes apart by frame number, though each entry shows the same
    // picture.
    const std::vector<ZQAseqEntry> five(5, Show(0));
    // The two animations differ in ink, 130 and 131, and share their size of 200 by 4, so a fixed
    // picture can be expected at exactly the bounds of the one it replaces.
    AddResource(kConnection, BlockAseq(200, 4, 130, five, ZQPoint(0, 0)));
    AddResource(kCorrect, BlockAseq(200, 4, 131, five, ZQPoint(0, 0)));
  }

  // Rows come as text because they go through the script factory, which lets tests pass "" or
  // "-3". Tests that make several objects give each its own name; the tests that drop the object
  // look it up as "ligar".
  KVTMatch& MakeMatch(const char* rows = "5", const std::string& name = "ligar") {
    ZQScriptObject* object = CreateScriptObject(
        KVTMatch::kClassName, {"100", "100", "200", "200", "400", "100", "500", "200", rows, "20", "200"});
    EXPECT_NE(object, nullptr);
    BindScriptClass(object, KVTMatch::kClassName);
    Hold(name, object);
    // Entries are logged with the prefix "m", so a created line reads "m lineCreated".
    Log(object, "m", {"lineCreated", "lineDeleted"});
    // The numbers are kConnection and kCorrect as script text; they must change together with
    // those constants.
    Set(*object, "connection", {"50"});
    Set(*object, "correctConnection", {"51"});
    return *static_cast<KVTMatch*>(object);
  }
  // The first click starts a line at a row, the move takes its free end along, and the second
  // click ends it. The order of the two points does not matter to the pair that results, which is
  // stored as left and right.
  void Connect(const ZQPoint& from, const ZQPoint& to) {
    Click(from.X(), from.Y());
    MoveMouse(to.X(), to.Y());
    Click(to.X(), to.Y());
  }
  // Gives the left and top edge as "200,130", or "none" for a null trinket, so that a missing
  // picture fails a comparison with readable text.
  static std::string Where(const ZQTrinket* trinket) {
    if (!trinket) return "none";
    return std::to_string(trinket->Bounds().Left()) + "," + std::to_string(trinket->Bounds().Top());
  }
  static int32_t Result() { return ZQScriptVariableTable::Get().At(ZQScriptVariableTable::kResult)->IntegerValue(); }
};

// ---- The line ----

TEST_F(MatchingTest, TheLineFollowsTheMouseUntilTheNextClick) {
  auto* line = static_cast<KVTLine*>(CreateScriptObject(KVTLine::kClassName, {"3", "2", "30"}));
  ASSERT_NE(line, nullptr);
  BindScriptClass(line, KVTLine::kClassName);
  Hold("linha", line);
  EXPECT_EQ(line->Z(), 30);
  EXPECT_EQ(line->IsTouchy(), 0);
  EXPECT_EQ(line->IsMovable(), 0);
  int ended = 0;
  const CallFunction end([&ended] { ++ended; });
  line->SetEndHandler(&end);

  // The mouse is placed before the line is activated: activate gets only the start (100, 100), and
  // the end must come from where the mouse already is.
  MoveMouse(300, 200);
  line->CallScriptMethod("activate", {"100", "100"});
  EXPECT_TRUE(line->IsActive());
  EXPECT_EQ(line->End(), ZQPoint(300, 200));
  EXPECT_EQ(Stage().CurrentTrinket(), line) << "it holds the mouse";
  MoveMouse(300, 300);
  EXPECT_EQ(line->End(), ZQPoint(300, 300));
  Frame();
  // The line now runs from (100, 100) to (300, 300), so (200, 200) is its midpoint. The frame has
  // to be drawn first, as the pixels are read from the offscreen canvas.
  const host::Bitmap& pixels = static_cast<const ZQMemCanvas*>(Stage().OffscreenCanvas())->Pixels();
  EXPECT_EQ(pixels.PixelAt(200, 200), kLineInk) << "drawn through the middle";
  EXPECT_EQ(pixels.PixelAt(300, 300), kLineInk);

  // The ending click may fall anywhere; here it is far from the line and from both of its ends.
  Click(50, 400);
  EXPECT_FALSE(line->IsActive());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  Frame();
  // An empty rectangle holds no pixel, so this passes only if the line's ink is nowhere on the
  // canvas.
  EXPECT_TRUE(AllInkInside(*Stage().OffscreenCanvas(), ZQRect(0, 0, 0, 0), kLineInk)) << "gone from the stage";
}

TEST_F(MatchingTest, AnInactiveLineLeavesTheMouseToWhatItDrags) {
  auto* line = new KVTLine(3, 2, 30, &Stage());
  Hold("linha", line);
  RAnimation* plank = MakeSprite(BlockAseq(20, 20, 140, {Show(0)}, ZQPoint(0, 0)), 300, 300);
  // The press grips the 20-pixel plank 5 pixels in from its corner, and the stage's current
  // trinket becomes the plank, not the line.
  Press(305, 305);
  MoveMouse(315, 305);
  ASSERT_EQ(Stage().CurrentTrinket(), plank);
  // Deactivating must release the mouse only if the line itself holds it. Otherwise the plank
  // would stop following here and end at 310 instead of 320.
  line->CallScriptMethod("deactivate");
  EXPECT_EQ(Stage().CurrentTrinket(), plank);
  MoveMouse(325, 305);
  Release(325, 305);
  EXPECT_EQ(Where(plank), "320,300") << "dragged on to the end";
}

TEST_F(MatchingTest, AnActiveLineLetsGoOfTheMouseWhenItGoes) {
  auto* line = new KVTLine(3, 2, 30, &Stage());
  line->Activate(10, 10);
  ASSERT_EQ(Stage().CurrentTrinket(), line);
  // The line is destroyed while it still holds the mouse, so the stage must not keep it as its
  // current trinket.
  DestroyObject(line);
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  auto* spot = new RHotSpot(ZQRect(50, 50, 80, 80), 1, &Stage());
  int clicks = 0;
  const CallFunction count([&clicks] { ++clicks; });
  spot->SetMouseDownHandler(&count);
  // A click that reaches a new hot spot shows that mouse input is delivered normally again after
  // the line has gone.
  Click(60, 60);
  EXPECT_EQ(clicks, 1);
  DestroyObject(spot);
}

TEST_F(MatchingTest, LineAndMatchFactoriesWithoutTheirLastArgumentAlert) {
  AlertRecorder alerts;
  // The missing third argument is the Z order: the line is still made, at Z 0, and the alert is
  // the only sign of it.
  ZQScriptObject* line = CreateScriptObject(KVTLine::kClassName, {"3", "2"});
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(static_cast<KVTLine*>(line)->Z(), 0);
  Hold("linha", line);
  ZQScriptObject* match =
      CreateScriptObject(KVTMatch::kClassName, {"0", "0", "10", "10", "20", "0", "30", "10", "2", "20"});
  ASSERT_NE(match, nullptr);
  Hold("ligar", match);
  // The alerts are compared in the order the factories ran, one for each, with their exact
  // wording.
  EXPECT_EQ(alerts.Texts(), Lines({"Incomplete RLine parameters!", "Incomplete KVTMatch parameters!"}));
}

// ---- Entries and answers ----

TEST_F(MatchingTest, EntriesFillTheirRowsAndTheRestGo) {
  KVTMatch& match = MakeMatch();
  // Rows count from 0, so index 3 is the fourth row. The weak reference turns null when the row's
  // hot spot is destroyed.
  const ZQWeak<RHotSpot> fourth(match.RowSpot(KVTMatch::kLeft, 3));
  // The first token is the number of entries and the rest are their texts, in which '@' stands for
  // a space.
  match.CallScriptMethod("leftEntries", {"3 Costa@do@Marfim Peru Chile"});
  ASSERT_EQ(match.RowCount(KVTMatch::kLeft), 3);
  EXPECT_EQ(match.RowText(KVTMatch::kLeft, 0), "Costa do Marfim");
  EXPECT_EQ(match.RowText(KVTMatch::kLeft, 2), "Chile");
  EXPECT_EQ(match.RowEntry(KVTMatch::kLeft, 0)->Text(), "Costa do Marfim");
  EXPECT_FALSE(fourth) << "rows 3 and 4 are removed";
  EXPECT_EQ(match.RowCount(KVTMatch::kRight), 5);

  // Two entries, the texts 12 and 7. The leading 2 is the count and is not shown.
  match.CallScriptMethod("rightEntries", {"2 12 7"});
  const RText* twelve = match.RowEntry(KVTMatch::kRight, 0);
  ASSERT_NE(twelve, nullptr);
  // Its ink box widened by one each side (7 + 2), beside the column's inner edge, centred in the row's band.
  EXPECT_EQ(twelve->Bounds(), ZQRect(400, 106, 409, 113));
  EXPECT_EQ(twelve->IsTouchy(), 0);
  EXPECT_EQ(twelve->Z(), 10);
  match.CallScriptMethod("leftEntries", {"2 8 9"});
  // Row 1 lies between 120 and 140, so text 7 pixels high starts at 120 + 6 = 126. The single
  // digit is 3 + 2 = 5 pixels wide and ends at the left column's inner edge, 200.
  EXPECT_EQ(match.RowEntry(KVTMatch::kLeft, 1)->Bounds(), ZQRect(195, 126, 200, 133));
}

TEST_F(MatchingTest, EntriesAreCutToTheRowsAndTokensThereAre) {
  KVTMatch& match = MakeMatch();
  match.CallScriptMethod("leftEntries", {"3 1 2 3"});
  const ZQWeak<RText> old(match.RowEntry(KVTMatch::kLeft, 0));
  // The count wins over surplus tokens: 4 and 5 fill two rows, 6 and 7 are ignored, and the third
  // row goes.
  match.CallScriptMethod("leftEntries", {"2 4 5 6 7"});
  EXPECT_FALSE(old) << "the text a row showed before goes";
  EXPECT_EQ(match.RowCount(KVTMatch::kLeft), 2);
  EXPECT_EQ(match.RowText(KVTMatch::kLeft, 1), "5");
  match.CallScriptMethod("rightEntries", {"9 1 2"});
  EXPECT_EQ(match.RowCount(KVTMatch::kRight), 2) << "two tokens for nine entries";
  // A negative count acts as zero and removes the rows that were left.
  match.CallScriptMethod("rightEntries", {"-1 1"});
  EXPECT_EQ(match.RowCount(KVTMatch::kRight), 0);

  KVTMatch& small = MakeMatch("2", "outro");
  // The number of rows kept is the smallest of the declared count, the tokens given and the rows
  // there are: here 4, 4 and 2.
  small.CallScriptMethod("leftEntries", {"4 1 2 3 4"});
  EXPECT_EQ(small.RowCount(KVTMatch::kLeft), 2) << "two rows for four entries";
}

// "answers" keeps the declared number of pairs; values it does not give are
// no pair of rows (-1, -1), and at most the square of the row count values
// are kept. An empty text forgets the values and keeps the number.
TEST_F(MatchingTest, AnswersKeepTheDeclaredNumberOfPairs) {
  struct Case {
    const char* name;
    const char* rows;
    std::vector<const char*> answers;  // each given in turn
    Pairs connected;
    int32_t pair_count;
    std::vector<int32_t> values;
    int32_t result;
  };
  // Five rows give 5 x 5 = 25 places for values, and a place without a value holds -1.
  const std::vector<int32_t> none(25, -1);
  std::vector<int32_t> two_pairs = none;
  // The text "3 0 0 1 1" leaves 0, 0, 1, 1 in the first four places and -1 in the other 21, while
  // the pair count stays 3.
  std::fill_n(two_pairs.begin(), 4, 0);
  two_pairs[2] = two_pairs[3] = 1;
  // The results follow from connections against declared pairs. With two rows, 2 x 2 = 4 values
  // are kept of the seven given, and one right connection of five declared gives 2. After the
  // empty text the connection (0, 1) matches no answer and gives 0. With no pairs declared and
  // none connected, nothing is missing and the result is 1.
  const Case cases[] = {
      {"three pairs declared, two given and connected", "5", {"3 0 0 1 1"}, {{0, 0}, {1, 1}}, 3, two_pairs, 2},
      {"more values than two rows hold", "2", {"5 0 0 1 1 0 1 1 0"}, {{0, 0}}, 5, {0, 0, 1, 1}, 2},
      {"an empty text after one pair", "5", {"1 0 1", ""}, {{0, 1}}, 1, none, 0},
      {"an empty text first", "5", {""}, {}, 0, none, 1},
      {"no rows, a pair declared", "0", {"1 0 0"}, {}, 1, {}, 2},
      {"no rows, no answers", "-3", {}, {}, 0, {}, 1},
  };
  int made = 0;
  for (const Case& c : cases) {
    KVTMatch& match = MakeMatch(c.rows, "ligar" + std::to_string(made++));
    for (const char* answers : c.answers) match.CallScriptMethod("answers", {answers});
    // The two-row case connects only row 0, whose click point at y = 110 also lies in a row 50
    // pixels high.
    for (const Pair& pair : c.connected) Connect(LeftRow(pair.left), RightRow(pair.right));
    EXPECT_EQ(match.PairCount(), c.pair_count) << c.name;
    EXPECT_EQ(match.AnswerValues(), c.values) << c.name;
    // 7 is none of the three verdicts, so a check that left RESULT unwritten would fail.
    SetResultNumber(7);
    match.CallScriptMethod("checkAnswers");
    EXPECT_EQ(Result(), c.result) << c.name;
    // The object goes before the next is made at the same place, so the next case's clicks meet
    // only its own columns.
    DestroyObject(&match);
  }
}

// Columns at the ends of the coordinate range: rows, entries and
// connections are laid out without overflow (the sanitizer tree stops on
// it), and the rest of the scene is shown as ever.
TEST_F(MatchingTest, ColumnsAtTheEndsOfTheRangeLeaveTheSceneShown) {
  int made = 0;
  for (const char* far : {"-2147483648", "-2147483647", "2147483647"}) {
    // The first list stretches the left column sideways from the far value. The second puts its
    // top there and gives the right column both a far left edge and a corner at the maximum, so
    // widths and heights can exceed 32 bits.
    for (const std::vector<const char*>& arguments :
         {std::vector<const char*>{far, "100", "200", "200", "400", "100", "500", "200"},
          std::vector<const char*>{"100", far, "200", far, far, "100", "2147483647", "2147483647"}}) {
      Stage().ResetRegions();
      auto* match = static_cast<KVTMatch*>(CreateScriptObject(
          KVTMatch::kClassName, {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                                 arguments[6], arguments[7], "3", "20", "200"}));
      ASSERT_NE(match, nullptr) << far;
      BindScriptClass(match, KVTMatch::kClassName);
      Hold("longe" + std::to_string(made++), match);
      Set(*match, "connection", {"50"});
      Set(*match, "correctConnection", {"51"});
      match->CallScriptMethod("leftEntries", {"3 1 2 3"});
      match->CallScriptMethod("rightEntries", {"3 1 2 3"});
      match->CallScriptMethod("answers", {"2 0 2 2 0"});
      // The pairs are toggled by call, since rows this far out cannot be clicked on the stage.
      // They equal the answers (0, 2) and (2, 0), hence the result 1 below.
      match->ToggleConnection({0, 2});
      match->ToggleConnection({2, 0});
      match->ClickRow(KVTMatch::kLeft, 2);
      match->CallScriptMethod("checkAnswers");
      EXPECT_EQ(Result(), 1) << far;
      BoxTrinket* marker = Box("marker", ZQRect(10, 400, 30, 420), 90);
      Frame();
      EXPECT_TRUE(WindowMatchesCanvas(Stage())) << far;
      DestroyObject(marker);
      DestroyObject(match);
    }
  }
}

// ---- Connections ----

TEST_F(MatchingTest, AConnectionShowsTheFrameOfItsLine) {
  KVTMatch& match = MakeMatch();
  Connect(LeftRow(1), RightRow(3));
  EXPECT_EQ(TakeEvents(), Lines{"m lineCreated"});
  // The events tell only that a line was made; which rows it joins is read from the pairs.
  EXPECT_EQ(match.Connections(), (Pairs{{1, 3}}));
  RAnimation* down = match.ConnectionPicture({1, 3});
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->FrameNumber(), 3) << "the line two rows down";
  EXPECT_EQ(Where(down), "200,130") << "at the height of row 1, from the left column's edge";
  EXPECT_EQ(down->IsTouchy(), 1);
  EXPECT_EQ(down->IsMovable(), 0);
  // Started from the right: right row 0 to left row 2, a line going up.
  Connect(RightRow(0), LeftRow(2));
  RAnimation* up = match.ConnectionPicture({2, 0});
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->FrameNumber(), 4) << "five frame entries: the second of the lines going up";
  // The picture's top is the middle of the upper of its two rows, here right row 0 at y = 110. Its
  // left stays at 200 whichever column the line began in.
  EXPECT_EQ(Where(up), "200,110");
}

TEST_F(MatchingTest, APairMadeAgainOrADoubleClickRemovesTheConnection) {
  KVTMatch& match = MakeMatch();
  Connect(LeftRow(1), RightRow(3));
  const ZQWeak<RAnimation> picture(match.ConnectionPicture({1, 3}));
  // The same pair is drawn from the other side, which must count as the same connection and remove
  // it.
  Connect(RightRow(3), LeftRow(1));
  EXPECT_EQ(TakeEvents(), (Lines{"m lineCreated", "m lineDeleted"}));
  EXPECT_TRUE(match.Connections().empty());
  EXPECT_FALSE(picture);

  Connect(LeftRow(0), RightRow(0));
  RAnimation* flat = match.ConnectionPicture({0, 0});
  ASSERT_NE(flat, nullptr);
  // The picture is 4 pixels high and spans the gap from x = 200 to 400, so (250, top + 1) hits it
  // and neither column.
  DoubleClick(flat->Bounds().Left() + 50, flat->Bounds().Top() + 1);
  EXPECT_EQ(TakeEvents(), (Lines{"m lineCreated", "m lineDeleted"}));
  EXPECT_TRUE(match.Connections().empty());
}

TEST_F(MatchingTest, ALineEndingOutsideTheOtherColumnDoesNothing) {
  KVTMatch& match = MakeMatch();
  Connect(LeftRow(1), ZQPoint(300, 300));
  EXPECT_FALSE(match.Line()->IsActive());
  // Ending in the column where the line began makes no pair, just as ending below a column or
  // between the two does not.
  Connect(LeftRow(1), LeftRow(2));
  Connect(RightRow(1), ZQPoint(450, 250));
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(match.Connections().empty());
}

TEST_F(MatchingTest, CheckingFixesTheRightConnections) {
  KVTMatch& match = MakeMatch();
  match.CallScriptMethod("answers", {"3 0 0 1 2 2 1"});
  Connect(LeftRow(0), RightRow(0));
  Connect(LeftRow(1), RightRow(2));
  // The bounds are copied before the check, because the check replaces this picture.
  const ZQRect where = match.ConnectionPicture({1, 2})->Bounds();
  match.CallScriptMethod("checkAnswers");
  EXPECT_EQ(Result(), 2) << "two of three, none wrong";
  EXPECT_EQ(match.CorrectConnections(), (Pairs{{0, 0}, {1, 2}}));
  EXPECT_TRUE(match.Connections().empty());
  RAnimation* fixed = match.CorrectPicture({1, 2});
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->Bounds(), where) << "where the connection's picture stood";
  EXPECT_EQ(fixed->FrameNumber(), 2);
  // Without touch the fixed picture cannot take the double click that removes an ordinary
  // connection.
  EXPECT_EQ(fixed->IsTouchy(), 0);
  // A fixed pair is not toggled.
  TakeEvents();
  Connect(LeftRow(0), RightRow(0));
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_NE(match.CorrectPicture({0, 0}), nullptr);

  // (2, 1) completes the three answers, while (3, 4) is not among them; one wrong connection
  // outweighs three right ones.
  Connect(LeftRow(2), RightRow(1));
  Connect(LeftRow(3), RightRow(4));
  match.CallScriptMethod("checkAnswers");
  EXPECT_EQ(Result(), 0) << "three right and one wrong";
  EXPECT_EQ(match.Connections(), (Pairs{{3, 4}}));
  // The wrong pair was not fixed, so making it again removes it and leaves three right and none
  // wrong.
  Connect(LeftRow(3), RightRow(4));
  match.CallScriptMethod("checkAnswers");
  EXPECT_EQ(Result(), 1) << "three right only";
}

TEST_F(MatchingTest, WithoutRowsNothingHappens) {
  for (const char* rows : {"0", "", "-3"}) {
    KVTMatch& match = MakeMatch(rows, std::string("vazio") + rows);
    EXPECT_EQ(match.RowCount(KVTMatch::kLeft), 0);
    match.CallScriptMethod("leftEntries", {"2 1 2"});
    // This is the middle of what would be row 0 in a column of five; with no row there, no line
    // may start and take the mouse.
    Click(150, 110);
    EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  }
}

// ---- Dropped in its own events ----

TEST_F(MatchingTest, DroppedWhenALineIsCreated) {
  KVTMatch& match = MakeMatch();
  // The line belongs to the match and must go with it, even though its own ending click is still
  // being handled.
  const ZQWeak<KVTLine> line(match.Line());
  // The hook runs after an event is logged, so the object is destroyed while its code is still on
  // the call stack.
  after_event_ = [this](const std::string&) { ZQScriptVariableTable::Get().ReleaseObject(Named("ligar"), true); };
  Connect(LeftRow(1), RightRow(3));
  EXPECT_EQ(TakeEvents(), Lines{"m lineCreated"});
  EXPECT_EQ(Named("ligar"), nullptr);
  EXPECT_FALSE(line);
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  // A click where a row stood and one more frame would reach any hot spot or picture left on the
  // stage.
  Click(LeftRow(0).X(), LeftRow(0).Y());
  Frame();
}

TEST_F(MatchingTest, DroppedWhenADoubleClickRemovesAConnection) {
  KVTMatch& match = MakeMatch();
  Connect(LeftRow(0), RightRow(0));
  const ZQRect picture = match.ConnectionPicture({0, 0})->Bounds();
  after_event_ = [this](const std::string& entry) {
    // The first event is lineCreated, and the object has to survive it for the double click to
    // have a picture to hit.
    if (entry == "m lineDeleted") ZQScriptVariableTable::Get().ReleaseObject(Named("ligar"), true);
  };
  DoubleClick(picture.Left() + 50, picture.Top() + 1);
  EXPECT_EQ(TakeEvents(), (Lines{"m lineCreated", "m lineDeleted"}));
  EXPECT_EQ(Named("ligar"), nullptr);
  Frame();
}

TEST_F(MatchingTest, AScriptChecksWithAHotSpot) {
  Start(
      "ligar=KVTMatch 100 100 200 200 400 100 500 200 3 20 200\n"
      "set ligar connection 50\n"
      "set ligar correctConnection 51\n"
      "play ligar leftEntries \"3 Brasil Peru Chile\"\n"
      "play ligar rightEntries \"3 Lima Santiago Brasília\"\n"
      "play ligar answers \"3 0 2 1 0 2 1\"\n"
      "verificar=RHotSpot 250 300 350 340 5\n"
      "set verificar mouseDown onverificar\n"
      "say pronto\n"
      "wait\n"
      "procedure onverificar\n"
      "[\n"
      "  play ligar checkAnswers\n"
      "  say RESULT\n"
      "]\n");
  Passes(20);
  ASSERT_EQ(said_, Lines{"pronto"});
  // Rows of the three-row columns are 33 pixels high.
  Connect(ZQPoint(150, 116), ZQPoint(450, 182));
  // Peru in row 1 (middle 100 + 33 + 16 = 149) goes to Lima in row 0 (middle 116). With Brasil
  // joined to row 2, two of the three answers stand, so the first click on the hot spot says 2.
  Connect(ZQPoint(150, 149), ZQPoint(450, 116));
  Click(300, 320);
  Passes(5);
  // Chile in row 2 goes to Santiago in row 1, the last answer. The two pairs fixed by the first
  // check still count, so the verdict becomes 1.
  Connect(ZQPoint(150, 182), ZQPoint(450, 149));
  Click(300, 320);
  Passes(5);
  EXPECT_EQ(said_, (Lines{"pronto", "2", "1"}));
}

}  // namespace
