// Fractions, formulas and two-operand problems as they land on the stage's
// 8-bit canvas, drawn in the fixture's small bitmap fonts: each picture is
// the object's bounds, '#' where the notation's colour is.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "game/activities/notation.h"
#include "game/objects/game_animation.h"
#include "tests/activities/activities_fixture.h"
#include "tests/support/alert_recorder.h"

namespace {

// Builds fractions, chemical formulas and arithmetic problems through their script factories,
// places them, and compares bounds and drawn pixels with pictures made of text. Make creates and
// names an object; "center", or the problem's own coordinates, places it; Drawn renders a frame
// and turns the bounds into rows of characters. Because Drawn also demands that no such ink lies
// elsewhere on the canvas, a test destroys one object before it draws the next. Other tests check
// the two text splitters without drawing, rewrite values after placement, drag objects, and put
// them at the limits of the coordinates.
constexpr uint8_t kInk = 200;
// Long divisions name this resource as their last argument, the text "40"; the resource must be
// added before such a problem is made.
constexpr int16_t kBracketId = 40;

class NotationTest : public ActivitiesTest {
 protected:
  // An object made by its factory as a script makes it, bound to its class and held by a variable.
  template <class T>
  T* Make(std::initializer_list<const char*> arguments) {
    // Fonts and colours arrive as text, as they would from a script line. The result is null when
    // the factory makes nothing or when the object is not a T, so callers can assert on it.
    ZQScriptObject* object = CreateScriptObject(T::kClassName, arguments);
    if (!object) return nullptr;
    BindScriptClass(object, T::kClassName);
    Hold("made" + std::to_string(made_++), object);
    return dynamic_cast<T*>(object);
  }
  // The bounds as drawn in the next frame; all of the notation's ink lies in them.
  std::vector<std::string> Drawn(const ZQTrinket& trinket) {
    // The frame has to be drawn before the canvas is read, since a change to an object shows only
    // after drawing.
    Frame();
    // This looks at the whole canvas, not just the object: a stray pixel outside the bounds fails
    // here, while a wrong pixel inside them fails in the caller's comparison of rows.
    EXPECT_TRUE(AllInkInside(*Stage().OffscreenCanvas(), trinket.Bounds(), kInk));
    return InkRows(*Stage().OffscreenCanvas(), trinket.Bounds(), kInk);
  }
  // Joins left, top, right and bottom into one string such as "91 42 110 59", so that a mismatch
  // shows all four edges at once.
  static std::string BoundsText(const ZQTrinket& trinket) {
    const ZQRect& b = trinket.Bounds();
    return std::to_string(b.Left()) + " " + std::to_string(b.Top()) + " " + std::to_string(b.Right()) + " " +
           std::to_string(b.Bottom());
  }

