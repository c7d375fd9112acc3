#include "engine/script/numbers.h"

#include <locale.h>
#include <charconv>
#include <cmath>
#include <limits>

namespace script_numbers {
namespace {

// glibc's strtod_l with a "C" locale object reads exactly what "%lf" reads
// (hexadecimal forms, infinities and not-a-number included) whatever locale
// the process runs in; std::from_chars does not accept a leading "+" or "0x".
locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}

}  // namespace

bool ReadReal(std::string_view text, double& value) {
  std::string terminated(text);  // strtod needs a terminated text
  const char* start = terminated.c_str();
  char* end = nullptr;
  value = strtod_l(start, &end, CLocale());
  if (end == start) {
    value = 0;
    return false;
  }
  return true;
}

double ReadRealOrZero(std::string_view text) {
  double value = 0;
  ReadReal(text, value);
  return value;
}

int32_t ReadInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{1} << 32) break;  // already beyond every 32-bit value
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t RoundHalfDown(double value) { return TruncateToInt32(std::ceil(value - 0.5)); }

bool KeepsAsInteger(double value, size_t text_length) {
  return text_length <= 10 && value >= -2000000000.0 && value <= 2000000000.0 && std::floor(value) == value;
}

std::string FormatInteger(int64_t value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatReal(double value) {
  // to_chars with a precision is specified as printf's "%.*g" in the C locale.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

std::string FormatRealExactly(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace script_numbers
