/*
 * Stores script values as records of one table and computes their text on demand. Add classifies a
 * spelling by its punctuation and records its parts as operands, given by table index, before the
 * record itself. Reading evaluates those operands again each time, so a result follows their
 * current values. Access to a variable's value first follows reference links to the record that
 * holds it and drops an object that has died. Nested evaluation shares one depth counter and one
 * step budget. Initialize has to run before the table is used; until then additions return -1 and
 * lookups find nothing.
 */
#include "engine/script/variable.h"

#include <algorithm>

#include "engine/script/expression.h"
#include "engine/script/numbers.h"
#include "host/random.h"

namespace {

// Computed texts (dotted names, substring forms, expressions, "$") can nest;
// from a compiled file or through "$" they could nest without end, so the
// depth is bounded.
constexpr int kDeepestEvaluation = 32;
int evaluation_depth = 0;

// The evaluation budget in force: how many scopes are open, the steps left.
struct BudgetState {
  int open = 0;
  size_t left = ZQEvaluationBudget::kSteps;
  bool spent = false;
};
BudgetState budget;

// One computed text being evaluated; one outside every budget scope brings
// a budget of its own, which the texts nested in it share.
class EvaluationLevel {
 public:
  // The count rises before TooDeep is asked, so the outermost text sees 1, the 32nd level still
  // evaluates and the 33rd is refused. The destructor lowers it on every way out of ComputedText.
  EvaluationLevel() { ++evaluation_depth; }
  ~EvaluationLevel() { --evaluation_depth; }
  EvaluationLevel(const EvaluationLevel&) = delete;
  EvaluationLevel& operator=(const EvaluationLevel&) = delete;
  bool TooDeep() const { return evaluation_depth > kDeepestEvaluation; }