 private:
  // Numbers the variables made0, made1 and so on, so that objects alive together in one test have
  // names of their own.
  int made_ = 0;
};

// Holds only the arguments that vary; the tests add position, fonts and colour. The right and
// bottom bounds are exclusive, so the rows number bottom minus top and each is right minus left
// characters long.
struct PictureCase {
  std::vector<const char*> arguments;
  std::string bounds;
  std::vector<std::string> rows;
};

TEST_F(NotationTest, FractionsInTheirThreeForms) {
  const PictureCase cases[] = {
      // Mixed: the whole part, a plus sign, then one third with the 1 centred over the 3.
      {{"2", "1", "3"},
       "91 42 110 59",
       {
           "...................",
           "...................",
           "............#......",
           "...........##......",
           "............#......",
           "............#......",
           "###........###.....",
           "..#....#..#####....",
           "###...###.#####....",
           "#......#...........",
           "###........###.....",
           ".............#.....",
           "............##.....",
           ".............#.....",
           "...........###.....",
           "...................",
           "...................",
       }},
      // Whole part 0: the fraction alone, its bar one pixel longer.
      {{"0", "1", "3"},
       "97 42 103 59",
       {
           "......",
           "......",
           ".#....",
           "##....",
           ".#....",
           ".#....",
           "###...",
           "#####.",
           "#####.",
           "......",
           "###...",
           "..#...",
           ".##...",
           "..#...",
           "###...",
           "......",
           "......",
       }},
      // Numerator 0: the whole number alone.
      {{"5", "0", "0"},
       "97 47 103 54",
       {
           "......",
           "###...",
           "#.....",
           "###...",
           "..#...",
           "###...",
           "......",
       }},
  };
  for (const PictureCase& c : cases) {
    // After the three numbers come the font of the whole part, the font of the fraction and the
    // colour, which must equal kInk for the picture to be found.
    auto* fraction = Make<RFraction>({c.arguments[0], c.arguments[1], c.arguments[2], "20", "20", "200"});
    ASSERT_NE(fraction, nullptr);
    // Half the size is rounded down before it is taken off: the mixed number is 19 wide and 17
    // high, so its left is 100 - 9 = 91 and its top 50 - 8 = 42.
    fraction->CallScriptMethod("center", {"100", "50"});
    EXPECT_EQ(BoundsText(*fraction), c.bounds) << c.arguments[0] << " " << c.arguments[1] << " " << c.arguments[2];
    EXPECT_EQ(Drawn(*fraction), c.rows) << c.arguments[0] << " " << c.arguments[1] << " " << c.arguments[2];
    // The object must go before the next case, or its ink would lie outside the next one's bounds
    // and fail the check in Drawn.
    DestroyObject(fraction);
  }
}

// A numerator wider than its denominator: the bar takes the wider width, the
// 5 is centred under the 12, and nothing is drawn left of the bounds.
TEST_F(NotationTest, AWideNumeratorStaysInsideTheBounds) {
  auto* fraction = Make<RFraction>({"0", "12", "5", "20", "20", "200"});
  ASSERT_NE(fraction, nullptr);
  fraction->CallScriptMethod("center", {"100", "50"});
  // A second digit takes 4 pixels, 3 of ink and 1 of space, so the 6 pixels of one third become
  // 10, from 95 to 105.
  EXPECT_EQ(BoundsText(*fraction), "95 42 105 59");
  EXPECT_EQ(Drawn(*fraction), (std::vector<std::string>{
                                  "..........",
                                  "..........",
                                  ".#..###...",
                                  "##....#...",
                                  ".#..###...",
                                  ".#..#.....",
                                  "###.###...",
                                  "#########.",
                                  "#########.",
                                  "..........",
                                  "..###.....",
                                  "..#.......",
                                  "..###.....",
                                  "....#.....",
                                  "..###.....",
                                  "..........",
                                  "..........",
                              }));
  // Removed before the mixed number is drawn, because both use the same ink and Drawn looks at the
  // whole canvas.
  DestroyObject(fraction);
  // Mixed, the width holds the wider number too.
  auto* mixed = Make<RFraction>({"3", "12", "5", "20", "20", "200"});
  mixed->CallScriptMethod("center", {"300", "50"});
  // The 19 pixels of a mixed number with single digits grow by the same 4 to 23. Half of that,
  // rounded down, is 11, so the left edge is 300 - 11 = 289.
  EXPECT_EQ(BoundsText(*mixed), "289 42 312 59");
  EXPECT_EQ(Drawn(*mixed), (std::vector<std::string>{
                               ".......................",
                               ".......................",
                               "............#..###.....",
                               "...........##....#.....",
                               "............#..###.....",
                               "............#..#.......",
                               "###........###.###.....",
                               "..#....#..#########....",
                               ".##...###.#########....",
                               "..#....#...............",
                               "###..........###.......",
                               ".............#.........",
                               ".............###.......",
                               "...............#.......",
                               ".............###.......",
                               ".......................",
                               ".......................",
                           }));
}

TEST_F(NotationTest, WritingANumberKeepsTheCentreAndCarriesTheMoveLimits) {
  auto* fraction = Make<RFraction>({"0", "1", "3", "20", "20", "200"});
  fraction->CallScriptMethod("center", {"100", "50"});
  ASSERT_EQ(BoundsText(*fraction), "97 42 103 59");
  // The limits are set after placing, so that what changes them below is the growth of the
  // fraction alone.
  fraction->SetMoveLimits(ZQRect(90, 30, 120, 80));
  // Writing "12" for "1" widens the bounds by 2 pixels on each side, from 97 and 103 to 95 and
  // 105. The limits follow from 90 and 120 to 88 and 122; top and bottom do not move.
  Set(*fraction, "numerator", {"12"});
  EXPECT_EQ(Get(*fraction, "numerator"), "12");
  EXPECT_EQ(BoundsText(*fraction), "95 42 105 59") << "centred on (100, 50) still";
  EXPECT_EQ(*fraction->MoveLimits(), ZQRect(88, 30, 122, 80)) << "each edge moved as the bounds' edge did";

  // Limits that are the whole stage stay the whole stage.
  auto* whole = Make<RFraction>({"7", "0", "0", "20", "20", "200"});
  whole->CallScriptMethod("center", {"300", "50"});
  Set(*whole, "wholePart", {"128"});
  // Three digits take 3 x 4 + 2 = 14 pixels, 7 on each side of 300.
  EXPECT_EQ(BoundsText(*whole), "293 47 307 54");
  // The bounds grew by 4 pixels on each side, yet these limits did not: widening them as above
  // would let the object be dragged off the stage.
  EXPECT_EQ(*whole->MoveLimits(), ZQRect(0, 0, 640, 480));
  Set(*whole, "denominator", {"4"});
  Set(*whole, "numerator", {"3"});
  // The object began with numerator 0 and so showed a whole number alone. With numerator and
  // denominator written and the whole part still 128, it takes the mixed form without being made
  // again.
  EXPECT_EQ(whole->CurrentForm(), RFraction::Form::kMixed);
  EXPECT_EQ(Get(*whole, "denominator"), "4");
  EXPECT_EQ(Get(*whole, "wholePart"), "128");
}

TEST_F(NotationTest, FormulasSplitIntoNormalAndSubscriptRuns) {
  // Writes the runs as one line, with a space between runs and an underscore before a subscript,
  // so that both the split and the kind of each run are compared.
  auto runs = [](const char* formula) {
    std::string shape;
    for (const ChemicalRun& run : ParseChemicalFormula(formula)) {
      shape += (shape.empty() ? "" : " ") + (run.subscript ? "_" + run.text : run.text);
    }
    return shape;
  };
  EXPECT_EQ(runs("H2O"), "H _2 O");
  EXPECT_EQ(runs("C10H22"), "C _10 H _22") << "a subscript run goes on through 0";
  EXPECT_EQ(runs("2H2O"), "2H _2 O") << "a leading digit is no subscript";
  EXPECT_EQ(runs("H02"), "H02") << "a subscript starts only with 1 to 9";
  EXPECT_EQ(runs("Ca(OH)2"), "Ca(OH)2");
  EXPECT_EQ(runs("NaCl"), "NaCl");
  // An empty formula gives no runs at all, rather than one empty run.
  EXPECT_EQ(runs(""), "");
}

TEST_F(NotationTest, FormulasWithLoweredDigits) {
  const PictureCase cases[] = {
      // A pixel of room after each subscript.
      {{"H2O"},
       "94 46 106 55",
       {
           "............",
           "#.#....###..",
           "#.#....#.#..",
           "###....#.#..",
           "#.#.#..#.#..",
           "#.#..#.###..",
           "....##......",
           "............",
           "............",
       }},
      {{"C10H22"},
       "89 46 111 55",
       {
           "......................",
           "###.......#.#.........",
           "#.........#.#.........",
           "#.........###.........",
           "#....#.##.#.#.#..#....",
           "###..#.##.#.#..#..#...",
           ".....#.##.....##.##...",
           "......................",
           "......................",
       }},
      {{"2H2O"},
       "92 46 108 55",
       {
           "................",
           "###.#.#....###..",
           "..#.#.#....#.#..",
           "###.###....#.#..",
           "#...#.#.#..#.#..",
           "###.#.#..#.###..",
           "........##......",
           "................",
           "................",
       }},
      {{""}, "99 47 101 54", std::vector<std::string>(7, "..")},
  };
  for (const PictureCase& c : cases) {
    // The first font is for normal runs and the second for subscripts. The lowered digits add 2
    // pixels at the bottom, so H2O is 9 high where a formula without subscripts is 7. The empty
    // formula keeps that height of 7 and a width of 2, from 99 to 101, so it still has bounds that
    // can be centred.
    auto* chemical = Make<RChemical>({c.arguments[0], "20", "21", "200"});
    ASSERT_NE(chemical, nullptr);
    chemical->CallScriptMethod("center", {"100", "50"});
    EXPECT_EQ(BoundsText(*chemical), c.bounds) << c.arguments[0];
    EXPECT_EQ(Drawn(*chemical), c.rows) << c.arguments[0];
    DestroyObject(chemical);
  }
}

TEST_F(NotationTest, ANewFormulaKeepsTheCentre) {
  auto* chemical = Make<RChemical>({"H2O", "20", "21", "200"});
  chemical->CallScriptMethod("center", {"100", "50"});
  // The formula is replaced after placing: the width goes from 12 to 22, so each side moves out by
  // 5, from 94 and 106 to 89 and 111.
  Set(*chemical, "chemical", {"C10H22"});
  EXPECT_EQ(Get(*chemical, "chemical"), "C10H22");
  EXPECT_EQ(BoundsText(*chemical), "89 46 111 55");
  Frame();
  EXPECT_TRUE(AllInkInside(*Stage().OffscreenCanvas(), chemical->Bounds(), kInk)) << "nothing of H2O is left";
}

TEST_F(NotationTest, ProblemTextsSplitAtTheirOperators) {
  auto parts = [](const char* text) {
    // A missing operator is the zero character, written here as "none" so that it cannot be
    // mistaken for an operator or an empty operand.
    const EquationParts p = SplitEquation(text);
    return p.first + "|" + (p.op ? std::string(1, p.op) : std::string("none")) + "|" + p.second;
  };
  EXPECT_EQ(parts("12+7"), "12|+|7");
  // The literal is split because a hexadecimal escape takes in every hex digit that follows;
  // written together, the 4 would become part of the character code. The same holds for the other
  // texts with such escapes.
  EXPECT_EQ(parts("84\xD6"
                  "4"),
            "84|\xD6|4");
  EXPECT_EQ(parts("7x8"), "7|x|8");
  EXPECT_EQ(parts("9\xE1"
                  "3"),
            "9|\xE1|3");
  EXPECT_EQ(parts("6\xA5"
                  "2"),
            "6|\xA5|2");
  EXPECT_EQ(parts("1-2:3"), "1|:|3") << "the first operand ends at the first operator, the last operator wins";
  // Without an operator the whole text is the first operand and the second is empty.
  EXPECT_EQ(parts("123"), "123|none|");
  EXPECT_EQ(parts(""), "|none|");
}

TEST_F(NotationTest, ProblemsInAColumn) {
  // One row of pixels a line.
  // clang-format off
  const PictureCase cases[] = {
      // 12 over 7, right-aligned, with the plus sign to the left of the 7.
      {{"12+7"},
       "89 40 111 60",
       {
           "......................",
           "......................",
           "......................",
           ".............#..###...",
           "............##....#...",
           ".............#..###...",
           ".............#..#.....",
           "............###.###...",
           "......................",
           "......................",
           "......................",
           "......................",
           "................###...",
           "....#.............#...",
           "...###...........#....",
           "....#............#....",
           ".................#....",
           "......................",
           "......................",
           "......................",
       }},
      {{"7x8"},
       "91 40 109 60",
       {
           "..................",
           "..................",
           "..................",
           "............###...",
           "..............#...",
           ".............#....",
           ".............#....",
           ".............#....",
           "..................",
           "..................",
           "..................",
           "..................",
           "............###...",
           "...#.#......#.#...",
           "....#.......###...",
           "...#.#......#.#...",
           "............###...",
           "..................",
           "..................",
           "..................",
       }},
      // No operator: the text alone, as a column whose second operand is empty.
      {{"123"},
       "87 40 113 60",
       {
           "..........................",
           "..........................",
           "..........................",
           ".............#..###.###...",
           "............##....#...#...",
           ".............#..###..##...",
           ".............#..#.....#...",
           "............###.###.###...",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
           "..........................",
       }},
  };
  // clang-format on
  for (const PictureCase& c : cases) {
    // Unlike the other notations, a problem takes its centre as arguments: the text, x, y, font,
    // colour and bracket resource, where 0 names none. A height of 20 around y = 50 gives 40 to 60
    // in each case.
    auto* problem = Make<REquText>({c.arguments[0], "100", "50", "20", "200", "0"});
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->IsLongDivision());
    EXPECT_EQ(problem->Bracket(), nullptr);
    // The width is 14 pixels plus 4 for each digit of the longer operand: 18 for 7x8, 22 for 12+7
    // and 26 for 123. The room for the operator is kept even when there is none.
    EXPECT_EQ(BoundsText(*problem), c.bounds) << c.arguments[0];
    EXPECT_EQ(Drawn(*problem), c.rows) << c.arguments[0];
    DestroyObject(problem);
  }
}

