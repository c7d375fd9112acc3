#pragma once
// Number texts of the script language. Scripts were written for the "C" locale
// (a point before the decimals), so numbers are read and written in that
// locale whatever the user's locale is. Conversions to integers saturate
// instead of overflowing: a script can hold any real, however large.
#include <cstdint>
#include <string>
#include <string_view>

namespace script_numbers {

// The number at the start of `text` as the C conversion "%lf" reads it
// (leading white space skipped); false and 0 when no number is there.
bool ReadReal(std::string_view text, double& value);
double ReadRealOrZero(std::string_view text);

// The C conversion atoi: an optional sign and decimal digits after leading
// white space; 0 when there are none. Saturates at the 32-bit limits.
int32_t ReadInteger(std::string_view text);

// A real cut towards zero to 32 bits, saturating; 0 for not-a-number.
int32_t TruncateToInt32(double value);
// Rounds to the nearest integer, ties downward (2.5 to 2, -2.5 to -3);
// saturates at the int32 range, and gives 0 for not-a-number.
int32_t RoundHalfDown(double value);

// Whether a number read from a text of `text_length` characters is kept as an
// integer: integral, within +-2,000,000,000, and written in at most 10 characters.
bool KeepsAsInteger(double value, size_t text_length);

// "%ld" and "%.15g" in the C locale.
std::string FormatInteger(int64_t value);
std::string FormatReal(double value);
// The shortest text that reads back as exactly the same value.
std::string FormatRealExactly(double value);

}  // namespace script_numbers