 private:
  // As a member it opens before ComputedText takes its step and closes when that text is done. A
  // nested level finds a scope open already and leaves the counters alone.
  ZQEvaluationBudget budget_{ZQEvaluationBudget::kUnlessOpen};
};

// A reference to a reference... is followed this far at most.
constexpr int kLongestReferenceChain = 16;

// Limits the name that a dotted name builds. It is cut before the lookup, so longer names that
// agree in their first 1023 characters reach the same variable.
constexpr size_t kLongestComputedText = 1023;

// Looks at the first character only, so "3rd", "-" and ".5" all pass. Value texts, literals and
// the parts of dotted names share this test, which keeps their classification consistent.
bool StartsLikeNumber(std::string_view text) {
  if (text.empty()) return false;
  char c = text[0];
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// An operand of -1 stands for an empty part and reads as empty text. Reading a part may itself
// evaluate a computed record, which is where nesting comes from.
std::string PartText(int index) {
  if (index < 0) return {};
  ZQScriptVariable* part = ZQScriptVariableTable::Get().At(index);
  return part ? part->Text() : std::string();
}

}  // namespace

// ---- ZQEvaluationBudget ----

ZQEvaluationBudget::ZQEvaluationBudget(Opening opening)
    : opened_(opening == kFresh || budget.open == 0), saved_left_(budget.left), saved_spent_(budget.spent) {
  // The initialisers have already saved the outer counters, so they may be overwritten from here
  // on. With 40 steps left outside, a fresh scope starts at 10000 and its end brings back the 40.
  // Scopes must therefore close in reverse order of opening.
  if (!opened_) return;
  ++budget.open;
  budget.left = kSteps;
  budget.spent = false;
}

ZQEvaluationBudget::~ZQEvaluationBudget() {
  if (!opened_) return;
  --budget.open;
  budget.left = saved_left_;
  budget.spent = saved_spent_;
}

// The budget counts as spent only when a step is refused: 10000 calls succeed, and the next one
// sets the flag. An evaluation that uses exactly the last step is thus not reported as cut short.
bool ZQEvaluationBudget::TakeStep() {
  if (budget.left == 0) budget.spent = true;
  if (budget.spent) return false;
  --budget.left;
  return true;
}

// The flag belongs to the scope in force, so ask before that scope closes; its destructor puts the
// outer flag back.
bool ZQEvaluationBudget::Spent() { return budget.spent; }

// ---- ZQScriptVariable ----

ZQScriptVariable::~ZQScriptVariable() { ReleaseValue(true, true); }

// Link 0 means detached, so a reference cannot lead to the record at index 0. A detached
// reference, or one whose index has no record, acts as its own holder. The step limit also ends a
// cycle of references.
ZQScriptVariable* ZQScriptVariable::Target() {
  ZQScriptVariable* record = this;
  for (int step = 0; step < kLongestReferenceChain && record->binding_ == kReference && record->link_ != 0; ++step) {
    ZQScriptVariable* target = ZQScriptVariableTable::Get().At(record->link_);
    if (!target || target == record) break;
    record = target;
  }
  return record;
}

// Nothing notifies a variable when its object dies; the weak pointer merely turns null. State,
// text and length are therefore corrected here, before they are used. The binding stays as it was.
void ZQScriptVariable::ForgetGoneObject() {
  if (state_ == kObject && !object_.Get()) {
    state_ = kUnset;
    object_.Reset();
    has_value_text_ = false;
    value_text_.clear();
    length_ = -1;
  }
}

ZQScriptVariable::State ZQScriptVariable::ValueState() {
  ForgetGoneObject();
  return state_;
}

// Link and copy count survive, since they describe the record rather than its value. The owned
// object is picked out before the weak pointer is reset, and only under kOwns; borrowing and
// reference records let go without destroying.
void ZQScriptVariable::ReleaseValue(bool delete_object, bool keep_binding) {
  ForgetGoneObject();
  ZQScriptObject* owned = state_ == kObject && binding_ == kOwns && delete_object ? object_.Get() : nullptr;
  object_.Reset();
  state_ = kUnset;
  integer_ = 0;
  real_ = 0;
  has_value_text_ = false;
  value_text_.clear();
  length_ = -1;
  changed_ = false;
  if (!keep_binding && binding_ == kBorrows) binding_ = kOwns;
  // Last, so that a destructor that reads this variable finds it unset.
  DestroyObject(owned);
}

// Only the state and the number are set. The text stays exactly as assigned, so a numeric value
// still reads back in its original spelling.
void ZQScriptVariable::ClassifyValueText() {
  if (StartsLikeNumber(value_text_)) {
    double value = script_numbers::ReadRealOrZero(value_text_);
    if (script_numbers::KeepsAsInteger(value, value_text_.size())) {
      state_ = kInteger;
      integer_ = static_cast<int32_t>(value);
    } else {
      state_ = kReal;
      real_ = value;
    }
  } else {
    state_ = kText;
  }
}

void ZQScriptVariable::SetText(std::string_view text) {
  ZQScriptVariable* target = Target();
  if (target->kind_ != kVariable) return;
  std::string copy(text);  // the text may be this variable's own
  target->ReleaseValue(true, false);
  target->value_text_ = std::move(copy);
  target->has_value_text_ = true;
  target->length_ = static_cast<int32_t>(target->value_text_.size());
  target->ClassifyValueText();
}

// Only the link of the record it was called on is cut. If A refers to B and B to X, unsetting A
// empties X and detaches A, while B still refers to X. A later assignment to A is stored in A
// itself.
void ZQScriptVariable::Unset(bool delete_object) {
  ZQScriptVariable* target = Target();
  if (target->kind_ != kVariable) return;
  target->ReleaseValue(delete_object, false);
  if (binding_ == kReference) link_ = 0;  // an unset reference is detached
}

void ZQScriptVariable::SetInteger(int32_t value) {
  ZQScriptVariable* target = Target();
  if (target->kind_ != kVariable) return;
  target->ReleaseValue(true, false);
  target->state_ = kInteger;
  target->integer_ = value;
  target->value_text_ = script_numbers::FormatInteger(value);
  target->has_value_text_ = true;
  target->length_ = static_cast<int32_t>(target->value_text_.size());
}

void ZQScriptVariable::SetReal(double value) {
  ZQScriptVariable* target = Target();
  if (target->kind_ != kVariable) return;
  // The old text's length takes part in the choice between integer and real, so it must be read
  // before ReleaseValue clears that text.
  const size_t previous_length = target->has_value_text_ ? target->value_text_.size() : 0;
  if (script_numbers::KeepsAsInteger(value, previous_length)) return target->SetInteger(static_cast<int32_t>(value));
  target->ReleaseValue(true, false);
  target->state_ = kReal;
  target->real_ = value;
  target->value_text_ = script_numbers::FormatReal(value);
  target->has_value_text_ = true;
  target->length_ = static_cast<int32_t>(target->value_text_.size());
}

void ZQScriptVariable::BindObject(ZQScriptObject* object) {
  ZQScriptVariable* target = Target();
  if (target->kind_ != kVariable) return;
  if (!object || object->IsGone()) return target->ReleaseValue(true, true);
  // Binding the object already held must stop here: going on would release it first, and an owning
  // variable would destroy the very object it is about to store.
  if (target->state_ == kObject && target->object_.Get() == object) return;
  // The binding is kept, so a caller can set borrowing before the object is bound.
  target->ReleaseValue(true, true);
  target->state_ = kObject;
  target->object_.Reset(object);
  target->value_text_.assign(1, kObjectText);
  target->has_value_text_ = true;
  target->length_ = 1;
}

ZQScriptObject* ZQScriptVariable::Object() {
  ZQScriptVariable* target = Target();
  target->ForgetGoneObject();
  return target->state_ == kObject ? target->object_.Get() : nullptr;
}

std::string ZQScriptVariable::Text() {
  std::string text;
  Evaluate(text);
  return text;
}

// Variables and literals are answered from stored fields and cost no budget step; computed kinds
// go through ComputedText. An unset reference yields the name of the record it leads to, not its
// own.
int ZQScriptVariable::Evaluate(std::string& text) {
  switch (kind_) {
    case kVariable: {
      ZQScriptVariable* target = Target();
      target->ForgetGoneObject();
      text = target->state_ == kUnset ? target->name_ : target->value_text_;
      return 0;
    }
    case kLiteral:
      if (state_ != kText) {
        text = name_;  // a number literal reads as written
        return 0;
      }
      if (!name_.empty() && name_[0] == '?') {
        // One random digit for each character of the literal.
        text.clear();
        for (size_t i = 0; i < name_.size(); ++i) text += static_cast<char>('0' + host::Random() % 10);
        return -static_cast<int>(name_.size());
      }
      // The first and last characters are the quotes, so 'abc' reads as abc. A lone quote has
      // nothing between and reads as empty.
      text = name_.size() >= 2 ? name_.substr(1, name_.size() - 2) : std::string();
      return 0;
    default: {
      int resolved = 0;
      text = ComputedText(&resolved);
      return resolved;
    }
  }
}

std::string ZQScriptVariable::ComputedText(int* resolved) {
  EvaluationLevel level;
  // A refused evaluation yields the record's own spelling and leaves the resolved index at 0. The
  // depth is tested first, so a text that is too deep takes no step.
  if (level.TooDeep() || !ZQEvaluationBudget::TakeStep()) return name_;
  switch (kind_) {
    case kDottedName: {
      // The base is taken literally and only the parts after it are evaluated. With i holding 7,
      // score.i.2 becomes score.7.2; a part that reads empty is dropped together with its dot.
      std::string name = name_.substr(0, name_.find('.'));
      for (int32_t part : operands_) {
        std::string text = PartText(part);
        if (text.empty()) continue;
        name += '.';
        name += text;
      }
      if (name.size() > kLongestComputedText) name.resize(kLongestComputedText);
      ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
      // Asking for kVariable matters when a part is unset and stands for itself: score.i then
      // builds "score.i", the spelling of this dotted record. A plain lookup would return this
      // record and recurse. A variable not yet in the table is created, so even reading can add a
      // record.
      int index = table.FindExpression(name, kVariable);
      ZQScriptVariable* variable = table.At(index);
      if (!variable) return name;
      *resolved = index;
      return variable->Text();
    }
    case kSubstring: {
      if (operands_.size() < 2) return {};
      const std::string whole = PartText(operands_[0]);
      const int64_t length = static_cast<int64_t>(whole.size());
      if (operands_.size() == 2) {  // text|n: from character n to the end
        int64_t from = script_numbers::ReadInteger(PartText(operands_[1]));
        if (from <= 1) return whole;
        return from > length ? std::string() : whole.substr(static_cast<size_t>(from - 1));
      }
      // The clamp keeps both forms below within the text. For hello, hello||2 gives lo, hello||9
      // gives the whole word and hello|2|3 gives ell.
      int64_t count = std::clamp<int64_t>(script_numbers::ReadInteger(PartText(operands_[2])), 0, length);
      if (operands_[1] < 0) return whole.substr(static_cast<size_t>(length - count));  // text||n: the last n
      int64_t from = script_numbers::ReadInteger(PartText(operands_[1]));
      if (from > length) return {};
      if (from < 1) from = 1;
      return whole.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
    }
    case kExpression: {
      std::string result;
      if (EvaluateExpression(*this, result) != kExpressionOk) return name_;
      return result;
    }
    default: return name_;
  }
}

// Computed records keep no number, so their text is evaluated and parsed. Variables and literals
// use the number stored when they were classified; plain text, objects and unset values give 0.
double ZQScriptVariable::Real() {
  if (kind_ == kDottedName || kind_ == kSubstring || kind_ == kExpression) {
    return script_numbers::ReadRealOrZero(Text());
  }
  ZQScriptVariable* target = Target();
  target->ForgetGoneObject();
  if (target->state_ == kInteger) return target->integer_;
  if (target->state_ == kReal) return target->real_;
  return 0;
}

int32_t ZQScriptVariable::Integer() {
  if (kind_ == kDottedName || kind_ == kSubstring || kind_ == kExpression) {
    return script_numbers::ReadInteger(Text());
  }
  ZQScriptVariable* target = Target();
  target->ForgetGoneObject();
  if (target->state_ == kInteger) return target->integer_;
  if (target->state_ == kReal) return script_numbers::RoundHalfDown(target->real_);
  return 0;
}

// ---- ZQScriptVariableTable ----

ZQScriptVariableTable& ZQScriptVariableTable::Get() {
  static ZQScriptVariableTable table;
  return table;
}

void ZQScriptVariableTable::Initialize() {
  if (initialized_) return;
  // Set before the first Add, because Add and At refuse to work while the table is uninitialised.
  // The order of the additions below must match kSystem, kReceiver and kResult.
  initialized_ = true;
  records_.clear();
  by_name_.clear();
  copies_.clear();
  std::string win = "WIN";
  // The binding is set after the text, since SetText turns a borrowing variable back into an
  // owning one.
  At(Add("SYSTEM", &win))->binding_ = ZQScriptVariable::kBorrows;
  At(Add("RECEIVER"))->binding_ = ZQScriptVariable::kReference;
  Add("RESULT");
}

void ZQScriptVariableTable::Release() {
  if (!initialized_) return;
  // Objects are deleted when this scope closes, after every record is gone,
  // so their destructors find the table released and consistent.
  ZQDispatchScope dispatch;
  std::vector<std::unique_ptr<ZQScriptVariable>> records = std::move(records_);
  records_.clear();
  by_name_.clear();
  copies_.clear();
  // Must come before the records are destroyed: from here At gives null and Add gives -1 to code
  // that a destructor runs.
  initialized_ = false;
  records.clear();
}

// The table holds records by pointer, so a record's address stays valid when additions make the
// vector grow. Evaluation relies on this, as it can add records while one is being read.
ZQScriptVariable* ZQScriptVariableTable::At(int index) const {
  if (!initialized_ || index < 0 || index >= static_cast<int>(records_.size())) return nullptr;
  return records_[static_cast<size_t>(index)].get();
}

// Matches the spelling without evaluating it, so "score.i" finds the dotted record rather than the
// variable it stands for. Indexes are listed in ascending order, which makes the front one the
// earliest.
int ZQScriptVariableTable::Find(std::string_view text) const {
  auto found = by_name_.find(std::string(text));
  return found == by_name_.end() || found->second.empty() ? -1 : found->second.front();
}

int ZQScriptVariableTable::AppendRecord(std::unique_ptr<ZQScriptVariable> record) {
  const int index = static_cast<int>(records_.size());
  const std::string& name = record->name_;
  by_name_[name].push_back(index);
  // The name still lives in the record here; registering it has to come before the record is moved
  // into the table.
  NoteNumberedCopy(name, index);
  records_.push_back(std::move(record));
  return index;
}

int ZQScriptVariableTable::Append(std::unique_ptr<ZQScriptVariable> record) {
  if (!initialized_ || !record) return -1;
  return AppendRecord(std::move(record));
}

void ZQScriptVariableTable::NoteNumberedCopy(const std::string& name, int index) {
  const size_t dot = name.rfind('.');
  // Splits at the last dot, so a.1.2 is copy 2 of a.1. Names with an empty base or nothing after
  // the dot are not copies.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return;
  const std::string_view number(name.data() + dot + 1, name.size() - dot - 1);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
  CopyInfo& info = copies_[name.substr(0, dot)];
  // Zero can mean "none yet" because index 0 is taken by the predefined SYSTEM, which is no
  // numbered copy.
  if (info.first_index == 0) info.first_index = index;
  info.highest = std::max(info.highest, script_numbers::ReadInteger(number));
}

int ZQScriptVariableTable::Add(std::string_view text, const std::string* initial) {
  if (!initialized_) return -1;
  int existing = Find(text);
  if (existing >= 0) return existing;
  auto record = std::make_unique<ZQScriptVariable>();
  record->name_ = std::string(text);
  // Runs before the record is appended and may call Add for the parts, so parts get lower indexes
  // than the record that uses them. Each part is shorter than the whole, which ends the recursion.
  Classify(*record);
  if (record->kind_ == ZQScriptVariable::kVariable) {
    if (initial) record->SetText(*initial);
    // Copies may be added before their base. If score.3 and score.5 exist when score is added,
    // score links to score.3 and starts at 5, so its next copy is score.6.
    auto copies = copies_.find(record->name_);
    if (copies != copies_.end()) {
      record->link_ = copies->second.first_index;
      record->highest_copy_ = copies->second.highest;
    }
  }
  return AppendRecord(std::move(record));
}

void ZQScriptVariableTable::Classify(ZQScriptVariable& record) {
  const std::string& text = record.name_;
  // The order of the tests decides mixed spellings. A bar wins over everything, even inside
  // quotes; the number test precedes the dot test, so 1.5 is a literal; and quotes precede dots,
  // so 'a.b' is text.
  if (text.find('|') != std::string::npos) return ClassifySubstring(record);
  if (StartsLikeNumber(text)) {
    record.kind_ = ZQScriptVariable::kLiteral;
    record.length_ = static_cast<int32_t>(text.size());
    double value = script_numbers::ReadRealOrZero(text);
    if (script_numbers::KeepsAsInteger(value, text.size())) {
      record.state_ = ZQScriptVariable::kInteger;
      record.integer_ = static_cast<int32_t>(value);
    } else {
      record.state_ = ZQScriptVariable::kReal;
      record.real_ = value;
    }
    return;
  }
  if (!text.empty() && (text[0] == '"' || text[0] == '\'' || text[0] == '?')) {
    record.kind_ = ZQScriptVariable::kLiteral;
    record.state_ = ZQScriptVariable::kText;
    record.length_ = static_cast<int32_t>(text.size());
    return;
  }
  if (text.find('.') != std::string::npos) return ClassifyDotted(record);
  record.kind_ = ZQScriptVariable::kVariable;
}

void ZQScriptVariableTable::ClassifySubstring(ZQScriptVariable& record) {
  const std::string& text = record.name_;
  const size_t first = text.find('|');
  const size_t last = text.rfind('|');
  // An empty stretch becomes operand -1. That is how ComputedText recognises text||n, whose middle
  // part is missing.
  auto add_part = [&](size_t from, size_t to) {
    return from < to ? Add(std::string_view(text).substr(from, to - from)) : -1;
  };
  record.kind_ = ZQScriptVariable::kSubstring;
  std::vector<int32_t> operands;
  operands.push_back(add_part(0, first));
  // The middle runs from the first bar to the last and may hold bars of its own: a|b|c|d gives the
  // operands a, b|c and d, with b|c a substring form in turn.
  if (first != last) operands.push_back(add_part(first + 1, last));
  operands.push_back(add_part(last + 1, text.size()));
  record.operands_ = std::move(operands);
  record.length_ = first == last ? 1 : 2;
}

void ZQScriptVariableTable::ClassifyDotted(ZQScriptVariable& record) {
  const std::string& text = record.name_;
  std::vector<std::string_view> parts;
  for (size_t dot = text.find('.'); dot != std::string::npos;) {
    size_t next = text.find('.', dot + 1);
    parts.push_back(std::string_view(text).substr(dot + 1, (next == std::string::npos ? text.size() : next) - dot - 1));
    dot = next;
  }
  // With only number-like parts nothing needs evaluating, so the name is a plain variable. One
  // other part, even an empty one as in "score.", makes the whole name computed.
  if (std::all_of(parts.begin(), parts.end(), StartsLikeNumber)) {
    record.kind_ = ZQScriptVariable::kVariable;  // a numbered name such as score.3
    return;
  }
  record.kind_ = ZQScriptVariable::kDottedName;
  for (std::string_view part : parts) record.operands_.push_back(part.empty() ? -1 : Add(part));
  record.length_ = static_cast<int32_t>(parts.size());
}

int ZQScriptVariableTable::AddCopy(int index) {
  ZQScriptVariable* variable = At(index);
  // At the highest 32-bit number there is no next copy, and adding 1 would overflow.
  if (!variable || variable->highest_copy_ == INT32_MAX) return -1;
  const int32_t number = variable->highest_copy_ + 1;
  const int copy = Add(variable->name_ + "." + script_numbers::FormatInteger(number));
  variable = At(index);
  // For a reference the link is its target and must not be replaced. For other variables it is the
  // first copy, so it is set once and kept.
  if (variable->binding_ != ZQScriptVariable::kReference && variable->link_ == 0) variable->link_ = copy;
  variable->highest_copy_ = number;
  return copy;
}

// Compares the kind as well as the name, since one spelling can belong to several records. A match
// is returned unchanged: its stored code and operands are not replaced by those passed in. A new
// record takes the given kind without being classified.
int ZQScriptVariableTable::FindExpression(std::string_view text, ZQScriptVariable::Kind kind, std::string_view code,
                                          const std::vector<int32_t>& operands) {
  if (!initialized_) return -1;
  auto found = by_name_.find(std::string(text));
  if (found != by_name_.end()) {
    for (int index : found->second) {
      if (records_[static_cast<size_t>(index)]->kind_ == kind) return index;
    }
  }
  auto record = std::make_unique<ZQScriptVariable>();
  record->name_ = std::string(text);
  record->kind_ = kind;
  if (kind == ZQScriptVariable::kExpression) {
    record->value_text_ = std::string(code);
    record->has_value_text_ = true;
    record->operands_ = operands;
    record->length_ = static_cast<int32_t>(operands.size());
  }
  return AppendRecord(std::move(record));
}

// Ownership and the changed flag are those of the record that holds the value, after references
// are followed. Without a record at the index, the caller's flag is left untouched. Dotted names
// are not resolved here.
ZQScriptObject* ZQScriptVariableTable::ObjectAt(int index, bool* changed, bool take) {
  ZQScriptVariable* variable = At(index);
  if (!variable) return nullptr;
  ZQScriptVariable* holder = variable->Target();
  ZQScriptObject* object = holder->Object();
  if (changed) *changed = holder->changed_;
  if (take && object) holder->binding_ = ZQScriptVariable::kBorrows;
  return object;
}

ZQScriptObject* ZQScriptVariableTable::FindObject(std::string_view name, bool take) {
  return ObjectAt(Find(name), nullptr, take);
}

const std::string* ZQScriptVariableTable::FindObjectVariable(const ZQScriptObject* object, int* index) {
  if (!object) return nullptr;
  for (size_t i = 0; i < records_.size(); ++i) {
    ZQScriptVariable& record = *records_[i];
    record.ForgetGoneObject();
    if (record.state_ == ZQScriptVariable::kObject && record.object_.Get() == object &&
        record.binding_ == ZQScriptVariable::kOwns) {
      if (index) *index = static_cast<int>(i);
      return &record.name_;
    }
  }
  return nullptr;
}

int ZQScriptVariableTable::ReleaseObject(const ZQScriptObject* object, bool delete_object) {
  if (!object) return 0;
  // Holders are gathered before any is unset, because unsetting may destroy the object, and a
  // destructor that added a record would invalidate a loop over the table.
  std::vector<ZQScriptVariable*> holders;
  for (auto& record : records_) {
    record->ForgetGoneObject();
    if (record->state_ == ZQScriptVariable::kObject && record->object_.Get() == object) holders.push_back(record.get());
  }
  if (holders.empty()) return 0;
  const int first_is_not_reference = holders.front()->binding_ != ZQScriptVariable::kReference;
  // Whichever holder owns the object deletes it, so that an owner listed
  // after a borrower does not leave the object behind unowned.
  for (ZQScriptVariable* holder : holders) holder->Unset(delete_object && holder->binding_ == ZQScriptVariable::kOwns);
  return first_is_not_reference;
}

int ZQScriptVariableTable::MarkChanged(std::string_view name) {
  int index = Resolve(Find(name));
  ZQScriptVariable* variable = At(index);
  if (!variable) return -1;
  // The mark lasts until the value is next released, which happens on assignment as well as on
  // unsetting.
  variable->changed_ = true;
  return index;
}

// Finding the variable means evaluating the dotted name, which takes budget steps and may create
// that variable. When evaluation is refused, the record's own index comes back.
int ZQScriptVariableTable::Resolve(int index) {
  ZQScriptVariable* record = At(index);
  if (!record || record->kind_ != ZQScriptVariable::kDottedName) return index;
  std::string ignored;
  int resolved = record->Evaluate(ignored);
  return resolved > 0 ? resolved : index;
}
