/*
 * Turns a script program and its variable records into a byte sequence and back, in either byte
 * order. The first byte gives the order; then come the items, the symbols, the variable count and
 * one record for each variable past the predefined ones. Parse checks counts, references and
 * record shapes before it returns a script, and InstallCompiledScript then moves the records into
 * the variable table. That table has to be fresh, because symbols, links and operands refer to
 * variables by index. Write takes its records from the live table, so the program must belong to
 * it.
 */
#include "engine/script/compiled_form.h"

#include <memory>
#include <optional>

#include "engine/script/expression.h"
#include "engine/script/numbers.h"
#include "engine/script/variable.h"

// Reads and writes the fields of variable records, which the rest of the
// program only changes through the record's own rules.
class ZQCompiledScriptCodec {
 public:
  static std::optional<ZQCompiledScript> Parse(std::span<const uint8_t> bytes, std::string& error);
  static std::vector<uint8_t> Write(const ZQScriptProgram& program, uint8_t form);
};

namespace {

// The longest decimal text of a real value in a record.
constexpr size_t kLongestRealText = 64;

class Reader {
 public:
  // Reads bytes[0] at once, so the span must not be empty; position_ starts at 1, just past that
  // form byte.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes), big_endian_(bytes[0] == kCompiledBigEndian) {}

  size_t Remaining() const { return bytes_.size() - position_; }

