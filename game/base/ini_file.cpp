/*
 * Holds an INI text as a list of lines, each with its own line end, so that Text() can join them
 * back unchanged. Get and Set both locate their line through FindKey, which also reports where a
 * new key belongs. Nothing is parsed in advance: headers, comments and keys are recognised anew at
 * each search.
 */
#include "game/base/ini_file.h"

namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded; bytes above ASCII must match exactly.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The name of a "[name]" line; nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the bracket is ignored, so "[ Main ] x" names "Main". An empty "[]" is still a
  // header and ends the section before it.
  return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return !line.empty() && (line.front() == ';' || line.front() == '#');
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t newline = text.find('\n', at);
    Line line;
    if (newline == std::string_view::npos) {
      line.content = std::string(text.substr(at));
      at = text.size();
    } else {
      line.content = std::string(text.substr(at, newline - at));
      line.end = "\n";
      at = newline + 1;
    }
    if (!line.content.empty() && line.content.back() == '\r') {
      // The carriage return moves from the content to the line end, so values never carry it and
      // mixed line ends survive. "a\r\nb" gives "a" with "\r\n" and "b" with no end.
      line.content.pop_back();
      line.end = "\r" + line.end;
    }
    lines_.push_back(std::move(line));
  }
}

int IniFile::FindKey(std::string_view section, std::string_view key, int& section_end) const {
  section_end = -1;
  bool inside = false;
  int found = -1;
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    const std::string& content = lines_[i].content;
    if (std::optional<std::string_view> name = SectionName(content)) {
      // The search stops at the next header, so a second section of the same name further down is
      // not looked at.
      if (inside) break;
      inside = SameIgnoringCase(*name, section);
      if (inside) section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    // Blank lines do not move the end, so a new key goes before the gap that precedes the next
    // header. With "[A]", "x=1", "" and "[B]", the end for A is 2.
    if (!Trim(content).empty()) section_end = i + 1;
    const size_t equals = content.find('=');
    // The first match wins when a key is repeated, but the loop goes on because `section_end` is
    // still needed.
    if (found < 0 && !IsComment(content) && equals != std::string::npos &&
        SameIgnoringCase(Trim(std::string_view(content).substr(0, equals)), key)) {
      found = i;
    }
  }
  return found;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  int section_end = 0;
  const int line = FindKey(section, key, section_end);
  if (line < 0) return std::nullopt;
  const std::string_view content = lines_[line].content;
  // FindKey returns only lines that hold a "=", and the first one splits: "a=b=c" gives "b=c".
  std::string_view value = Trim(content.substr(content.find('=') + 1));
  // One pair of quotes around the whole value is not part of it.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::string IniFile::NewLineEnd() const {
  return lines_.empty() || lines_.front().end.empty() ? "\r\n" : lines_.front().end;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  int section_end = 0;
  const int line = FindKey(section, key, section_end);
  if (line >= 0) {
    std::string& content = lines_[line].content;
    // The key's spelling and the blanks before "=" stay; everything after it goes, quotes and
    // blanks included. Setting "Key = 'a'" to b leaves "Key =b".
    content = content.substr(0, content.find('=') + 1) + std::string(value);
    return;
  }
  const std::string end = NewLineEnd();
  // Only a line added after the last one needs that line ended first.
  const bool after_last = section_end < 0 || section_end == static_cast<int>(lines_.size());
  // Otherwise the new entry would run on: "[A]\nx=1" plus y would become "x=1y=2".
  if (after_last && !lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
  Line entry{std::string(key) + "=" + std::string(value), end};
  if (section_end >= 0) {
    lines_.insert(lines_.begin() + section_end, std::move(entry));
    return;
  }
  // No such section exists, so its header and the entry go at the end of the text.
  lines_.push_back(Line{"[" + std::string(section) + "]", end});
  lines_.push_back(std::move(entry));
}

std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.content + line.end;
  return text;
}
