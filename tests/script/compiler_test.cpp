/*
 * Compiles short script texts and checks what comes out: the items with their jump targets, the
 * names left in the variable table, the warnings and alerts, and the byte form of a compiled
 * script. Many tests go through CompileText and compare the program as one string made by
 * ItemShape. The variable table outlives a single compilation and is also what a compiled script
 * is written from and installed into, so a test that needs a fresh one calls Release and then
 * Initialize. The last test leaves compiling aside and checks how a script name leads to contents
 * or to an alert.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/search_path.h"
#include "engine/platform/stream.h"
#include "engine/script/compiled_form.h"
#include "engine/script/dump.h"
#include "engine/script/loader.h"
#include "engine/script/variable.h"
#include "host/files.h"
#include "tests/script/script_test_support.h"
#include "tests/script/test_objects.h"

namespace {

class CompilerTest : public ::testing::Test {
 protected:
  // The outcome check does not stop the test, so a text that fails to compile still has its items
  // compared, and the text itself is printed with the failure.
  std::string Shape(const std::string& text) {
    CompiledScript compiled = CompileText(text);
    EXPECT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled) << text;
    return ItemShape(compiled.program);
  }
  // The diagnostics of a compilation as "line: message" texts.
  static std::vector<std::string> Diagnostics(const CompiledScript& compiled, bool errors) {
    std::vector<std::string> texts;
    for (const auto& d : compiled.result.diagnostics) {
      if (d.is_error == errors) texts.push_back(std::to_string(d.line) + ": " + d.message);
    }
    return texts;
  }
  // Names stay in this table between the compilations of one test until Release and Initialize are
  // called.
  ScriptTableScope scope_;
};

}  // namespace

TEST_F(CompilerTest, BlocksCompileIntoItems) {
  struct Case {
    const char* text;
    const char* shape;
  };
  // Jump targets are item indexes counted from 0. In the second case a false condition goes from
  // item 1 to the nothing at 4 and on into the else body, while the true path meets the jump at 3
  // and skips to 6. Without an else, slot 3 holds a nothing instead. In the for case the body ends
  // with a jump back to item 1, the for-step, and a finished loop leaves from item 2 to 5. A break
  // becomes a jump to the loop's exit, a continue a jump to its for-step.
  const Case cases[] = {
      {"if x\n[\nsay a\n]\n", "if(x) jump-if-false->4 say(a) nothing end"},
      {"if x\n[\nsay a\n]\nelse\n[\nsay b\n]\n", "if(x) jump-if-false->4 say(a) jump->6 nothing say(b) end"},
      {"for i 1 3\n[\nsay i\n]\n", "for-start(i 1 3) for-step(i 1 3) jump-if-false->5 say(i) jump->1 end"},
      {"for i 1 9\n[\nif i=3\nbreak\ncontinue\n]\n",
       "for-start(i 1 9) for-step(i 1 9) jump-if-false->9 if(i=3) jump-if-false->7 jump->9 nothing jump->1 jump->1 "
       "end"},
      {"procedure greet who\n[\nsay who\n]\ncall greet me\n",
       "procedure(greet who) say(who) return call(greet me) end"},
      // Without brackets around the first else body, the second else belongs
      // to the inner if, and the first if body jumps onto it.
      {"if a\n[\n]\nelse\nif b\nsay b\nelse\nsay c\n",
       "if(a) jump-if-false->3 jump->8 nothing if(b) jump-if-false->8 say(b) jump->10 nothing say(c) end"},
      {"if a\n[\n]\nelse\n[\nif b\nsay b\nelse\nsay c\n]\n",
       "if(a) jump-if-false->3 jump->10 nothing if(b) jump-if-false->8 say(b) jump->10 nothing say(c) end"},
      {"if x\nsay a\n", "if(x) jump-if-false->4 say(a) nothing end"},
      {"for a 1 2\n[\nfor b 1 2\nbreak\nbreak\n]\n",
       "for-start(a 1 2) for-step(a 1 2) jump-if-false->10 for-start(b 1 2) for-step(b 1 2) jump-if-false->8 jump->8 "
       "jump->4 jump->10 jump->1 end"},
      {"if x\n", "if(x) jump-if-false->3 nothing end"},
      {"[\nsay a\n]\n]\nsay ignored\n", "say(a) end"},
      {"[ say a\n]\n", "say(a) end"},
      {"if x [ say a ]\n", "if(x [ say a ]) jump-if-false->3 nothing end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A procedure leaves its reference in its name, so each case gets a fresh table and sees
    // nothing of the texts before it.
    scope_.table().Release();
    scope_.table().Initialize();
    EXPECT_EQ(Shape(c.text), c.shape);
  }
}

TEST_F(CompilerTest, ProcedureNamesHoldTheirReference) {
  // The reference is a plus sign and the index of the procedure's item. The say is item 0,
  // procedure one is item 1, its return is item 2, and so procedure two is item 3.
  Shape("say start\nprocedure one\n[\n]\nprocedure two a b\n[\nsay a\n]\n");
  EXPECT_EQ(scope_.Text("one"), "+1");
  EXPECT_EQ(scope_.Text("two"), "+3");
}

TEST_F(CompilerTest, StatementForms) {
  struct Case {
    const char* text;
    const char* shape;
  };
  // The equals sign must touch the first word to make an assignment: "x= 5 6" assigns, "x =5" is a
  // command. A keyword followed by a tab is not recognised and becomes a command too. A byte
  // outside ASCII cuts a word when it stands outside quotes and is kept inside them. The literal
  // with \x8E is split in two because the b after it would otherwise be read as another hex digit
  // of the escape.
  const Case cases[] = {
      {"x=5\n", "assign(x 5) end"},
      {"x= 5 6\n", "assign(x 5 6) end"},
      {"x =5\n", "command(x =5) end"},
      {"x = 5\n", "command(x = 5) end"},
      {"x=\n", "assign(x) end"},
      {"a=b=c\n", "assign(a b=c) end"},
      {"say a ;comment\nsay b\n", "say(a) say(b) end"},
      {"; only a comment\n", "end"},
      {"say a\x8E"
       "b \"caf\x8E\"\n",
       "say(a b \"caf\x8E\") end"},
      {"say a\nsay b\n", "say(a) say(b) end"},
      {"say a\rsay b", "say(a) say(b) end"},
      {"say a\r\nsay b", "say(a) say(b) end"},
      {"PlaySFX 3 loop\n", "command(PlaySFX 3 loop) end"},
      {"say\n", "say() end"},
      {"if\tx\n", "command(if x) end"},
      {"wait\nsuspend\nresume\nexit\nquit next\nrelay room\n",
       "wait() suspend() resume() exit() quit(next) relay(room) end"},
      {"play anim run }\nset b hit onhit\nget b value v\nyield ok\n",
       "play(anim run }) set(b hit onhit) get(b value v) yield(ok) end"},
      {"schedule 2 tick\nidle 1 tock\npause 3\ndrop idle x\ndebug a b\n",
       "schedule(2 tick) idle(1 tock) pause(3) drop(idle x) debug(a b) end"},
      {"say [x]\n", "say([ x]) end"},
      {"drop [ list\n", "drop([ list) end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Shape(c.text), c.shape);
  }
}

TEST_F(CompilerTest, LineFeedsAloneMakeOneLine) {
  CompiledScript compiled;
  std::string text = "say a\nsay b";  // given as it is: no carriage returns
  // This calls CompileScript directly, since the same text given to CompileText comes out as two
  // say items. The include reader returns an empty result because the text includes nothing. With
  // no carriage return in it, the line feed merely separates two words, so the second say becomes
  // an argument of the first.
  compiled.result = CompileScript(
      "lf.mps", std::vector<uint8_t>(text.begin(), text.end()), [](const std::string&) { return ZQScriptRead{}; },
      compiled.program);
  EXPECT_EQ(ItemShape(compiled.program), "say(a say b) end");
  // ASSERT is needed here, not EXPECT: the next lines read element 0.
  ASSERT_EQ(compiled.result.diagnostics.size(), 1u);
  EXPECT_FALSE(compiled.result.diagnostics[0].is_error);
  EXPECT_NE(compiled.result.diagnostics[0].message.find("line feed"), std::string::npos);
}

TEST_F(CompilerTest, TrapsAreReportedAsWarnings) {
  CompiledScript compiled = CompileText("x = 5\nif\tx\nsay ok\nbreak\nif y [\n]\n");
  EXPECT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
  auto warnings = Diagnostics(compiled, false);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0].substr(0, 3), "1: ");
  EXPECT_NE(warnings[0].find("space before"), std::string::npos);
  EXPECT_EQ(warnings[1].substr(0, 3), "2: ");
  EXPECT_NE(warnings[1].find("tab"), std::string::npos);
  EXPECT_EQ(warnings[2].substr(0, 3), "4: ");
  EXPECT_NE(warnings[2].find("outside a for"), std::string::npos);
  EXPECT_EQ(warnings[3].substr(0, 3), "5: ");
  EXPECT_NE(warnings[3].find("line of its own"), std::string::npos);
}

TEST_F(CompilerTest, LettersOutsideAsciiAndAStrayBracketAreWarnedAbout) {
  struct Case {
    std::string text;
    std::string shape;
    std::vector<std::string> warnings;
  };
  const std::string letter_warning =
      "a letter outside ASCII outside quotes is dropped and cuts its word there; put the text in quotes";
  const std::string bracket_warning =
      "a \"]\" outside every block ends the script here: the lines after it are ignored";
  const Case cases[] = {
      {"say Ol\x87 x\x87y\nsay \"Ol\x87\"\n; \x87 in a comment\n",
       "say(Ol x y) say(\"Ol\x87\") end",
       {"1: " + letter_warning}},
      {"\x87gua=1\nsay ok\n", "assign(gua 1) say(ok) end", {"1: " + letter_warning}},
      {"say a\n]\nsay b\n", "say(a) end", {"2: " + bracket_warning}},
      {"say a\n]\n; nothing but a comment\n", "say(a) end", {}},
      {"if x\n[\nsay a\n]\nsay b\n", "if(x) jump-if-false->4 say(a) nothing say(b) end", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scope_.table().Release();
    scope_.table().Initialize();
    CompiledScript compiled = CompileText(c.text);
    ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
    EXPECT_EQ(ItemShape(compiled.program), c.shape);
    EXPECT_EQ(Diagnostics(compiled, false), c.warnings);
  }
}

TEST_F(CompilerTest, ListInitialisationMakesNumberedCopies) {
  // A list assignment is carried out while compiling and leaves no item behind, which is why the
  // shape shows just the assignment to y. The second list goes on counting where the first
  // stopped, so its one word, evaluated to 2, becomes x.4 and not x.1.
  CompiledScript compiled = CompileText("x=[red green \"light blue\"\nx=[ 1+1\ny=&z\n");
  ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
  EXPECT_EQ(ItemShape(compiled.program), "assign(y z) end");
  EXPECT_EQ(scope_.Text("x.1"), "red");
  EXPECT_EQ(scope_.Text("x.2"), "green");
  EXPECT_EQ(scope_.Text("x.3"), "light blue");
  EXPECT_EQ(scope_.Text("x.4"), "2");
  EXPECT_EQ(scope_.table().Find("x.5"), -1);
  // The ampersand is taken off the word at compile time and kept as the binding mode of y; the
  // item itself reads like a plain assignment.
  EXPECT_EQ(scope_.Var("y").BindingMode(), ZQScriptVariable::kBorrows);
}

TEST_F(CompilerTest, MisplacedElseIsAnError) {
  // An else must directly follow the body of an if. In the third case the unbracketed body is "say
  // a" alone, so "say b" already separates the two. In the fourth the if is the whole body of the
  // for, which ends with it, so the else follows a for. In the last the if has no body yet when
  // the else comes.
  const char* cases[] = {
      "else\n[\n]\n",
      "say a\nelse\nsay b\n",
      "if x\nsay a\nsay b\nelse\nsay c\n",
      "for i 1 2\nif x\nsay a\nelse\nsay b\n",
      "if x\nsay a\nelse\nsay b\nelse\nsay c\n",
      "if x\nelse\nsay a\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    CompiledScript compiled = CompileText(text);
    EXPECT_EQ(compiled.result.outcome, ZQScriptCompilation::kError);
    // A failed compilation hands back no partial program, and the one misplaced else is reported
    // once.
    EXPECT_TRUE(compiled.program.items.empty());
    ASSERT_EQ(Diagnostics(compiled, true).size(), 1u);
    EXPECT_NE(Diagnostics(compiled, true)[0].find("else"), std::string::npos);
  }
}

TEST_F(CompilerTest, ErrorsNameTheFileTheLineAndTheReasonAndShowTheSource) {
  // An alert is built as file, line, reason and the source line. Two good lines come first, so
  // that the 3 proves lines are counted from 1 and not from the failing statement.
  CompiledScript compiled = CompileText("say a\nsay b\nsay (1+2 c\n");
  EXPECT_EQ(compiled.result.outcome, ZQScriptCompilation::kError);
  ASSERT_EQ(compiled.result.alerts.size(), 1u);
  EXPECT_EQ(compiled.result.alerts[0], "main.mps:3: unbalanced parentheses or quotes: say (1+2 c");

  // Lines ended by CR LF, as the data tree holds them: the excerpt starts with the line.
  const std::string crlf = "say a\r\nsay (1+2 c\r\n";
  ZQScriptProgram program;
  const ZQScriptCompilation result = CompileScript(
      "crlf.mps", std::vector<uint8_t>(crlf.begin(), crlf.end()), [](const std::string&) { return ZQScriptRead(); },
      program);
  ASSERT_EQ(result.alerts.size(), 1u);
  EXPECT_EQ(result.alerts[0], "crlf.mps:2: unbalanced parentheses or quotes: say (1+2 c");

  compiled = CompileText("say ok\nsay \"open quote\nsay more\n");
  ASSERT_EQ(compiled.result.alerts.size(), 2u);
  EXPECT_EQ(compiled.result.alerts[0], "Unquote \"open quote say more  ...");
  EXPECT_EQ(compiled.result.alerts[1], "main.mps:2: quote not closed on its line: say \"open quote");
}

TEST_F(CompilerTest, WorkAreasAreBounded) {
  std::string many_items;
  // The closing end item counts too: 8000 waits make 8001 items, one more than fits.
  for (int i = 0; i < 8000; ++i) many_items += "wait\n";
  std::string deep_blocks(3000, '[');
  std::string many_words = "say";
  for (int i = 0; i < 20001; ++i) many_words += " w";
  // Every element of a list initialisation is a name of its own; two
  // included files of them hold more names than the table may.
  std::string copies = "x=[";
  // At two bytes an element one file is about 40,000 bytes, well below the 65,536 at which a
  // script is refused as too long, so the failure comes from the names. The numbering goes on from
  // file to file, so that the two ask for x.1 to x.40000.
  for (int i = 0; i < 20000; ++i) copies += " 1";
  const std::map<std::string, std::string> parts = {{"a", copies}, {"b", copies}};
  const std::string cases[] = {many_items, deep_blocks, many_words, "include a\ninclude b\n"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    scope_.table().Release();
    scope_.table().Initialize();
    CompiledScript compiled = CompileText(text, parts);
    EXPECT_EQ(compiled.result.outcome, ZQScriptCompilation::kError);
  }
  scope_.table().Release();
  scope_.table().Initialize();
  std::string fits;
  // The other side of the limit: 7999 waits and the end item make exactly 8000.
  for (int i = 0; i < 7999; ++i) fits += "wait\n";
  EXPECT_EQ(CompileText(fits).program.items.size(), 8000u);
}

TEST_F(CompilerTest, IncludesCompileInPlace) {
  // The included text opens a block that it does not close; the bracket after the include in the
  // main script closes it. Blocks may therefore span files, and the included statements stand
  // where the include was.
  CompiledScript compiled =
      CompileText("say one\ninclude part.mps\nsay four\n]\n", {{"part.mps", "say two\n[\nsay three\n"}});
  ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
  EXPECT_EQ(ItemShape(compiled.program), "say(one) say(two) say(three) say(four) end");

  // The statement that an include brings in serves as the unbracketed body of the if, so "say
  // after" lies behind the jump target.
  compiled = CompileText("if x\ninclude body.mps\nsay after\n", {{"body.mps", "say body\n"}});
  EXPECT_EQ(ItemShape(compiled.program), "if(x) jump-if-false->4 say(body) nothing say(after) end");
}

TEST_F(CompilerTest, IncludeFailures) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> files;
    ZQScriptCompilation::Outcome outcome;
    const char* first_alert;
  };
  // The case below keeps a pointer into this string, so it must outlive the table of cases.
  std::string deep = "include d1\n";
  std::map<std::string, std::string> chain;
  // Each file includes the next, d1 to d20. The main script and d1 to d15 may include, which makes
  // 16 levels; the include in d16 is the first one refused, so the chain is longer than needed.
  for (int i = 1; i <= 20; ++i) chain["d" + std::to_string(i)] = "include d" + std::to_string(i + 1) + "\n";
  // A file that is missing or too long is fatal and its alert carries no position; the other
  // failures are errors placed at the include line of the file that holds it. The cycle check
  // ignores case, as MAIN.mps is recognised as main.mps. The compiled file is recognised by its
  // first byte, and its length is given explicitly because the zeros would end a C string.
  const Case cases[] = {
      {"include missing.mps\n", {}, ZQScriptCompilation::kFatal, "can't find missing.mps"},
      {"include self.mps\n",
       {{"self.mps", "include MAIN.mps\n"}},
       ZQScriptCompilation::kError,
       "self.mps:1: include cycle: MAIN.mps: include MAIN.mps"},
      {"include a\n",
       {{"a", "include b\n"}, {"b", "include a\n"}},
       ZQScriptCompilation::kError,
       "b:1: include cycle: a: include a"},
      {"include compiled\n",
       {{"compiled", std::string("\x02\0\0\0\0", 5)}},
       ZQScriptCompilation::kError,
       "main.mps:1: an included script must be a text: compiled: include compiled"},
      {deep.c_str(), chain, ZQScriptCompilation::kError, "d16:1: includes nested too deeply: include d17"},
      {"include big\n", {{"big", std::string(70000, ' ')}}, ZQScriptCompilation::kFatal, "Script too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CompiledScript compiled = CompileText(c.text, c.files);
    EXPECT_EQ(compiled.result.outcome, c.outcome);
    ASSERT_FALSE(compiled.result.alerts.empty());
    EXPECT_EQ(compiled.result.alerts[0], c.first_alert);
  }
}

// The compiled form holds the same program as the text it was made from, in
// either byte order.
TEST_F(CompilerTest, CompiledFormInBothByteOrdersEqualsTheText) {
  const std::string text =
      "count=0\nname=\"two words\"\nx=[red green\nreal=2.5\nbig=12345678901\nn=&other\n"
      "procedure add a b\n[\nRESULT=a+b\n]\n"
      "for i 1 3\n[\nif i=2\ncontinue\ncount=count+i*2\n]\nelse\nsay never\n"
      "say s|2|3 x.i score.1 ? ~name (1+2)*3\ncall add 1 2\nrelay next.mps\n";
  CompiledScript compiled = CompileText(text);
  // The full text is refused because its else comes after a for. The same text without those two
  // lines is used from here on.
  ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kError) << "the else follows a for";

  scope_.table().Release();
  scope_.table().Initialize();
  // Adding 6 steps over "never" and its line feed, so the cut takes out exactly the else line and
  // the say line.
  compiled = CompileText(text.substr(0, text.find("else")) + text.substr(text.find("never") + 6));
  ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
  // The dump and both byte forms are made now because the loop below empties the table that the
  // program's words refer to.
  const std::string expected = DumpScriptProgram(compiled.program);
  const std::vector<uint8_t> big = WriteCompiledScript(compiled.program, kCompiledBigEndian);
  const std::vector<uint8_t> little = WriteCompiledScript(compiled.program, kCompiledLittleEndian);
  ASSERT_EQ(big.size(), little.size());
  EXPECT_EQ(big[0], 1);
  EXPECT_EQ(little[0], 2);
  // Item count 1 big-endian is 00 00 00 n; little-endian n 00 00 00.
  EXPECT_EQ(big[4], little[1]);

  for (const std::vector<uint8_t>* form : {&big, &little}) {
    scope_.table().Release();
    scope_.table().Initialize();
    ZQScriptProgram program;
    std::string error;
    ASSERT_TRUE(ReadCompiledScript(*form, program, error)) << error;
    EXPECT_EQ(DumpScriptProgram(program), expected);
    // No item builds x.2, so its value must have travelled in the variable records of the file.
    EXPECT_EQ(scope_.Text("x.2"), "green");
    // The list makes no item, so count, name, real, big and n are items 0 to 4 and the procedure
    // is item 5.
    EXPECT_EQ(scope_.Text("add"), "+5");
    EXPECT_DOUBLE_EQ(scope_.Var("real").Real(), 0) << "words hold no value before the script runs";
  }
}

TEST_F(CompilerTest, DamagedCompiledFilesAreRefused) {
  CompiledScript compiled = CompileText("x=a+b\nif x\nsay x.y s|2\nfor i 1 2\nbreak\n");
  ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
  const std::vector<uint8_t> good = WriteCompiledScript(compiled.program, kCompiledLittleEndian);
  const int variables = scope_.table().Count();

  auto read = [&](const std::vector<uint8_t>& bytes) {
    scope_.table().Release();
    scope_.table().Initialize();
    ZQScriptProgram program;
    std::string error;
    bool ok = ReadCompiledScript(bytes, program, error);
    if (!ok) {
      // Three is the number of names a freshly initialised table holds, so a refused file must not
      // leave a partly filled table.
      EXPECT_EQ(scope_.table().Count(), 3) << "nothing is added from a refused file";
    }
    return ok;
  };
  // The undamaged bytes must be accepted first; otherwise the refusals below would prove nothing
  // about the damage.
  ASSERT_TRUE(read(good));

  // The bytes are taken by value, so each use damages a copy and the good form stays whole. The
  // low byte goes first, as in the little-endian form under test.
  auto put32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  // The layout is a form byte, a four-byte item count, three bytes an item, a four-byte symbol
  // count, two bytes a symbol, a four-byte variable count and the records. Reading a single byte
  // as a count works because this small program has 11 items and also few symbols; a longer one
  // would need the whole number.
  const size_t items = good[1];
  const size_t symbols_at = 5 + 3 * items;
  const size_t variables_at = symbols_at + 4 + 2 * good[symbols_at];
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cut at 9 bytes leaves the header, one item and a single byte of the second. 0xFFFFFFFF
  // reads as -1 in a signed count. A variable count of 2 is below the three names that every table
  // starts with.
  std::vector<Case> cases = {
      {"empty", {}},
      {"form byte only", {2}},
      {"cut in the items", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"cut in the records", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"huge item count", put32(good, 1, 0x7FFFFFFF)},
      {"negative item count", put32(good, 1, 0xFFFFFFFF)},
      {"huge symbol count", put32(good, symbols_at, 60000)},
      {"variable count beyond the records", put32(good, variables_at, static_cast<uint32_t>(variables + 1))},
      {"variable count too small", put32(good, variables_at, 2)},
  };
  // A jump target beyond the program: the if's jump-if-false is item 2.
  std::vector<uint8_t> bad_jump = good;
  // The items start at byte 5 and an item's number begins at its second byte, so this is byte 12,
  // the low byte of the target. It becomes 127, far beyond the 11 items.
  bad_jump[5 + 3 * 2 + 1] = 0x7F;
  cases.push_back({"jump out of the program", bad_jump});
  // A word list that starts outside the symbols.
  std::vector<uint8_t> bad_words = good;
  bad_words[5 + 1] = 0xFF;
  bad_words[5 + 2] = 0x7F;
  cases.push_back({"word list out of the symbols", bad_words});
  // A symbol reference beyond the table.
  std::vector<uint8_t> bad_symbol = good;
  // This is the symbol at index 3, set to 0x7FFF with the low byte first.
  bad_symbol[symbols_at + 4 + 2 * 3] = 0xFF;
  bad_symbol[symbols_at + 4 + 2 * 3 + 1] = 0x7F;
  cases.push_back({"symbol beyond the table", bad_symbol});
  // The first record's kind.
  std::vector<uint8_t> bad_kind = put32(good, variables_at + 4, 9);
  cases.push_back({"bad kind", bad_kind});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(read(c.bytes));
  }
}

TEST_F(CompilerTest, CompiledRecordsCannotReachThemselves) {
  // A dotted name whose part is the record itself would compute its text forever.
  CompiledScript compiled = CompileText("say a.b\n");
  std::vector<uint8_t> bytes = WriteCompiledScript(compiled.program, kCompiledBigEndian);
  // The dotted record is the last one; its one operand is the last two bytes.
  const int last = scope_.table().Count() - 1;
  // The byte edit below relies on the dotted name being the last record, so the test stops here if
  // that changes.
  ASSERT_EQ(scope_.table().At(last)->RecordKind(), ZQScriptVariable::kDottedName);
  // The operand is overwritten with the record's own index, high byte first because this is the
  // big-endian form.
  bytes[bytes.size() - 2] = static_cast<uint8_t>(last >> 8);
  bytes[bytes.size() - 1] = static_cast<uint8_t>(last);
  scope_.table().Release();
  scope_.table().Initialize();
  ZQScriptProgram program;
  std::string error;
  EXPECT_FALSE(ReadCompiledScript(bytes, program, error));
  EXPECT_NE(error.find("operand"), std::string::npos);
}

// Parsing reads the bytes alone; only installing touches the variable table,
// and only a fresh one.
TEST_F(CompilerTest, ParsingACompiledFileLeavesTheVariableTableAlone) {
  CompiledScript compiled = CompileText("x=a+b\nsay x\n");
  ASSERT_EQ(compiled.result.outcome, ZQScriptCompilation::kCompiled);
  const std::vector<uint8_t> bytes = WriteCompiledScript(compiled.program, kCompiledLittleEndian);
  const int variables = scope_.table().Count();
  // The table must hold more than its predefined names here, or the later refusal to install into
  // it could not be expected.
  ASSERT_GT(variables, ZQScriptVariableTable::kPredefinedCount);

  std::string error;
  std::optional<ZQCompiledScript> script = ParseCompiledScript(bytes, error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->variables.size(), static_cast<size_t>(variables - ZQScriptVariableTable::kPredefinedCount));
  EXPECT_EQ(DumpScriptProgram(script->program), DumpScriptProgram(compiled.program));
  EXPECT_EQ(scope_.table().Count(), variables);

  ZQScriptProgram program;
  // The parsed script is left usable by this refusal: the same object is installed further down,
  // once the table is fresh.
  EXPECT_FALSE(InstallCompiledScript(*script, program, error));
  EXPECT_NE(error.find("not fresh"), std::string::npos);
  EXPECT_EQ(scope_.table().Count(), variables);

  scope_.table().Release();
  scope_.table().Initialize();
  ASSERT_TRUE(InstallCompiledScript(*script, program, error)) << error;
  EXPECT_EQ(scope_.table().Count(), variables);
  // The assignment to x has not run, and a name without a value reads as itself.
  EXPECT_EQ(scope_.Text("x"), "x");
}

TEST(ScriptSourceTest, FindingScripts) {
  ScriptFolderScope folder;
  folder.Write("here.mps", "say here\n");
  folder.Write("empty.mps", "");
  folder.Write("big.mps", std::string(65536, ' '));
  folder.Write("compiled.mps", std::string("\x01\0\0\0\0", 5));
  folder.Write("huge.bin", "");
  // One byte more than 16 MiB, the smallest size that shows the limit being passed.
  std::filesystem::resize_file(folder.Path() + "/huge.bin", 16 * 1024 * 1024 + 1);  // sparse: quick to make
  folder.Write("gone.bin", "say gone\n");
  std::filesystem::create_directory(folder.Path() + "/folder.mps");
  // Along the search path: one script that the current folder holds too, one it does not.
  std::filesystem::create_directory(folder.Path() + "/Scripts");
  // This copy holds a different text from the one in the current folder, so the contents tell
  // which of the two was found.
  folder.Write("Scripts/here.mps", "say searched\n");
  folder.Write("Scripts/searched.mps", "say searched\n");
  AddSearchFolder("Scripts\\");
  // The factory's streams (of files named past the search path): a script
  // found elsewhere, and the ones it cannot deliver.
  ZQScriptStreamFactory factory = [](const std::string& name) -> std::unique_ptr<ZQIStream> {
    if (name == "elsewhere.mps") return std::make_unique<ZQIStreamFile>(".\\here.mps");
    if (name == "elsewhere-empty.mps") return std::make_unique<ZQIStreamFile>(".\\empty.mps");
    if (name == "elsewhere-huge.mps") return std::make_unique<ZQIStreamFile>(".\\huge.bin");
    if (name == "elsewhere-gone.mps") {
      auto stream = std::make_unique<ZQIStreamFile>(".\\gone.bin");  // measured, then taken away
      host::RemoveFile("gone.bin");
      return stream;
    }
    // A null stream means that the factory does not have the file either, which changes the alert
    // from "can't find" to "not found".
    return nullptr;
  };
  struct Case {
    std::string name;
    bool with_factory;
    ZQScriptReadStatus status;
    std::string alert;
    std::string contents;  // of a text
  };
  // Names match without regard to case, and an empty file is a valid text. A name with a parent
  // step or a full path is refused even though the full path leads to an existing file. The
  // factory comes second: a file or folder found by name gives the same answer with it as without.
  // For a compiled script the contents column is left empty because the loop compares the contents
  // of texts alone.
  const Case cases[] = {
      {"here.mps", false, ZQScriptReadStatus::kText, "", "say here\n"},
      {"HERE.MPS", false, ZQScriptReadStatus::kText, "", "say here\n"},
      {"here.mps", true, ZQScriptReadStatus::kText, "", "say here\n"},
      {"searched.mps", false, ZQScriptReadStatus::kText, "", "say searched\n"},
      {"compiled.mps", false, ZQScriptReadStatus::kCompiled, "", ""},
      {"missing.mps", false, ZQScriptReadStatus::kFatal, "can't find missing.mps", ""},
      {"missing.mps", true, ZQScriptReadStatus::kFatal, "missing.mps not found", ""},
      {"elsewhere.mps", true, ZQScriptReadStatus::kText, "", "say here\n"},
      {"empty.mps", false, ZQScriptReadStatus::kText, "", ""},
      {"empty.mps", true, ZQScriptReadStatus::kText, "", ""},
      {"elsewhere-empty.mps", true, ZQScriptReadStatus::kText, "", ""},
      {"huge.bin", false, ZQScriptReadStatus::kFatal, "huge.bin is too large", ""},
      {"elsewhere-huge.mps", true, ZQScriptReadStatus::kFatal, "elsewhere-huge.mps is too large", ""},
      {"elsewhere-gone.mps", true, ZQScriptReadStatus::kFatal, "elsewhere-gone.mps cannot be read", ""},
      {"folder.mps", false, ZQScriptReadStatus::kFatal, "folder.mps cannot be read (Is a directory)", ""},
      {"folder.mps", true, ZQScriptReadStatus::kFatal, "folder.mps cannot be read (Is a directory)", ""},
      {"big.mps", false, ZQScriptReadStatus::kFatal, "Script too long", ""},
      {"../here.mps", false, ZQScriptReadStatus::kFatal, "can't find ../here.mps", ""},
      {folder.Path() + "/here.mps", false, ZQScriptReadStatus::kFatal, "can't find " + folder.Path() + "/here.mps", ""},
      {"", false, ZQScriptReadStatus::kFatal, "can't find ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.with_factory ? " with the factory" : ""));
    ZQScriptRead read = ReadScriptSource(c.name, c.with_factory ? factory : nullptr);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.alert, c.alert);
    if (c.status == ZQScriptReadStatus::kText) {
      EXPECT_EQ(std::string(read.contents.begin(), read.contents.end()), c.contents);
    }
  }
  // The search path is not part of the folder object, so the added folder is taken out here to
  // keep it from later tests.
  ClearSearchPath();
}
