/*
 * Converts script texts for the argument reader: a field takes one text from a source, or all
 * remaining ones through Rest, and the functions here turn them into numbers, objects or lists.
 */
#include "engine/script/script_args.h"

#include "engine/script/numbers.h"
#include "engine/script/variable.h"

std::vector<int32_t> ScriptArgsRest::Integers() const {
  std::vector<int32_t> numbers;
  for (const std::string& text : texts) numbers.push_back(script_numbers::ReadInteger(text));
  return numbers;
}

// The texts "5", "", "7" give only 5 here, but 5, 0, 7 from Integers.
std::vector<int32_t> ScriptArgsRest::IntegersUpToEmpty() const {
  std::vector<int32_t> numbers;
  for (const std::string& text : texts) {
    if (text.empty()) break;
    numbers.push_back(script_numbers::ReadInteger(text));
  }
  return numbers;
}

namespace script_args {

ZQScriptObject* ObjectNamed(std::string_view name) {
  return name.empty() ? nullptr : ZQScriptVariableTable::Get().FindObject(name, false);
}

int32_t ReadInteger(std::string_view text) { return script_numbers::ReadInteger(text); }

double ReadReal(std::string_view text) { return script_numbers::ReadRealOrZero(text); }

// Goes by the count left, so an empty argument in the middle is kept.
std::vector<std::string> ArgumentListSource::Rest() {
  std::vector<std::string> texts;
  while (ScriptArgsLeft() > 0) texts.emplace_back(NextScriptArg());
  return texts;
}

std::vector<std::string> ValuesSource::Rest() {
  std::vector<std::string> texts(values_.begin() + static_cast<std::ptrdiff_t>(next_), values_.end());
  // Marks all values as read: Next then returns empty texts.
  next_ = values_.size();
  return texts;
}

}  // namespace script_args
