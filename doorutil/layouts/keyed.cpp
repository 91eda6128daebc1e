// The layouts of named values: KEY=value lines in [sections], read by key and written in the
// order of their table.
#include "doorutil/layouts/keyed.h"

#include <algorithm>
#include <string>
#include <utility>

namespace doorutil::layouts {
namespace {

std::string_view without_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A line of KEY=value: its key and value, white space around each aside; nothing for a comment
// (";" or "#"), a section or a line without "=".
std::optional<std::pair<std::string_view, std::string_view>> key_and_value(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos || line.starts_with(';') || line.starts_with('#')) return {};
  return std::pair{without_blanks(line.substr(0, eq)), without_blanks(line.substr(eq + 1))};
}

// A value's text as a file of KEY=value lines holds it: no control character, no NBSP, no white
// space around it, and within a line of 255 bytes with its key.
std::string keyed_text(std::string text, const Line& line, bool utf8) {
  // Most texts are ASCII: no encoding to choose, no NBSP.
  if (!ascii(text)) {
    if (utf8) {
      if (!valid_utf8(text)) text = cp437_to_utf8(text);
      for (std::size_t at = text.find("\xC2\xA0"); at != std::string::npos;
           at = text.find("\xC2\xA0", at)) {
        text.replace(at, 2, " ");
      }
    } else {
      // Code page 437's NBSP first: a text that is UTF-8 without it is taken as UTF-8, as it is
      // when the file is read back.
      std::replace(text.begin(), text.end(), '\xFF', ' ');
      if (!ascii(text) && valid_utf8(text)) {
        text = utf8_to_cp437(text);
        std::replace(text.begin(), text.end(), '\xFF', ' ');  // U+00A0
      }
    }
  }
  // White space around it dropped, then a control character written as "?".
  const auto trim = [](std::string& t) {
    std::size_t end = t.size();
    while (end > 0 && (t[end - 1] == ' ' || t[end - 1] == '\t')) --end;
    std::size_t start = 0;
    while (start < end && (t[start] == ' ' || t[start] == '\t')) ++start;
    if (end < t.size()) t.resize(end);
    if (start > 0) t.erase(0, start);
  };
  trim(text);
  if (utf8 && !ascii(text)) mask_control_code_points(text);
  mask_controls(text);
  const std::size_t room = 255 - line.key.size() - 1;
  if (text.size() > room) {
    text.resize(whole_character_cut(text, room));
    trim(text);
  }
  return text;
}

}  // namespace

// The value of each key of a layout of named values, in the order of its table: the first line
// that sets it, or nothing.
std::vector<std::optional<std::string_view>> key_values(const Lines& lines,
                                                        std::span<const Line> table) {
  std::vector<std::optional<std::string_view>> values(table.size());
  // Looked for from the key after the last one found: a file in the table's order takes one
  // comparison a line.
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto kv = key_and_value(lines[i]);
    if (!kv) continue;
    for (std::size_t n = 0; n < table.size(); ++n) {
      const std::size_t k = (next + n) % table.size();
      if (table[k].key == kv->first) {
        if (!values[k]) values[k] = kv->second;
        next = k + 1;
        break;
      }
    }
  }
  return values;
}

std::optional<std::string_view> key_value(const Lines& lines, std::string_view key) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto kv = key_and_value(lines[i]);
    if (kv && kv->first == key) return kv->second;
  }
  return std::nullopt;
}

std::string_view key_of(std::span<const Line> table, std::string_view line) {
  const auto kv = key_and_value(line);
  if (!kv) return {};
  for (const Line& l : table) {
    if (!l.key.empty() && l.key == kv->first) return l.key;
  }
  return {};
}

// A layout of KEY=value lines: its sections in the table's order, a blank line between them, each
// key whose value is known; a required one without a value as "?".
std::string render_keyed(std::span<const Line> lines, const DropValues& v) {
  const bool utf8 = utf8_charset(v.record->charset);
  std::string out;
  out.reserve(1024);
  std::string_view section;
  for (const Line& line : lines) {
    std::string text = keyed_text(line.make(v), line, utf8);
    if (text.empty() && !line.required) continue;
    if (text.empty()) text = "?";
    if (line.section != section) {
      if (!out.empty()) out += "\r\n";
      out += '[';
      out += line.section;
      out += "]\r\n";
      section = line.section;
    }
    out += line.key;
    out += '=';
    out += text;
    out += "\r\n";
  }
  return out;
}

}  // namespace doorutil::layouts
