#pragma once
// Script values. Every name, literal, dotted name, substring form and
// compiled expression that a script mentions is a record of one global table.
// A value is a text that may also carry a number, or a script object. A name
// that was never assigned stands for itself.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/object.h"

// The text of a variable that holds an object.
constexpr char kObjectText = '\xA5';

class ZQScriptVariable {
 public:
  enum Kind { kVariable = 0, kLiteral = 1, kDottedName = 2, kSubstring = 3, kExpression = 4 };
  enum State { kUnset = 0, kObject = 1, kText = 2, kInteger = 3, kReal = 4 };
  enum Binding { kOwns = 0, kBorrows = 1, kReference = -1 };

  ZQScriptVariable() = default;
  ~ZQScriptVariable();
  ZQScriptVariable(const ZQScriptVariable&) = delete;
  ZQScriptVariable& operator=(const ZQScriptVariable&) = delete;

  // ---- Reading ----
  // The value as text: computed for literals, dotted names, substring forms
  // and expressions; a variable's own name while it is unset.
  std::string Text();
  // Computes the text. Returns the index of the variable a dotted name
  // stands for (positive), minus the length of a random-digit literal, or 0.
  int Evaluate(std::string& text);
  // The object held (references followed), or null.
  ZQScriptObject* Object();
  double Real();
  int32_t Integer();

  // ---- Setting (only variables can be set; references pass it on) ----
  void SetText(std::string_view text);
  // Unsets; an owned object is deleted unless `delete_object` is false.
  void Unset(bool delete_object = true);
  void SetInteger(int32_t value);
  void SetReal(double value);
  // Holds the object (a null object unsets); the binding does not change.
  void BindObject(ZQScriptObject* object);

  // ---- Record fields ----
  Kind RecordKind() const { return kind_; }
  State ValueState();
  const std::string& Name() const { return name_; }
  bool HasValueText() const { return has_value_text_; }
  const std::string& ValueText() const { return value_text_; }
  int32_t Length() const { return length_; }
  int32_t BindingMode() const { return binding_; }
  void SetBinding(int32_t binding) { binding_ = binding; }
  int32_t Link() const { return link_; }
  void SetLink(int32_t link) { link_ = link; }
  int32_t HighestCopy() const { return highest_copy_; }
  const std::vector<int32_t>& Operands() const { return operands_; }
  bool Changed() const { return changed_; }
  int32_t IntegerValue() const { return integer_; }
  double RealValue() const { return real_; }

 private:
  friend class ZQScriptVariableTable;
  friend class ZQCompiledScriptCodec;

  // The record that holds the value: this one, or the target of a reference.
  ZQScriptVariable* Target();
  // An object that was destroyed meanwhile leaves the variable unset.
  void ForgetGoneObject();
  // Frees the value; an owned object is destroyed when `delete_object`. A
  // borrowing variable owns again unless `keep_binding`.
  void ReleaseValue(bool delete_object, bool keep_binding);
  // Stores the number read from `text`, or marks the value plain text.
  void ClassifyValueText();
  // The text of a computed record, evaluated now.
  std::string ComputedText(int* resolved);

  int32_t length_ = -1;
  std::string name_;
  bool has_value_text_ = false;
  std::string value_text_;  // for an expression: its compiled code
  int32_t binding_ = kOwns;
  int32_t link_ = 0;
  int32_t highest_copy_ = 0;
  Kind kind_ = kVariable;
  State state_ = kUnset;
  int32_t integer_ = 0;
  double real_ = 0;
  ZQWeak<ZQScriptObject> object_;
  std::vector<int32_t> operands_;
  bool changed_ = false;
};

// The work that one evaluation may do, counted in computed texts (each
// expression, dotted name and substring form read, and each text that "$"
// evaluates). Depth alone does not bound it: a text that holds "$" of
// itself twice doubles its work at every level. Once the budget is spent,
// every computed text fails at once until it is refilled; an expression
// then yields its own source text with kExpressionTooLong.
class ZQEvaluationBudget {
 public:
  static constexpr size_t kSteps = 10000;