TEST_F(NotationTest, ALongDivisionUnderItsBracket) {
  // The problem's factory gets only the number 40, so the animation has to be there before the
  // problem is made.
  AddResource(kBracketId, TestAseq({{Show(0), kEnd}}, 10, {}, 1));
  auto* problem =
      Make<REquText>({"84\xD6"
                      "4",
                      "100", "50", "20", "200", "40"});
  ASSERT_NE(problem, nullptr);
  // Asserted first, because the bracket and the layout side by side belong to this form alone; in
  // a column the checks below would mean nothing.
  ASSERT_TRUE(problem->IsLongDivision());
  // The divisor 4 left of the bracket, the dividend 84 under the bar.
  EXPECT_EQ(BoundsText(*problem), "87 40 113 60");
  // One row of pixels a line.
  // clang-format off
  EXPECT_EQ(Drawn(*problem),
            (std::vector<std::string>{
                "..........................",
                "..........................",
                "..........................",
                "..............##########..",
                "..............##########..",
                "...#.#..........###.#.#...",
                "...#.#..........#.#.#.#...",
                "...###..........###.###...",
                ".....#..........#.#...#...",
                ".....#..........###...#...",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
                "..........................",
            }));
  // clang-format on
  RAnimation* bracket = problem->Bracket();
  ASSERT_NE(bracket, nullptr);
  // The divisor's ink starts 3 pixels inside the left bound, at x = 90, and is 3 wide, so it ends
  // at 93; two pixels on is 95.
  EXPECT_EQ(bracket->Bounds().Left(), 95) << "two pixels right of the divisor";
  EXPECT_EQ(bracket->Bounds().Top(), 43) << "a line's height above the baseline";
  EXPECT_EQ(bracket->IsVisible(), 1);
  // The bracket takes no mouse input itself, so a press on it is left to the problem, which is
  // dragged as a whole.
  EXPECT_EQ(bracket->IsTouchy(), 0);
  EXPECT_EQ(bracket->IsMovable(), 0);
  // The weak reference outlives the problem and turns null if the bracket is destroyed along with
  // it.
  const ZQWeak<RAnimation> held(bracket);
  DestroyObject(problem);
  EXPECT_FALSE(held) << "the bracket goes with its problem";
}

