// A layout described in a text file: its keys, the parser of its lines and its writer.
#include "doorutil/described_layout.h"

#include <algorithm>
#include <array>
#include <string>

#include "doorutil/explain.h"
#include "doorutil/values.h"

namespace doorutil {
namespace {

// ASCII ranges only, whatever the locale: a dot, a slash, a space or any byte of an accented
// letter fails, so a name cannot carry a path.
bool name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// NAME of 1-8 name characters, optionally "." and 1-3 more.
bool valid_file_name(std::string_view name) {
  // The split is at the first dot, so in "A.B.C" the extension is "B.C", whose own dot is no name
  // character, and the name is refused. "DOOR" passes without an extension, but "DOOR." fails on
  // its empty one.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  const auto all = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), name_character);
  };
  return !base.empty() && base.size() <= 8 && all(base) &&
         (dot == std::string_view::npos || (!ext.empty() && ext.size() <= 3 && all(ext)));
}

// A name chainconv reads or writes for a layout of its own.
bool own_layout_name(std::string_view name) {
  const std::string upper = allcaps(name);
  for (Layout l : kLayouts) {
    if (upper == layout_name(l, 1)) return true;
  }
  // Seven characters, one of any kind, then four make 12, so DORINFO1.DEF and DORINFOX.DEF both
  // count as taken. The comparison is on upper case, so the case typed does not matter.
  return upper.size() == 12 && upper.starts_with("DORINFO") && upper.ends_with(".DEF");
}

// Parses one `{...}` of a line, without its braces.
std::variant<LayoutField, std::string> parse_field(std::string_view inside) {
  if (inside.empty()) return std::string("an empty {}");
  LayoutField f;
  std::vector<std::string_view> texts;
  std::size_t bar = inside.find('|');
  std::string_view head = inside.substr(0, bar);
  // Each pass takes the text between one bar and the next, or up to the end. "key|Y|N" gives "Y",
  // then "N"; "key||N" gives an empty first text, which is allowed.
  while (bar != std::string_view::npos) {
    const std::size_t next = inside.find('|', bar + 1);
    texts.push_back(inside.substr(bar + 1, next == std::string_view::npos ? next : next - bar - 1));
    bar = next;
  }
  const std::size_t colon = head.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view n = head.substr(colon + 1);
    // At most four digits are converted, so the number cannot overflow. Anything else leaves cut
    // at 0 and shares the error for a length of zero: both "0" and "12345" are refused.
    const bool digits = all_digits(n) && n.size() <= 4;
    const std::int64_t cut = digits ? integer_value(n) : 0;
    if (cut < 1 || cut > 9999) return "a bad length '" + std::string(n) + "'";
    f.cut = static_cast<std::size_t>(cut);
    head = head.substr(0, colon);
  }
  const ValueRow* key = find_value(head);
  if (key == nullptr) return "unknown key '" + std::string(head) + "'";
  f.row = key;
  // A true/false key without texts keeps the field's defaults, "1" and "0".
  if (texts.empty()) return f;
  if (texts.size() != 2) return std::string("'|' with one text");
  if (key->truth == nullptr) return "'" + std::string(head) + "' is not true or false";
  f.choice = true;
  f.yes = std::string(texts[0]);
  f.no = std::string(texts[1]);
  return f;
}

// Parses a line into texts and fields, or says what is wrong with it.
std::variant<LayoutLine, std::string> parse_line(std::string_view text) {
  LayoutLine line;
  line.text = std::string(text);
  std::string literal;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Doubled braces are tested before single ones, so they become one literal brace. "{{{key}}}"
    // reads as a literal "{", the field, then a literal "}", because the field ends at the first
    // closing brace.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal += c;
      i += 2;
      continue;
    }
    if (c == '}') return std::string("a lone }");
    if (c != '{') {
      literal += c;
      ++i;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    const std::size_t open = text.find('{', i + 1);
    // A second opening brace before the closing one means the first was never closed, as in
    // "{a{b}". Fields therefore never nest.
    if (close == std::string_view::npos || (open != std::string_view::npos && open < close)) {
      return std::string("an unclosed {");
    }
    auto field = parse_field(text.substr(i + 1, close - i - 1));
    if (auto* what = std::get_if<std::string>(&field)) return std::move(*what);
    // The pending literal goes in before the field to keep the parts in line order. It is cleared
    // afterwards because a moved-from string has no guaranteed content.
    if (!literal.empty()) line.parts.emplace_back(std::move(literal));
    literal.clear();
    line.parts.emplace_back(std::move(std::get<LayoutField>(field)));
    i = close + 1;
  }
  if (!literal.empty()) line.parts.emplace_back(std::move(literal));
  return line;
}

}  // namespace