  enum Opening { kFresh, kUnlessOpen };

  // The evaluations made while the scope lives share a fresh budget (the
  // executor opens one for each statement); the one before comes back when
  // it ends. With kUnlessOpen the scope opens one only when none is open, so
  // that an evaluation outside every statement has a budget of its own.
  explicit ZQEvaluationBudget(Opening opening = kFresh);
  ~ZQEvaluationBudget();
  ZQEvaluationBudget(const ZQEvaluationBudget&) = delete;
  ZQEvaluationBudget& operator=(const ZQEvaluationBudget&) = delete;

  // Counts one computed text; false when none is left.
  static bool TakeStep();
  static bool Spent();

 private:
  bool opened_;
  size_t saved_left_;
  bool saved_spent_;
};

class ZQScriptVariableTable {
 public:
  static constexpr int kSystem = 0;
  static constexpr int kReceiver = 1;
  static constexpr int kResult = 2;
  static constexpr int kPredefinedCount = 3;

  static ZQScriptVariableTable& Get();

  // Makes the three predefined variables; nothing when initialised already.
  void Initialize();
  // Destroys every record, deleting every object a variable owns. Object
  // destructors that reach the table meanwhile find it released.
  void Release();
  bool IsInitialized() const { return initialized_; }
  int Count() const { return static_cast<int>(records_.size()); }

  // The index of the record named `text`, or of a new classified record.
  // A new variable receives `initial` when given.
  int Add(std::string_view text, const std::string* initial = nullptr);
  // The first record named exactly `text`, or -1.
  int Find(std::string_view text) const;
  ZQScriptVariable* At(int index) const;
  // The next numbered copy name.N of a variable; its index.
  int AddCopy(int index);
  // A record of the given kind named `text`, found or made: an expression
  // (kind 4) takes `code` and `operands`; with kind 0 the plain variable.
  int FindExpression(std::string_view text, ZQScriptVariable::Kind kind, std::string_view code = {},
                     const std::vector<int32_t>& operands = {});
  // The object held by the named variable; with `take` the variable no
  // longer owns it (the caller does).
  ZQScriptObject* FindObject(std::string_view name, bool take);
  ZQScriptObject* ObjectAt(int index, bool* changed, bool take);
  // The name of the first variable that holds and owns the object (its index
  // in `index`), or null.
  const std::string* FindObjectVariable(const ZQScriptObject* object, int* index = nullptr);
  // Unsets every variable that holds the object; the owner deletes it when
  // `delete_object`. Nonzero when the first holder is not a reference.
  int ReleaseObject(const ZQScriptObject* object, bool delete_object);
  // Sets the changed flag of the named variable (dotted names resolved); its index or -1.
  int MarkChanged(std::string_view name);
  // The index of the variable that the record stands for: a dotted name's
  // resolved variable, else `index` itself.
  int Resolve(int index);

  // Adds a record exactly as given (for the compiled form); its index.
  int Append(std::unique_ptr<ZQScriptVariable> record);

 private:
  struct CopyInfo {
    int first_index = 0;
    int32_t highest = 0;
  };

  int AppendRecord(std::unique_ptr<ZQScriptVariable> record);
  void Classify(ZQScriptVariable& record);
  void ClassifySubstring(ZQScriptVariable& record);
  void ClassifyDotted(ZQScriptVariable& record);
  // Registers `name` as name.N when it has that form.
  void NoteNumberedCopy(const std::string& name, int index);

  bool initialized_ = false;
  std::vector<std::unique_ptr<ZQScriptVariable>> records_;
  // Every index of each name, in table order: lookups by name would
  // otherwise scan the whole table for every word of every script.
  std::unordered_map<std::string, std::vector<int>> by_name_;
  // For each base name, the lowest index and highest N of its copies name.N.
  std::unordered_map<std::string, CopyInfo> copies_;
};