// Each object draws whole where it stands: dragged with the mouse (they are
// movable, as every trinket), laid out with fonts of different heights, and
// with a pixel of room between a mixed number's plus and its bar.
TEST_F(NotationTest, DrawnWholeWhereverItStands) {
  // Only the long division uses this resource; it is added once for the whole table.
  AddResource(kBracketId, TestAseq({{Show(0), kEnd}}, 10, {}, 1));
  // Fractions and formulas are centred on (100, 50) first, as scripts place them.
  const auto centred = [](ZQTrinket* made) {
    // A null is passed on unchanged, so that the assertion in the loop reports it by the case's
    // name.
    if (made) made->CallScriptMethod("center", {"100", "50"});
    return made;
  };
  struct Case {
    const char* name;
    // A function rather than an object: each notation is made in its own turn, after the one
    // before is gone, which the check for stray ink in Drawn depends on.
    std::function<ZQTrinket*()> make;
    // An offset, not a target. (0, 0) marks the cases that are only laid out and never touched by
    // the mouse.
    ZQPoint drag;  // by how much the object is dragged
    std::vector<std::string> rows;
  };
  // clang-format off
  const Case cases[] = {
      {"a sum dragged", [&] { return Make<REquText>({"12+7", "100", "50", "20", "200", "0"}); }, {150, 100},
       {"......................", "......................", "......................",
        ".............#..###...", "............##....#...", ".............#..###...",
        ".............#..#.....", "............###.###...", "......................",
        "......................", "......................", "......................",
        "................###...", "....#.............#...", "...###...........#....",
        "....#............#....", ".................#....", "......................",
        "......................", "......................"}},
      {"a long division dragged",
       [&] { return Make<REquText>({"84\xD6" "4", "100", "50", "20", "200", "40"}); }, {-60, 120},
       {"..........................", "..........................", "..........................",
        "..............##########..", "..............##########..", "...#.#..........###.#.#...",
        "...#.#..........#.#.#.#...", "...###..........###.###...", ".....#..........#.#...#...",
        ".....#..........###...#...", "..........................", "..........................",
        "..........................", "..........................", "..........................",
        "..........................", "..........................", "..........................",
        "..........................", ".........................."}},
      {"a fraction dragged", [&] { return centred(Make<RFraction>({"0", "1", "3", "20", "20", "200"})); },
       {200, 30},
       {"......", "......", ".#....", "##....", ".#....", ".#....", "###...", "#####.", "#####.", "......",
        "###...", "..#...", ".##...", "..#...", "###...", "......", "......"}},
      {"a formula dragged", [&] { return centred(Make<RChemical>({"H2O", "20", "21", "200"})); }, {30, 200},
       {"............", "#.#....###..", "#.#....#.#..", "###....#.#..", "#.#.#..#.#..", "#.#..#.###..",
        "....##......", "............", "............"}},
      // The whole part's font is 3 pixels high, the fraction's 7: the digits stand whole.
      {"a fraction font taller than the whole part's",
       [&] { return centred(Make<RFraction>({"0", "1", "3", "21", "20", "200"})); }, {0, 0},
       {"......", ".#....", "##....", ".#....", ".#....", "###...", "#####.", "#####.", "......", "###...",
        "..#...", ".##...", "..#...", "###...", "......"}},
      // The bar starts a pixel right of the plus, whose ink stands 2 pixels right of its pen.
      {"a plus whose ink stands right of its pen",
       [&] { return centred(Make<RFraction>({"2", "1", "3", "20", "22", "200"})); }, {0, 0},
       {".....................", ".....................", "..............#......", ".............##......",
        "..............#......", "..............#......", "###..........###.....", "..#......#..#####....",
        "###.....###.#####....", "#........#...........", "###..........###.....", "...............#.....",
        "..............##.....", "...............#.....", ".............###.....", ".....................",
        "....................."}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ZQTrinket* made = c.make();
    ASSERT_NE(made, nullptr) << c.name;
    Frame();
    // A copy, because Bounds changes with the drag and the expected place is worked out from the
    // old one.
    const ZQRect before = made->Bounds();
    // Only a problem can have a bracket, and only a long division does. For fractions, formulas
    // and sums the reference stays null and the bracket checks are skipped.
    const ZQWeak<RAnimation> bracket(dynamic_cast<REquText*>(made) ? dynamic_cast<REquText*>(made)->Bracket()
                                                                   : nullptr);
    const ZQRect bracket_before = bracket ? bracket->Bounds() : ZQRect::kEmpty;
    if (c.drag != ZQPoint(0, 0)) {
      // The middle of the bounds is gripped, which may be a blank pixel between digits: the drag
      // must work there too. For the sum the grip is (100, 50) and the mouse is let go at (250,
      // 150).
      const ZQPoint grip((before.Left() + before.Right()) / 2, (before.Top() + before.Bottom()) / 2);
      Drag(grip.X(), grip.Y(), grip.X() + c.drag.X(), grip.Y() + c.drag.Y());
    }
    ZQRect after = before;
    // Only the position may change, so the whole rectangle is shifted. The long division goes from
    // 87, 40, 113, 60 by (-60, 120) to 27, 160, 53, 180.
    after.Offset(c.drag.X(), c.drag.Y());
    EXPECT_EQ(made->Bounds(), after) << c.name;
    // The rows are those of an object that was never moved: a part drawn at its old place would be
    // missing here and would show as ink outside the bounds.
    EXPECT_EQ(Drawn(*made), c.rows) << c.name;
    if (bracket) {
      // The bracket is a trinket of its own, so its move is checked separately: its left edge goes
      // from 95 to 35.
      ZQRect bracket_after = bracket_before;
      bracket_after.Offset(c.drag.X(), c.drag.Y());
      EXPECT_EQ(bracket->Bounds(), bracket_after) << c.name << ": the bracket goes along";
    }
    DestroyObject(made);
  }
}

// Objects placed at the ends of the coordinate range lie off the stage: the
// rest of the scene is drawn and shown as ever.
TEST_F(NotationTest, ObjectsAtTheEndsOfTheRangeLeaveTheSceneShown) {
  AddResource(kBracketId, TestAseq({{Show(0), kEnd}}, 10, {}, 1));
  // Takes the position as text, so the extreme values reach the object through the same script
  // call that a script would use.
  const auto centred = [](ZQTrinket* made, const char* x, const char* y) {
    if (made) made->CallScriptMethod("center", {x, y});
    return made;
  };
  // The smallest 32-bit value, its neighbour and the largest one. Subtracting half a width from
  // the first, or adding it to the last, would leave the range.
  for (const char* far : {"-2147483648", "-2147483647", "2147483647"}) {
    // The makers cover x alone, y alone and both together, and the three kinds of notation. They
    // capture the current far value by reference, so the list is built anew for each one.
    const std::vector<std::function<ZQTrinket*()>> makers = {
        [&] {
          return Make<REquText>({"12+7", far, "50", "20", "200", "0"});
        },
        [&] {
          return Make<REquText>({"12+7", "100", far, "20", "200", "0"});
        },
        [&] {
          return Make<REquText>(
              {"84\xD6"
               "4",
               far, far, "20", "200", "40"});
        },
        [&] {
          return centred(Make<RFraction>({"2", "1", "3", "20", "20", "200"}), far, "50");
        },
        [&] {
          return centred(Make<RChemical>({"C10H22", "20", "21", "200"}), "100", far);
        },
    };
    for (size_t i = 0; i < makers.size(); ++i) {
      // A scene shown whole, as a script's "yield go" shows it.
      Stage().ResetRegions();
      ZQTrinket* made = makers[i]();
      ASSERT_NE(made, nullptr) << far << " " << i;
      // The marker stands at y = 400, well below the coordinates 50 and 100 that some objects
      // keep, and moves right by 20 pixels for each maker, from x = 10 to 90.
      BoxTrinket* marker = Box("marker", ZQRect::Placed(10 + 20 * static_cast<int64_t>(i), 400, 15, 20), 90);
      Frame();
      const ZQRect& shown = marker->Bounds();
      // Samples a pixel 5 in from the marker's corner, clear of its edges; 90 is the ink the
      // marker was made with.
      EXPECT_EQ(Stage().OffscreenCanvas()->Pixels().PixelAt(shown.Left() + 5, shown.Top() + 5), 90u) << far << " " << i;
      // The canvas may be right while the window is not, if the area to be copied was spoilt by an
      // extreme rectangle, so both are compared.
      EXPECT_TRUE(WindowMatchesCanvas(Stage())) << far << " " << i;
      DestroyObject(marker);
      DestroyObject(made);
    }
  }
}

TEST_F(NotationTest, FactoriesWithoutTheirLastArgumentAlertAndGoOn) {
  AlertRecorder alerts;
  auto* fraction = Make<RFraction>({"1", "2", "3", "20", "20"});
  auto* chemical = Make<RChemical>({"H2O", "20", "21"});
  // This text leaves out font, colour and bracket, yet it adds no alert: the list below holds only
  // those of the fraction and the formula.
  auto* problem = Make<REquText>({"1+1", "100", "100"});
  EXPECT_EQ(alerts.Texts(),
            (std::vector<std::string>{"Incomplete RFraction parameters!", "Incomplete RChemical parameters!"}));
  // The size is asserted before the first alert is read by index.
  ASSERT_EQ(alerts.Alerts().size(), 2u);
  EXPECT_EQ(alerts.Alerts()[0].flags, 0x3000u);
  // The alert does not stop the factory: each of the three still returns an object.
  EXPECT_NE(fraction, nullptr);
  EXPECT_NE(chemical, nullptr);
  EXPECT_NE(problem, nullptr);
}

TEST_F(NotationTest, ScriptsMakeAndPlaceThem) {
  Start(
      "f=RFraction 0 1 3 20 20 200\n"
      "play f center 100 50\n"
      "c=RChemical H2O 20 21 200\n"
      "play c center 300 50\n"
      "set c chemical C10H22\n"
      "e=REquText 12+7 200 200 20 200 0\n"
      "get f x fx\n"
      "say fx\n"
      "get c chemical cc\n"
      "say cc\n");
  // The script's lines run as the passes go by, so what it says can be read only after them.
  Passes(20);
  // The property x is the left bound, not the centre: one third is 6 wide, and centred on 100 it
  // starts at 97. The formula read back is the one set after placing, not the H2O it was made
  // with.
  EXPECT_EQ(said_, (std::vector<std::string>{"97", "C10H22"}));
  EXPECT_NE(Named<REquText>("e"), nullptr);
}

}  // namespace