  // A count beyond the end fails before anything moves, so a huge length from the data causes no
  // allocation.
  bool Bytes(size_t count, std::string& out) {
    if (count > Remaining()) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + position_), count);
    position_ += count;
    return true;
  }
  bool U8(uint8_t& value) {
    if (Remaining() < 1) return false;
    value = bytes_[position_++];
    return true;
  }
  bool I16(int16_t& value) {
    uint32_t raw = 0;
    if (!Number(2, raw)) return false;
    value = static_cast<int16_t>(static_cast<uint16_t>(raw));
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t raw = 0;
    if (!Number(4, raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
  }
  void Skip(size_t count) { position_ += count; }

 private:
  bool Number(size_t width, uint32_t& value) {
    if (Remaining() < width) return false;
    value = 0;
    for (size_t i = 0; i < width; ++i) {
      // The most significant byte is taken first in both orders: little-endian 2C 01 is read as
      // 01, then 2C, giving 300.
      const uint32_t byte = bytes_[position_ + (big_endian_ ? i : width - 1 - i)];
      value = value << 8 | byte;
    }
    position_ += width;
    return true;
  }

  std::span<const uint8_t> bytes_;
  bool big_endian_;
  size_t position_ = 1;
};

class Writer {
 public:
  explicit Writer(uint8_t form) : big_endian_(form == kCompiledBigEndian) { bytes_.push_back(form); }

  // Keeps the low 16 bits, so -1 is written as FF FF and I16 of the Reader gives it back as -1.
  void I16(int32_t value) { Number(2, static_cast<uint32_t>(value)); }
  void I32(int32_t value) { Number(4, static_cast<uint32_t>(value)); }
  void U8(uint8_t value) { bytes_.push_back(value); }
  void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Number(size_t width, uint32_t value) {
    for (size_t i = 0; i < width; ++i) {
      const size_t shift = 8 * (big_endian_ ? width - 1 - i : i);
      bytes_.push_back(static_cast<uint8_t>(value >> shift));
    }
  }

  std::vector<uint8_t> bytes_;
  bool big_endian_;
};

std::nullopt_t Fail(std::string& error, std::string message) {
  error = std::move(message);
  return std::nullopt;
}

// An expression code is a run of z, t, and s followed by one operator character. In "zts+" the s
// consumes the plus as well; an s at the end, or before a character outside the list, is refused.
// The empty code passes.
bool ValidCode(const std::string& code) {
  if (code.size() > kLongestExpressionCode) return false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == 'z' || c == 't') continue;
    if (c != 's' || ++i >= code.size()) return false;
    if (std::string_view("+-<>=#*/\\%@^~$").find(code[i]) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::optional<ZQCompiledScript> ZQCompiledScriptCodec::Parse(std::span<const uint8_t> bytes, std::string& error) {
  if (!IsCompiledScript(bytes)) return Fail(error, "not a compiled script");
  Reader in(bytes);

  int32_t item_count = 0;
  // An item takes three bytes, one for the code and two for the operand. Testing that against what
  // remains bounds the allocation and lets the loop below ignore the results of U8 and I16. The
  // count stays under the limit to leave a place for the end item appended last.
  if (!in.I32(item_count) || item_count < 0 || static_cast<size_t>(item_count) >= kMostScriptItems ||
      static_cast<size_t>(item_count) * 3 > in.Remaining()) {
    return Fail(error, "bad item count");
  }
  std::vector<ZQScriptItem> items(static_cast<size_t>(item_count));
  for (ZQScriptItem& item : items) {
    uint8_t code = 0;
    in.U8(code);
    item.code = code;
    in.I16(item.operand);
  }

  int32_t symbol_count = 0;
  if (!in.I32(symbol_count) || symbol_count < 0 || static_cast<size_t>(symbol_count) > kMostScriptSymbols ||
      static_cast<size_t>(symbol_count) * 2 > in.Remaining()) {
    return Fail(error, "bad symbol count");
  }
  std::vector<int32_t> symbols(static_cast<size_t>(symbol_count));
  for (int32_t& symbol : symbols) {
    int16_t value = 0;
    in.I16(value);
    symbol = value;
  }

  int32_t variable_count = 0;
  // The count covers the predefined variables too, though the bytes hold no records for them, so
  // it cannot be smaller than their number.
  if (!in.I32(variable_count) || variable_count < ZQScriptVariableTable::kPredefinedCount ||
      static_cast<size_t>(variable_count) > kMostScriptVariables) {
    return Fail(error, "bad variable count");
  }
  // This has to wait until the variable count is known; -1 passes because it ends a word list.
  for (int32_t symbol : symbols) {
    if (symbol < -1 || symbol >= variable_count) return Fail(error, "symbol reference out of the table");
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const ZQScriptItem& item = items[i];
    switch (OperandKindOf(item.code)) {
      case ZQOperandKind::kTarget: {
        // A jump may still carry one of the two placeholder operands, which are let through
        // without the range test.
        const bool unpatched =
            item.code == kOpJump && (item.operand == kUnpatchedBreak || item.operand == kUnpatchedContinue);
        // A target equal to item_count is valid: it lands on the end item that Parse appends.
        if (!unpatched && (item.operand < 0 || item.operand > item_count))
          return Fail(error, "jump target out of the program");
        break;
      }
      case ZQOperandKind::kWordList: {
        if (item.operand < 0 || item.operand >= symbol_count) return Fail(error, "word list out of the symbols");
        // The list must reach a -1 within the symbols, or code walking it would run off the end.
        // With symbols 5, 6, -1 and operand 1 the scan stops at index 2.
        size_t end = static_cast<size_t>(item.operand);
        while (end < symbols.size() && symbols[end] != -1) ++end;
        if (end == symbols.size()) return Fail(error, "word list without end");
        break;
      }
      case ZQOperandKind::kNone: break;
    }
  }

  ZQCompiledScript script;
  std::vector<std::unique_ptr<ZQScriptVariable>>& records = script.variables;
  for (int32_t index = ZQScriptVariableTable::kPredefinedCount; index < variable_count; ++index) {
    auto record = std::make_unique<ZQScriptVariable>();
    const std::string where = "variable " + std::to_string(index) + ": ";
    int32_t kind = 0, state = 0;
    if (!in.I32(kind) || kind < ZQScriptVariable::kVariable || kind > ZQScriptVariable::kExpression) {
      return Fail(error, where + "bad kind");
    }
    if (!in.I32(state) || state < ZQScriptVariable::kUnset || state > ZQScriptVariable::kReal) {
      return Fail(error, where + "bad value state");
    }
    if (state == ZQScriptVariable::kObject) state = ZQScriptVariable::kUnset;  // objects do not survive in a file
    record->kind_ = static_cast<ZQScriptVariable::Kind>(kind);
    record->state_ = static_cast<ZQScriptVariable::State>(state);
    if (state == ZQScriptVariable::kInteger && !in.I32(record->integer_)) return Fail(error, where + "value cut short");
    if (state == ZQScriptVariable::kReal) {
      int16_t length = 0;
      std::string text;
      if (!in.I16(length) || length < 0 || static_cast<size_t>(length) > kLongestRealText ||
          !in.Bytes(static_cast<size_t>(length), text)) {
        return Fail(error, where + "bad real value");
      }
      record->real_ = script_numbers::ReadRealOrZero(text);
    }
    int32_t binding = 0;
    if (!in.I32(record->highest_copy_) || !in.I32(record->link_) || !in.I32(record->length_) || !in.I32(binding)) {
      return Fail(error, where + "cut short");
    }
    // A link may point forward to a later record, as it is tested against the whole count;
    // operands below are held to earlier records.
    if (record->highest_copy_ < 0 || record->link_ < 0 || record->link_ >= variable_count) {
      return Fail(error, where + "bad copy number or link");
    }
    if (binding < ZQScriptVariable::kReference || binding > ZQScriptVariable::kBorrows) {
      return Fail(error, where + "bad binding");
    }
    record->binding_ = binding;

    int32_t name_length = 0, text_length = 0, operand_count = 0;
    std::string name, text;
    if (!in.I32(name_length) || name_length < -1 ||
        (name_length > 0 && !in.Bytes(static_cast<size_t>(name_length), name))) {
      return Fail(error, where + "bad name");
    }
    if (!in.I32(text_length) || text_length < -1 ||
        (text_length > 0 && !in.Bytes(static_cast<size_t>(text_length), text))) {
      return Fail(error, where + "bad value text");
    }
    record->name_ = std::move(name);
    // Length 0 means a text that is present but empty, -1 no text at all; for the name above both
    // give an empty string.
    record->has_value_text_ = text_length >= 0;
    record->value_text_ = std::move(text);
    // Both -1 and 0 leave the record without operands; a larger count is measured against the
    // remaining bytes so that the loop can ignore what I16 returns.
    if (!in.I32(operand_count) || operand_count < -1 ||
        (operand_count > 0 && static_cast<size_t>(operand_count) * 2 > in.Remaining())) {
      return Fail(error, where + "bad operand count");
    }
    for (int32_t i = 0; i < operand_count; ++i) {
      int16_t operand = 0;
      in.I16(operand);
      // Parts and operands precede the record that uses them, so that no
      // record reaches itself while its text is computed.
      if (operand < -1 || operand >= index) return Fail(error, where + "operand out of order");
      record->operands_.push_back(operand);
    }

    const size_t operands = record->operands_.size();
    switch (record->kind_) {
      case ZQScriptVariable::kDottedName:
        if (operands == 0) return Fail(error, where + "dotted name without parts");
        break;
      case ZQScriptVariable::kSubstring:
        if (operands != 2 && operands != 3) return Fail(error, where + "substring form without its parts");
        break;
      case ZQScriptVariable::kExpression:
        // An expression keeps its code in the value text, and its length_ has to equal the number
        // of operands read.
        if (!record->has_value_text_ || !ValidCode(record->value_text_) || operands > kMostExpressionOperands ||
            static_cast<size_t>(record->length_) != operands) {
          return Fail(error, where + "bad expression");
        }
        break;
      default: break;
    }
    if (record->kind_ == ZQScriptVariable::kVariable && record->state_ != ZQScriptVariable::kUnset &&
        !record->has_value_text_) {
      // A value without its text: the text follows from the number.
      record->has_value_text_ = true;
      if (record->state_ == ZQScriptVariable::kInteger)
        record->value_text_ = script_numbers::FormatInteger(record->integer_);
      if (record->state_ == ZQScriptVariable::kReal) record->value_text_ = script_numbers::FormatReal(record->real_);
    }
    // Records stay in stored order, so entry k becomes variable kPredefinedCount + k once
    // installed.
    records.push_back(std::move(record));
  }

  items.push_back({kOpEnd, 0});
  script.program.items = std::move(items);
  script.program.symbols = std::move(symbols);
  return script;
}

// The order of fields has to match Parse exactly, since nothing in the bytes marks where a field
// begins.
std::vector<uint8_t> ZQCompiledScriptCodec::Write(const ZQScriptProgram& program, uint8_t form) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  Writer out(form);
  // The end item is not stored; the reader appends it.
  const size_t item_count = program.items.empty() ? 0 : program.items.size() - 1;
  out.I32(static_cast<int32_t>(item_count));
  for (size_t i = 0; i < item_count; ++i) {
    out.U8(static_cast<uint8_t>(program.items[i].code));
    out.I16(program.items[i].operand);
  }
  out.I32(static_cast<int32_t>(program.symbols.size()));
  for (int32_t symbol : program.symbols) out.I16(symbol);
  out.I32(table.Count());
  for (int index = ZQScriptVariableTable::kPredefinedCount; index < table.Count(); ++index) {
    ZQScriptVariable& record = *table.At(index);
    // An object goes out as unset, so no number follows it, just as Parse expects for that state.
    const ZQScriptVariable::State state =
        record.ValueState() == ZQScriptVariable::kObject ? ZQScriptVariable::kUnset : record.ValueState();
    out.I32(record.kind_);
    out.I32(state);
    if (state == ZQScriptVariable::kInteger) out.I32(record.integer_);
    if (state == ZQScriptVariable::kReal) {
      const std::string text = script_numbers::FormatRealExactly(record.real_);
      out.I16(static_cast<int32_t>(text.size()));
      out.Text(text);
    }
    out.I32(record.highest_copy_);
    out.I32(record.link_);
    out.I32(record.length_);
    out.I32(record.binding_);
    out.I32(static_cast<int32_t>(record.name_.size()));
    out.Text(record.name_);
    // The text of an unset record is left out, except for an expression, whose text is its code
    // and is required by Parse.
    const bool has_text = state != ZQScriptVariable::kUnset || record.kind_ == ZQScriptVariable::kExpression;
    if (has_text && record.has_value_text_) {
      out.I32(static_cast<int32_t>(record.value_text_.size()));
      out.Text(record.value_text_);
    } else {
      out.I32(-1);
    }
    if (record.operands_.empty()) {
      out.I32(-1);
    } else {
      out.I32(static_cast<int32_t>(record.operands_.size()));
      for (int32_t operand : record.operands_) out.I16(operand);
    }
  }
  return out.Take();
}

std::optional<ZQCompiledScript> ParseCompiledScript(std::span<const uint8_t> bytes, std::string& error) {
  return ZQCompiledScriptCodec::Parse(bytes, error);
}

bool InstallCompiledScript(ZQCompiledScript& script, ZQScriptProgram& program, std::string& error) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  // Appending has to start at index kPredefinedCount, or the indexes stored in the program and
  // records would point at the wrong variables. On failure both script and program stay as they
  // were.
  if (!table.IsInitialized() || table.Count() != ZQScriptVariableTable::kPredefinedCount) {
    error = "the variable table is not fresh";
    return false;
  }
  for (auto& record : script.variables) table.Append(std::move(record));
  script.variables.clear();
  program = std::move(script.program);
  return true;
}

bool ReadCompiledScript(std::span<const uint8_t> bytes, ZQScriptProgram& program, std::string& error) {
  std::optional<ZQCompiledScript> script = ParseCompiledScript(bytes, error);
  // Installing runs after the whole parse has succeeded, so bad bytes leave the table and program
  // unchanged.
  return script && InstallCompiledScript(*script, program, error);
}

std::vector<uint8_t> WriteCompiledScript(const ZQScriptProgram& program, uint8_t form) {
  return ZQCompiledScriptCodec::Write(program, form);
}
