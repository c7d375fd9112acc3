/*
 * Lists a program as plain text, one line for each item and then one for each variable record.
 * What follows an item's name depends on the operand kind of its code: a jump target, a word list
 * looked up in the symbols, or nothing. The records come from the global variable table, not from
 * the program, so the table must still be the one the program was loaded into. Nothing is
 * evaluated on purpose here; values are shown by their stored state.
 */
#include "engine/script/dump.h"

#include "engine/script/numbers.h"
#include "engine/script/variable.h"

// A code outside the list gives "unknown" rather than null, so the result can be joined to a
// string without a check.
const char* ScriptOperationName(int32_t code) {
  switch (code) {
    case kOpEnd: return "end";
    case kOpCall: return "call";
    case kOpProcedure: return "procedure";
    case kOpForStart: return "for-start";
    case kOpForStep: return "for-step";
    case kOpJumpIfFalse: return "jump-if-false";
    case kOpJump: return "jump";
    case kOpIf: return "if";
    case kOpNothing: return "nothing";
    case kOpSay: return "say";
    case kOpReturn: return "return";
    case kOpElse: return "else";
    case kOpAssign: return "assign";
    case kOpDrop: return "drop";
    case kOpCommand: return "command";
    case kOpWait: return "wait";
    case kOpIdle: return "idle";
    case kOpSchedule: return "schedule";
    case kOpExit: return "exit";
    case kOpSuspend: return "suspend";
    case kOpResume: return "resume";
    case kOpPause: return "pause";
    case kOpDebug: return "debug";
    case kOpSet: return "set";
    case kOpGet: return "get";
    case kOpYield: return "yield";
    case kOpPlay: return "play";
    case kOpRelay: return "relay";
    case kOpQuit: return "quit";
    default: return "unknown";
  }
}

namespace {

// The default stands for compiled expressions and also takes in a kind that is not listed.
const char* KindName(ZQScriptVariable::Kind kind) {
  switch (kind) {
    case ZQScriptVariable::kVariable: return "variable";
    case ZQScriptVariable::kLiteral: return "literal";
    case ZQScriptVariable::kDottedName: return "dotted";
    case ZQScriptVariable::kSubstring: return "substring";
    default: return "expression";
  }
}

const char* BindingName(int32_t binding) {
  switch (binding) {
    case ZQScriptVariable::kBorrows: return "borrows";
    case ZQScriptVariable::kReference: return "reference";
    default: return "owns";
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Longer text is kept whole, so a wide index shifts its line instead of losing digits.
std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Objects and texts give only their state; a stored text is added to the line separately by the
// caller.
std::string Value(ZQScriptVariable& record) {
  switch (record.ValueState()) {
    case ZQScriptVariable::kObject: return "object";
    case ZQScriptVariable::kText: return "text";
    case ZQScriptVariable::kInteger: return "integer " + script_numbers::FormatInteger(record.IntegerValue());
    case ZQScriptVariable::kReal: return "real " + script_numbers::FormatRealExactly(record.RealValue());
    default: return "unset";
  }
}

}  // namespace

std::string DumpScriptProgram(const ZQScriptProgram& program) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  std::string out = "items " + std::to_string(program.items.size()) + "\n";
  for (size_t i = 0; i < program.items.size(); ++i) {
    const ZQScriptItem& item = program.items[i];
    // The longest operation name, "jump-if-false", has 13 characters, so a width of 14 leaves a
    // space after it.
    std::string line = Pad(std::to_string(i), 6) + Pad(ScriptOperationName(item.code), 14);
    switch (OperandKindOf(item.code)) {
      case ZQOperandKind::kTarget: line += "-> " + std::to_string(item.operand); break;
      case ZQOperandKind::kWordList: {
        line += "@" + std::to_string(item.operand) + " ";
        std::string indices, names;
        // The operand is where the word list starts in the symbols, and -1 ends it. With 7, 9, -1
        // from position 4 the line gets "@4 [7 9]" and the two names. The size check ends a list
        // that lacks its -1, and a negative operand turns into a huge start and gives an empty
        // list.
        for (size_t s = static_cast<size_t>(item.operand); s < program.symbols.size() && program.symbols[s] != -1;
             ++s) {
          indices += (indices.empty() ? "" : " ") + std::to_string(program.symbols[s]);
          ZQScriptVariable* word = table.At(program.symbols[s]);
          // An index without a record shows as "?", so the listing goes on.
          names += " " + (word ? word->Name() : std::string("?"));
        }
        line += "[" + indices + "]" + names;
        break;
      }
      case ZQOperandKind::kNone: break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "symbols " + std::to_string(program.symbols.size()) + "\n";
  out += "variables " + std::to_string(table.Count()) + "\n";
  for (int i = 0; i < table.Count(); ++i) {
    ZQScriptVariable& record = *table.At(i);
    // "expression" has 10 characters, so a width of 11 keeps it apart from the quoted name.
    std::string line = Pad(std::to_string(i), 6) + Pad(KindName(record.RecordKind()), 11) + Quoted(record.Name()) +
                       " " + Value(record) + " " + BindingName(record.BindingMode());
    if (record.HasValueText()) line += " text=" + Quoted(record.ValueText());
    // Link and highest copy are left out when 0, so a line without them means 0, not unknown.
    if (record.Link()) line += " link=" + std::to_string(record.Link());
    if (record.HighestCopy()) line += " highest=" + std::to_string(record.HighestCopy());
    line += " length=" + std::to_string(record.Length());
    if (!record.Operands().empty()) {
      line += " operands=";
      for (size_t o = 0; o < record.Operands().size(); ++o)
        line += (o ? "," : "") + std::to_string(record.Operands()[o]);
    }
    out += line + "\n";
  }
  return out;
}
