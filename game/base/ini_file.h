#pragma once
// The text of an INI settings file: "[section]" headers and "key=value"
// lines. Sections and keys are found without regard to ASCII case, with
// blanks around the "=" and at the ends ignored, and one pair of quotes
// (single or double) around a whole value dropped, as the profile reader does. Setting one value rewrites
// that one line, or adds one, and keeps every other line, comment and line
// end as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
 public:
  explicit IniFile(std::string_view text = {});

  // The value, or nothing when the section or the key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  std::string Text() const;

 private:
  struct Line {
    std::string content;
    std::string end;  // "\r\n", "\n" or nothing for a last line without one
  };

  // The line of the key within the section's lines, or -1; `section_end` is
  // the index after the section's last line (-1 when there is no section).
  int FindKey(std::string_view section, std::string_view key, int& section_end) const;
  // The line end new lines get: the first line's, else CR LF.
  std::string NewLineEnd() const;

  std::vector<Line> lines_;
};
