#pragma once
// A script ready to run: items (an operation code and a 16-bit operand each)
// and symbols (indices into the variable table). The operand is either the
// start of the item's word list among the symbols, which -1 ends, or a
// position in the item list to jump to.
#include <cstdint>
#include <vector>

enum ZQScriptOperation : int32_t {
  kOpEnd = 0,
  kOpCall = 6,
  kOpProcedure = 7,
  kOpForStart = 8,
  kOpForStep = 9,
  kOpJumpIfFalse = 10,
  kOpJump = 11,
  kOpIf = 12,
  kOpNothing = 13,
  kOpSay = 14,
  kOpReturn = 15,
  kOpElse = 17,  // only while compiling; becomes kOpNothing
  kOpAssign = 18,
  kOpDrop = 19,
  kOpCommand = 21,
  kOpWait = 22,
  kOpIdle = 23,
  kOpSchedule = 24,
  kOpExit = 25,
  kOpSuspend = 26,
  kOpResume = 27,
  kOpPause = 28,
  kOpDebug = 29,
  kOpSet = 35,
  kOpGet = 36,
  kOpYield = 37,
  kOpPlay = 40,
  kOpRelay = 45,
  kOpQuit = 46,
};

// Operands of jumps that `break` and `continue` leave outside a loop.
constexpr int16_t kUnpatchedBreak = -1;
constexpr int16_t kUnpatchedContinue = -2;

struct ZQScriptItem {
  int32_t code = kOpEnd;
  int16_t operand = 0;
  bool operator==(const ZQScriptItem&) const = default;
};

struct ZQScriptProgram {
  std::vector<ZQScriptItem> items;  // ends with an item of code kOpEnd
  std::vector<int32_t> symbols;     // starts with 0, 1, 2
};

enum class ZQOperandKind { kNone, kWordList, kTarget };

inline ZQOperandKind OperandKindOf(int32_t code) {
  switch (code) {
    case kOpJumpIfFalse:
    case kOpJump: return ZQOperandKind::kTarget;
    case kOpEnd:
    case kOpNothing:
    case kOpReturn:
    case kOpElse: return ZQOperandKind::kNone;
    default: return ZQOperandKind::kWordList;
  }
}

// Limits of the compiler's work areas and of the compiled form.
constexpr size_t kMostScriptItems = 8000;  // the end item included
constexpr size_t kMostScriptSymbols = 20000;
constexpr size_t kMostScriptVariables = 32767;  // indices are 16-bit in the compiled form
constexpr size_t kDeepestScriptBlocks = 2048;
constexpr size_t kDeepestScriptIncludes = 16;
constexpr size_t kLongestScriptName = 511;
constexpr size_t kLongestScriptText = 65535;
