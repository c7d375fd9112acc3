#include "engine/script/compiler.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/script/expression.h"
#include "engine/script/numbers.h"
#include "engine/script/variable.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// Keyword statements, in the order statements are matched against them.
// Codes below 6 are compiled into several items (if, for, procedure) or into
// jumps (break, continue); the others become one item of the same code.
enum KeywordCode : int32_t {
  kKeywordIf = 1,
  kKeywordFor = 2,
  kKeywordBreak = 3,
  kKeywordProcedure = 4,
  kKeywordContinue = 5
};

struct Keyword {
  std::string_view text;
  int32_t code;
};

constexpr Keyword kKeywords[] = {
    {"if", kKeywordIf},
    {"else", kOpElse},
    {"call", kOpCall},
    {"for", kKeywordFor},
    {"procedure", kKeywordProcedure},
    {"break", kKeywordBreak},
    {"continue", kKeywordContinue},
    {"yield", kOpYield},
    {"play", kOpPlay},
    {"set", kOpSet},
    {"get", kOpGet},
    {"suspend", kOpSuspend},
    {"resume", kOpResume},
    {"drop", kOpDrop},
    {"schedule", kOpSchedule},
    {"idle", kOpIdle},
    {"wait", kOpWait},
    {"pause", kOpPause},
    {"relay", kOpRelay},
    {"say", kOpSay},
    {"exit", kOpExit},
    {"debug", kOpDebug},
    {"quit", kOpQuit},
};

constexpr std::string_view kInclude = "include ";

bool IsWordCharacter(uint8_t c) { return c >= 33 && c <= 126; }