std::variant<DescribedLayout, LayoutError> parse_layout(std::string_view text) {
  DescribedLayout layout;
  layout.file_name = "door.txt";
  // Room for the lines at once, as many as a layout of some size has.
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  // The 256 bounds only the memory reserved up front, so a text full of line feeds cannot claim
  // much; the vector still grows past it.
  layout.lines.reserve(std::min<std::size_t>(lines, 256));
  int number = 0;
  // A final line end adds no line: "a\n" is one line, while "a\n\n" is two, the second empty.
  // Empty text gives a layout with no lines.
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    // Elsewhere, or without the space after it, "#name" falls through to the comment test below
    // and is ignored. Comment lines still advance the number, so errors point at the line of the
    // file.
    if (number == 1 && line.starts_with("#name ")) {
      const std::string_view name = line.substr(6);
      if (!valid_file_name(name))
        return LayoutError{number, "a bad name '" + std::string(name) + "'"};
      if (own_layout_name(name)) {
        return LayoutError{number, "'" + allcaps(name) + "' is a layout of chainconv's own"};
      }
      std::string lower(name);
      for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      layout.file_name = std::move(lower);
      continue;
    }
    if (line.starts_with('#')) continue;  // a comment
    auto parsed = parse_line(line);
    if (auto* what = std::get_if<std::string>(&parsed))
      return LayoutError{number, std::move(*what)};
    LayoutLine& l = layout.lines.emplace_back(std::move(std::get<LayoutLine>(parsed)));
    for (const LayoutPart& part : l.parts) {
      if (const auto* f = std::get_if<LayoutField>(&part)) {
        // One entry is added per field, so a key used twice is listed twice.
        layout.values.push_back(f->row->value);
        layout.dated = layout.dated || f->row->key == "birth_date";
        layout.clocked = layout.clocked || f->row->key == "logoff_time";
      }
    }
  }
  return layout;
}

std::string render_layout_line(const LayoutLine& line, const DropValues& v) {
  std::string out;
  for (const LayoutPart& part : line.parts) {
    if (const auto* literal = std::get_if<std::string>(&part)) {
      out += *literal;
      continue;
    }
    const LayoutField& f = std::get<LayoutField>(part);
    const ValueRow& key = *f.row;
    // The test is on the key's truth function, not on the field's choice flag, so a true/false key
    // written without texts is covered too.
    std::string text = key.truth != nullptr ? (key.truth(v) ? f.yes : f.no) : key.text(v);
    mask_control_code_points(text);
    to_drop_text(text, key.value, v.options.cp437, v.options);
    // A value without a cut of its own is still cut short of a 255-byte buffer's end.
    const std::size_t cut = f.cut > 0 ? f.cut : kMaxLineBytes;
    // Cutting comes after the conversion, so the limit counts bytes as they will be written.
    if (text.size() > cut) text.resize(whole_character_cut(text, cut));
    out += text;
  }
  // Values side by side are cut as a whole too, so no line they make reaches a buffer's end; a
  // line of the sysop's own text alone is written as the sysop wrote it.
  const bool values = std::any_of(line.parts.begin(), line.parts.end(), [](const LayoutPart& p) {
    return std::holds_alternative<LayoutField>(p);
  });
  // Each value may be within the limit while two together exceed it. Literal text on such a line
  // counts towards the length as well.
  if (values && out.size() > kMaxLineBytes) out.resize(whole_character_cut(out, kMaxLineBytes));
  mask_controls(out);
  return out;
}

std::string explain_layout(const DescribedLayout& layout, const DropValues& v,
                           std::string_view path, bool show_password, std::string_view line_end) {
  DropValues shown = v;
  // The stars go into a copy, so the caller's record keeps its password. The copy must outlive
  // every use of shown, which only points to it.
  Record masked = *v.record;
  if (!show_password) masked.password = "********";
  shown.record = &masked;
  const std::size_t count = layout.lines.size();
  std::string out = "Layout '" + shown_text(path) + "' writes " + layout.file_name + ": " +
                    std::to_string(count) + (count == 1 ? " line" : " lines");
  out += line_end;
  std::size_t width = 0;
  // The column is as wide as the longest line in its shown form, the same form padded below, so
  // the subtraction there cannot go below zero.
  for (const LayoutLine& line : layout.lines) width = std::max(width, shown_text(line.text).size());
  int number = 0;
  for (const LayoutLine& line : layout.lines) {
    std::string n = std::to_string(++number);
    // Numbers are right-aligned to three places: 7 gets two spaces, 42 one. The size test keeps
    // the unsigned subtraction from wrapping for longer numbers.
    std::string row(n.size() < 3 ? 3 - n.size() : 0, ' ');
    const std::string text = shown_text(line.text);
    row += n + "  " + text + std::string(width - text.size() + 1, ' ') +
           shown_text(render_layout_line(line, shown));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row;
    out += line_end;
  }
  return out;
}

// The last line gets its CR LF too, and a layout without lines gives an empty string.
std::string render_layout(const DescribedLayout& layout, const DropValues& v) {
  std::string out;
  for (const LayoutLine& line : layout.lines) {
    out += render_layout_line(line, v);
    out += "\r\n";
  }
  return out;
}

}  // namespace doorutil