std::string ExpressionErrorReason(int error) {
  switch (error) {
    case kExpressionUnbalanced: return "unbalanced parentheses or quotes";
    case kExpressionTooLong: return "word too long or expression too large";
    case kExpressionDoubleOperator: return "operator directly after another operator";
    case kExpressionUnquote: return "quote not closed on its line";
    default: return "bad expression";
  }
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

class Compiler {
 public:
  Compiler(const ZQScriptReader& reader, ZQScriptProgram& program) : reader_(reader), program_(program) {}

  ZQScriptCompilation Run(const std::string& file_name, const std::vector<uint8_t>& text) {
    program_.items.clear();
    program_.symbols = {0, 1, 2};
    OpenFile(file_name, text);
    while (!stopped_ && NextStatement()) CompileStatement();
    if (!failed_) {
      while (!blocks_.empty() && !failed_) {
        if (blocks_.back().type == kBracket) {
          blocks_.pop_back();
        } else {
          CloseKeywordBlock();
        }
      }
    }
    if (!failed_) {
      program_.items.push_back({kOpEnd, 0});
      result_.outcome = ZQScriptCompilation::kCompiled;
    } else {
      program_.items.clear();
      program_.symbols.clear();
    }
    return std::move(result_);
  }

 private:
  enum BlockType { kBracket, kIfBody, kElseBody, kForBody, kProcedureBody };
  struct Block {
    BlockType type;
    size_t first_item;  // the keyword statement's first item
  };
  struct SourceFile {
    std::string name;
    std::vector<uint8_t> text;  // ends with a carriage return and a zero
    size_t position = 0;
  };

  SourceFile& File() { return files_.back(); }
  uint8_t At(size_t position) { return File().text[position]; }
  uint8_t Current() { return At(File().position); }
  void Advance(size_t count = 1) { File().position += count; }
  ZQScriptVariableTable& Table() { return ZQScriptVariableTable::Get(); }

  // ---- Sources ----

  void OpenFile(const std::string& name, const std::vector<uint8_t>& contents) {
    // The text ends at its first zero byte, like the text of a C string.
    auto end = std::find(contents.begin(), contents.end(), 0);
    if (end - contents.begin() > static_cast<std::ptrdiff_t>(kLongestScriptText)) return Fatal("Script too long");
    SourceFile file{name, std::vector<uint8_t>(contents.begin(), end), 0};
    for (size_t i = 0; i < file.text.size(); ++i) {
      if (file.text[i] == kLineFeed && (i == 0 || file.text[i - 1] != kCarriageReturn)) {
        const int line = 1 + static_cast<int>(std::count(file.text.begin(), file.text.begin() + i, kCarriageReturn));
        Warn(name, line, "a line feed without carriage return does not end a line");
        break;
      }
    }
    file.text.push_back(kCarriageReturn);
    file.text.push_back(0);
    files_.push_back(std::move(file));
  }

  // Moves to the next statement's first character; false at the end of the
  // text. At the end of an included file the including file goes on.
  bool NextStatement() {
    for (;;) {
      while (Current() != 0 && !IsWordCharacter(Current())) {
        NoteLetterOutsideAscii();
        Advance();
      }
      if (Current() != 0) return true;
      if (files_.size() == 1) return false;
      files_.pop_back();
    }
  }

  // ---- Words ----

  // Skips the white space between two words of a line.
  void SkipBlanks() {
    while (Current() != 0 && Current() != kCarriageReturn && !IsWordCharacter(Current())) {
      NoteLetterOutsideAscii();
      Advance();
    }
  }

  // A letter outside ASCII is no word character: outside quotes it is
  // dropped and cuts the word it stands in ("say Olá" says "Ol"). Told once
  // a line, for the first few lines (finding a line's number reads the text
  // up to it).
  void NoteLetterOutsideAscii() {
    if (Current() < 128 || letter_warnings_ == kMostLetterWarnings) return;
    const size_t position = File().position;
    if (File().name == letter_warning_file_ && position < letter_warning_line_end_) return;
    letter_warning_file_ = File().name;
    const auto& text = File().text;
    letter_warning_line_end_ = position;
    while (letter_warning_line_end_ < text.size() && text[letter_warning_line_end_] != kCarriageReturn) {
      ++letter_warning_line_end_;
    }
    ++letter_warnings_;
    NoteWarning(position,
                "a letter outside ASCII outside quotes is dropped and cuts its word there; put the text in quotes");
  }

  // True when a statement follows in this file or in a file that included it.
  bool AnyStatementAfter() const {
    for (const SourceFile& file : files_) {
      for (size_t at = file.position; at < file.text.size(); ++at) {
        const uint8_t c = file.text[at];
        if (c == ';') {
          while (at < file.text.size() && file.text[at] != kCarriageReturn) ++at;
        } else if (IsWordCharacter(c)) {
          return true;
        }
      }
    }
    return false;
  }

  void SkipToLineEnd() {
    while (Current() != 0 && Current() != kCarriageReturn) Advance();
  }

  // True at the end of a statement's words: the line's end or a comment
  // (which is skipped). Inside a statement "[" and "]" are words.
  bool AtStatementEnd() {
    SkipBlanks();
    const uint8_t c = Current();
    if (c == 0 || c == kCarriageReturn) return true;
    if (c == ';') {
      SkipToLineEnd();
      return true;
    }
    return false;
  }

  // Reads one word. With `stop_at_equals` (the first word of a statement) an
  // "=" outside quotes ends the word and belongs to it.
  std::string ScanWord(bool stop_at_equals) {
    const size_t start = File().position;
    if (Current() == '[' || Current() == ']') {
      Advance();
      return std::string(1, static_cast<char>(At(start)));
    }
    uint8_t quote = 0;
    for (;;) {
      const uint8_t c = Current();
      if (quote) {
        if (c == kCarriageReturn || c == 0) {
          UnquoteError(start);
          return {};
        }
        if (c == quote) quote = 0;
        Advance();
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        Advance();
        continue;
      }
      if (!IsWordCharacter(c)) break;
      Advance();
      if (stop_at_equals && c == '=') break;
    }
    const size_t end = File().position;
    NoteLetterOutsideAscii();
    // A space or an accented character that ends a word goes with it; a control character stays.
    if (end > start && At(end - 1) != '=' && (Current() == ' ' || Current() >= 127)) Advance();
    return std::string(File().text.begin() + static_cast<std::ptrdiff_t>(start),
                       File().text.begin() + static_cast<std::ptrdiff_t>(end));
  }

  // The record of one word; -1 on an error (reported).
  int CompileWordAt(size_t start, const std::string& word) {
    int index = -1;
    if (int error = CompileWord(word, index)) {
      Fail(start, ExpressionErrorReason(error));
      return -1;
    }
    if (!CheckTable(start)) return -1;
    return index;
  }

  bool CheckTable(size_t start) {
    if (static_cast<size_t>(Table().Count()) <= kMostScriptVariables) return true;
    Fail(start, "more than 32,767 names, literals and expressions");
    return false;
  }

  bool PushSymbol(int32_t index) {
    if (program_.symbols.size() >= kMostScriptSymbols) {
      Fail(statement_start_, "more than 20,000 words");
      return false;
    }
    program_.symbols.push_back(index);
    return true;
  }

  // Compiles the rest of the statement's words into a word list (after
  // `first` when given); returns where it starts.
  int16_t WordList(int first = -1) {
    const size_t start = program_.symbols.size();
    if (first >= 0 && !PushSymbol(first)) return 0;
    while (!failed_ && !AtStatementEnd()) {
      const size_t word_start = File().position;
      std::string word = ScanWord(false);
      if (failed_) break;
      if (word == "[") bracket_word_ = word_start;
      int index = CompileWordAt(word_start, word);
      if (index < 0 || !PushSymbol(index)) break;
    }
    PushSymbol(-1);
    return static_cast<int16_t>(start);
  }

  void SkipWords() {
    while (!failed_ && !AtStatementEnd()) ScanWord(false);
  }

  void SkipElseWords() {
    while (!failed_ && !AtStatementEnd()) {
      const size_t word_start = File().position;
      if (ScanWord(false) == "[") {
        NoteWarning(word_start,
                    "a \"[\" on the line of \"else\" is ignored, not a block: its body is the next "
                    "statement; put the \"[\" on a line of its own");
      }
    }
  }

  // ---- Items and blocks ----

  void Emit(int32_t code, int16_t operand = 0) {
    if (failed_) return;
    if (program_.items.size() + 1 >= kMostScriptItems) return Fail(statement_start_, "more than 8,000 items");
    program_.items.push_back({code, operand});
  }

  int16_t Position() const { return static_cast<int16_t>(program_.items.size()); }

  void OpenBlock(BlockType type, size_t first_item) {
    if (failed_) return;
    if (blocks_.size() >= kDeepestScriptBlocks) return Fail(statement_start_, "blocks nested too deeply");
    blocks_.push_back({type, first_item});
  }

  // A statement is complete: so is every keyword statement whose body it was.
  void StatementComplete() {
    while (!failed_ && !blocks_.empty() && blocks_.back().type != kBracket) CloseKeywordBlock();
  }

  void CloseKeywordBlock() {
    const Block block = blocks_.back();
    blocks_.pop_back();
    auto& items = program_.items;
    switch (block.type) {
      case kIfBody:
        Emit(kOpNothing);
        if (failed_) return;
        items[block.first_item + 1].operand = Position();
        last_if_end_ = items.size() - 1;
        break;
      case kForBody: {
        const int16_t step = static_cast<int16_t>(block.first_item + 1);
        Emit(kOpJump, step);
        if (failed_) return;
        const int16_t after = Position();
        for (size_t i = block.first_item + 3; i + 1 < items.size(); ++i) {
          if (items[i].code != kOpJump) continue;
          if (items[i].operand == kUnpatchedContinue) items[i].operand = step;
          if (items[i].operand == kUnpatchedBreak) items[i].operand = after;
        }
        items[block.first_item + 2].operand = after;
        break;
      }
      case kProcedureBody: Emit(kOpReturn); break;
      case kElseBody:
        // The else item does nothing; the end of the if body jumps past the else body.
        items[block.first_item].code = kOpNothing;
        items[block.first_item - 1] = {kOpJump, Position()};
        else_closed_at_ = items.size();
        break;
      case kBracket: break;
    }
  }

  // ---- Statements ----

  void CompileStatement() {
    statement_start_ = File().position;
    const uint8_t c = Current();
    if (c == ';') return SkipToLineEnd();
    if (c == '[') {
      Advance();
      return OpenBlock(kBracket, 0);
    }
    if (c == ']') {
      Advance();
      return CloseBracket();
    }
    if (StartsWith(kInclude)) return Include();
    NoteKeywordFollowedByTab();
    std::string first = ScanWord(true);
    if (failed_) return;
    if (first.size() > 1 && first.back() == '=') {
      first.pop_back();
      return Assignment(first);
    }
    if (first == "=") return Assignment("");
    File().position = statement_start_;
    for (const Keyword& keyword : kKeywords) {
      if (StartsWith(keyword.text) && IsKeywordEnd(At(statement_start_ + keyword.text.size()))) {
        Advance(keyword.text.size());
        return KeywordStatement(keyword.code);
      }
    }
    Command();
  }

  bool StartsWith(std::string_view text) {
    const auto& source = File().text;
    const size_t position = File().position;
    return source.size() - position >= text.size() && std::memcmp(&source[position], text.data(), text.size()) == 0;
  }

  static bool IsKeywordEnd(uint8_t c) { return c == ' ' || c == kCarriageReturn; }

  void CloseBracket() {
    // Keyword statements still waiting for their body end here with an empty one.
    while (!failed_ && !blocks_.empty() && blocks_.back().type != kBracket) CloseKeywordBlock();
    if (failed_) return;
    if (blocks_.empty()) {
      stopped_ = true;  // "]" at the outer level ends the compilation; the rest is ignored
      if (AnyStatementAfter()) {
        NoteWarning(statement_start_,
                    "a \"]\" outside every block ends the script here: the lines after it are ignored");
      }
      return;
    }
    blocks_.pop_back();
    StatementComplete();
  }

  void KeywordStatement(int32_t code) {
    const size_t first = program_.items.size();
    switch (code) {
      case kKeywordIf: {
        int16_t words = BodyKeywordWords("if");
        Emit(kOpIf, words);
        Emit(kOpJumpIfFalse);
        return OpenBlock(kIfBody, first);
      }
      case kKeywordFor: {
        int16_t words = BodyKeywordWords("for");
        Emit(kOpForStart, words);
        Emit(kOpForStep, words);
        Emit(kOpJumpIfFalse);
        return OpenBlock(kForBody, first);
      }
      case kKeywordProcedure: {
        int16_t words = BodyKeywordWords("procedure");
        Emit(kOpProcedure, words);
        if (failed_) return;
        // The procedure's name holds the reference "+N" to its head item.
        if (ZQScriptVariable* name = Table().At(program_.symbols[static_cast<size_t>(words)])) {
          name->SetText("+" + script_numbers::FormatInteger(static_cast<int64_t>(first)));
        }
        return OpenBlock(kProcedureBody, first);
      }
      case kOpElse:
        if (program_.items.empty() || last_if_end_ != program_.items.size() - 1) {
          return Fail(statement_start_, "else does not directly follow the body of an if");
        }
        if (else_closed_at_ == program_.items.size()) {
          NoteWarning(statement_start_,
                      "this else belongs to the if inside the previous else; put that else body in [ ] "
                      "or the first if body runs into this one");
        }
        SkipElseWords();
        Emit(kOpElse);
        return OpenBlock(kElseBody, first);
      case kKeywordBreak:
      case kKeywordContinue: {
        const bool in_loop =
            std::any_of(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.type == kForBody; });
        if (!in_loop) {
          NoteWarning(statement_start_,
                      std::string(code == kKeywordBreak ? "break" : "continue") + " outside a for loop does nothing");
        }
        SkipWords();
        Emit(kOpJump, code == kKeywordBreak ? kUnpatchedBreak : kUnpatchedContinue);
        return StatementComplete();
      }
      default: {
        int16_t words = WordList();
        Emit(code, words);
        return StatementComplete();
      }
    }
  }

  // The words of a statement whose body follows; a "[" among them is a
  // word, not the start of the body (a trap worth telling).
  int16_t BodyKeywordWords(const char* keyword) {
    bracket_word_ = SIZE_MAX;
    int16_t words = WordList();
    if (bracket_word_ != SIZE_MAX) {
      NoteWarning(bracket_word_, std::string("a \"[\" on the line of \"") + keyword +
                                     "\" is one of its words, not a block: its body is the next statement; "
                                     "put the \"[\" on a line of its own");
    }
    return words;
  }

  void Assignment(const std::string& target_text) {
    const int target = Table().Add(target_text);
    if (!CheckTable(statement_start_)) return;
    if (Current() == '[') {
      Advance();
      return ListInitialisation(target);
    }
    if (Current() == '&') {
      Advance();
      Table().At(target)->SetBinding(ZQScriptVariable::kBorrows);
    }
    int16_t words = WordList(target);
    Emit(kOpAssign, words);
    StatementComplete();
  }

  // x=[ a b c: each word is evaluated now and becomes the next numbered copy of x.
  void ListInitialisation(int target) {
    while (!failed_ && !AtStatementEnd()) {
      const size_t word_start = File().position;
      std::string word = ScanWord(false);
      if (failed_) return;
      int index = CompileWordAt(word_start, word);
      if (index < 0) return;
      const std::string text = Table().At(index)->Text();
      int copy = Table().AddCopy(target);
      if (!CheckTable(word_start)) return;
      if (ZQScriptVariable* element = Table().At(copy)) element->SetText(text);
    }
    StatementComplete();
  }

  void Command() {
    NoteAssignmentWithSpace();
    int16_t words = WordList();
    Emit(kOpCommand, words);
    StatementComplete();
  }

  void Include() {
    Advance(kInclude.size());
    SkipBlanks();
    std::string name;
    if (!AtStatementEnd()) name = ScanWord(false);
    if (failed_) return;
    if (files_.size() > kDeepestScriptIncludes) return Fail(statement_start_, "includes nested too deeply");
    for (const SourceFile& open : files_) {
      if (SameIgnoringCase(open.name, name)) return Fail(statement_start_, "include cycle: " + name);
    }
    ZQScriptRead read = reader_(name);
    if (read.status == ZQScriptReadStatus::kFatal) return Fatal(read.alert);
    if (read.status == ZQScriptReadStatus::kCompiled) {
      return Fail(statement_start_, "an included script must be a text: " + name);
    }
    OpenFile(name, read.contents);
  }

  // ---- Traps ----

  void NoteKeywordFollowedByTab() {
    for (const Keyword& keyword : kKeywords) {
      if (StartsWith(keyword.text) && At(statement_start_ + keyword.text.size()) == '\t') {
        NoteWarning(statement_start_, "\"" + std::string(keyword.text) +
                                          "\" followed by a tab is not a keyword: it calls a command of that name");
        return;
      }
    }
  }

  void NoteAssignmentWithSpace() {
    const size_t saved = File().position;
    ScanWord(false);
    SkipBlanks();
    const bool equals_next = Current() == '=';
    File().position = saved;
    if (equals_next) {
      NoteWarning(statement_start_,
                  "a space before \"=\" makes a command call, not an assignment: write the \"=\" right after the name");
    }
  }

  // ---- Reports ----

  int LineOf(size_t position) {
    const auto& text = File().text;
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), kCarriageReturn));
  }

  // The source around a word: from shortly before it to 50 characters after its start, within its line.
  std::string Excerpt(size_t position) {
    const auto& text = File().text;
    size_t begin = position;
    // A line starts after a carriage return, and after the line feed that follows one.
    while (begin > 0 && position - begin < 12 && text[begin - 1] != kCarriageReturn && text[begin - 1] != '\n') --begin;
    std::string excerpt;
    for (size_t i = begin; i < text.size() && i < position + 50 && text[i] != kCarriageReturn && text[i] != 0; ++i) {
      excerpt += text[i] < 32 ? ' ' : static_cast<char>(text[i]);
    }
    return excerpt;
  }

  void Warn(const std::string& file, int line, std::string message) {
    result_.diagnostics.push_back({file, line, std::move(message), false});
  }

  void NoteWarning(size_t position, std::string message) { Warn(File().name, LineOf(position), std::move(message)); }

  void Fail(size_t position, const std::string& reason) {
    if (failed_) return;
    failed_ = stopped_ = true;
    result_.outcome = ZQScriptCompilation::kError;
    const int line = LineOf(position);
    const std::string excerpt = Excerpt(position);
    // The alert names the file, the line and what is wrong, then shows the source.
    result_.alerts.push_back(File().name + ":" + std::to_string(line) + ": " + reason + ": " + excerpt);
    result_.diagnostics.push_back({File().name, line, reason + ": " + excerpt, true});
  }

  void UnquoteError(size_t start) {
    const auto& text = File().text;
    std::string shown;
    for (size_t i = start; i < text.size() && text[i] != 0 && shown.size() < 24; ++i) {
      shown += text[i] < 32 ? ' ' : static_cast<char>(text[i]);
    }
    result_.alerts.push_back("Unquote " + shown + "...");
    Fail(start, ExpressionErrorReason(kExpressionUnquote));
  }

  void Fatal(const std::string& alert) {
    if (failed_) return;
    failed_ = stopped_ = true;
    result_.outcome = ZQScriptCompilation::kFatal;
    result_.alerts.push_back(alert);
    const std::string file = files_.empty() ? std::string() : File().name;
    const int line = files_.empty() ? 0 : LineOf(File().position);
    result_.diagnostics.push_back({file, line, alert, true});
  }

  const ZQScriptReader& reader_;
  ZQScriptProgram& program_;
  ZQScriptCompilation result_;
  std::vector<SourceFile> files_;
  std::vector<Block> blocks_;
  size_t statement_start_ = 0;
  size_t bracket_word_ = SIZE_MAX;    // where the last word list had a "[" word
  size_t last_if_end_ = SIZE_MAX;     // the closing item of the if completed last
  size_t else_closed_at_ = SIZE_MAX;  // the item count when an else body was completed last
  bool failed_ = false;
  bool stopped_ = false;
  static constexpr int kMostLetterWarnings = 10;
  int letter_warnings_ = 0;
  std::string letter_warning_file_;     // where the last letter outside ASCII was told,
  size_t letter_warning_line_end_ = 0;  // and the end of its line
};

}  // namespace

ZQScriptCompilation CompileScript(const std::string& file_name, const std::vector<uint8_t>& text,
                                  const ZQScriptReader& reader, ZQScriptProgram& program) {
  return Compiler(reader, program).Run(file_name, text);
}
