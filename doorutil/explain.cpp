// Explaining a drop file: its rows, the values a conversion takes from it and one table of
// checks for what door kits misread.
#include "doorutil/explain.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

namespace doorutil {
namespace {

// The same eight stars whatever the password's length, so the text output does not tell how long
// it is. The JSON output writes null instead.
constexpr std::string_view kMasked = "********";

// A number line: after leading spaces, an optional sign and digits (a fraction where `fraction`),
// then nothing but spaces.
bool is_number(std::string_view s, bool fraction) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // One digit on either side of the point is enough: with `fraction`, "5." and ".5" pass, while
  // "." and a lone "-" fail. Without `fraction` the point itself ends the digits, and the final
  // check refuses it.
  bool any = i > digits;
  if (fraction && i < s.size() && s[i] == '.') {
    const std::size_t after = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    any = any || i > after;
  }
  if (!any) return false;
  while (i < s.size() && s[i] == ' ') ++i;
  // Anything left after the closing spaces refuses the line: "12 a" stops at the "a".
  return i == s.size();
}

// The text between single quotes in Values: as the rows show it, with its quotes and
// backslashes escaped, so that a value ending in a backslash cannot run into the next.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  // Escaping comes before shown_text, so the backslashes that shown_text adds itself are not
  // doubled: byte 0x82 shows as \x82, while a backslash in the value shows as two.
  return shown_text(out) + "'";
}

// ---------------------------------------------------------------------------------------------
// The values

// The file explained, with its input and its layout's facts.
struct Reading {
  // Both references borrow from explain's own variables, so a Reading must not be used once
  // explain has moved its input away.
  const ExplainInput& in;
  const Explained& file;
  LayoutFacts facts;
};

// The values a conversion takes from the file, after its kind, path and lines.
std::vector<ExplainValue> values_of(const Reading& r) {
  const ExplainInput& in = r.in;
  std::vector<ExplainValue> v;
  v.push_back({"kind", ExplainValue::Kind::kText, false, 0,
               layout_name(in.run.from, in.node, in.run.dorinfo_names)});
  v.push_back({"path", ExplainValue::Kind::kText, false, 0, in.path});
  if (r.facts.binary()) {
    // A record of fields: its size and the form it was read in.
    v.push_back(
        {"bytes", ExplainValue::Kind::kNumber, false, static_cast<std::int64_t>(in.record.size())});
    v.push_back({"form", ExplainValue::Kind::kText, false, 0, record_form(in.run.from, in.record)});
  } else {
    v.push_back(
        {"lines", ExplainValue::Kind::kNumber, false, static_cast<std::int64_t>(in.lines.size())});
  }
  for (const ValueRow& row : value_rows()) {
    // A row without a read function has nothing to report here and is skipped, so neither output
    // shows its key.
    if (row.read == nullptr) continue;
    ExplainValue value = row.read(r.file);
    // The key is taken from the table row, replacing whatever key the read function returned.
    value.key = row.key;
    v.push_back(std::move(value));
  }
  return v;
}

// ---------------------------------------------------------------------------------------------
// The checks

using Warning = LineWarning;

using Check = void (*)(const Reading&, std::vector<Warning>&);

void name_lengths(const Reading& r, std::vector<Warning>& w) {
  for (const LineLimit& limit : line_limits(r.in.run.from)) {
    // A limit on a line past the end of the file has no text to measure; missing_lines reports
    // that gap.
    if (limit.line > r.file.count()) continue;
    // A name a reader joins from two lines is measured as joined.
    const std::string_view text = r.file.line(limit.line);
    // Three texts can be measured: the joined name as the record holds it, the line with its
    // trailing spaces where the limit `shifts`, or else the line without them. With a limit of 25,
    // a 20-byte name padded to 30 warns only in the `shifts` case.
    const std::string_view name = limit.line == r.file.rules.joined_name_line
                                      ? std::string_view(r.file.read.record.alias)
                                  : limit.shifts ? text
                                                 : without_trailing_spaces(text);
    if (name.size() > limit.keeps) {
      w.push_back(
          {limit.line, std::to_string(name.size()) + " bytes; " + std::string(limit.reader)});
    }
  }
}

void trailing_spaces(const Reading& r, std::vector<Warning>& w) {
  // Lines beyond the layout have no value assigned to them, and lines beyond the file do not
  // exist, so the loop stops at the smaller count.
  const int lines = std::min(r.file.count(), r.facts.lines);
  for (int n = 1; n <= lines; ++n) {
    if (!is_name(line_value(r.in.run.from, n))) continue;
    const std::string_view text = r.file.line(n);
    // A single space may be the layout's empty name.
    if (n == r.file.rules.blank_name_line && text == " ") continue;
    if (!text.empty() && text.back() == ' ') {
      const bool padded = r.file.rules.pads_names;
      w.push_back({n, std::string("trailing spaces on the name; door kits that compare names will "
                                  "not match") +
                          (padded ? "; /K writes it without" : "")});
    }
  }
}

// Checks the form of the numeric lines first, then the range of the time left. The two parts are
// independent, so a time line that is no number can get a warning from each.
void numbers(const Reading& r, std::vector<Warning>& w) {
  const int lines = std::min(r.file.count(), r.facts.lines);
  for (int n = 1; n <= lines; ++n) {
    if (!line_numeric(r.in.run.from, n)) continue;
    // An age line may hold a birth date instead.
    if (line_value(r.in.run.from, n) == Value::kAge && looks_like_date(r.file.line(n))) continue;
    // A fraction is accepted on the time line alone, and there only in a layout that counts in
    // seconds.
    const bool fraction =
        r.file.rules.time_in_seconds && line_value(r.in.run.from, n) == Value::kTimeLeft;
    if (!is_number(r.file.line(n), fraction)) w.push_back({n, "not a number"});
  }
  const std::optional<int> time = r.facts.line_of(Value::kTimeLeft);
  // The range part needs a time line that the file reaches, and leaves layouts with time checks of
  // their own to those.
  if (!time || *time > r.file.count() || r.file.rules.own_time_checks) return;
  // Seconds are checked with their fraction, as the line holds them.
  const bool in_seconds = r.file.rules.time_in_seconds;
  // In a layout that counts in minutes the record's seconds are used, and a time the record lacks
  // counts as 0, which gives the "no time left" warning.
  const double left = in_seconds ? seconds_value(r.file.line(*time))
                                 : static_cast<double>(r.file.read.record.seconds_left.value_or(0));
  if (left < 0) w.push_back({*time, "a negative time left; the door ends at once"});
  if (left == 0) w.push_back({*time, "no time left; the door ends at once"});
  // OpenDoors keeps CHAIN.TXT's seconds, and every layout's minutes, in 16 signed bits.
  const double most = in_seconds ? 32767.0 : 32767.0 * 60 + 59;
  if (left > most) {
    w.push_back({*time, std::string(in_seconds ? "over 32767 seconds" : "over 32767 minutes") +
                            "; OpenDoors keeps 16 bits and reads it negative"});
  }
}

// Gives layout_warnings the signature of a Check, so that it can stand in the tables below;
// explain also calls it directly for binary layouts.
void own_rules(const Reading& r, std::vector<Warning>& w) {
  layout_warnings(r.file, w);
}

// A DOS path that a DOS program cannot open: a component longer than 8.3.
bool beyond_8_3(std::string_view path) {
  // The drive is cut off first, or "C:" would count towards the first component's length.
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  while (!path.empty()) {
    // Takes one component per turn. For "C:\BBS\LONGDIRNAME\X.TXT" the text before the first
    // backslash is empty and passes, "BBS" passes, and "LONGDIRNAME" has a base of 11, so the
    // result is true.
    const std::size_t slash = path.find('\\');
    const std::string_view part = path.substr(0, slash);
    const std::size_t dot = part.find('.');
    // Without a dot the whole component is the base. With one, everything after the first dot is
    // the extension: "A.TAR.GZ" has one of 6 characters and is too long. "." and ".." pass.
    const std::size_t base = part.substr(0, dot).size();
    const std::size_t ext = dot == std::string_view::npos ? 0 : part.size() - dot - 1;
    if (base > 8 || ext > 3) return true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return false;
}

void dos_paths(const Reading& r, std::vector<Warning>& w) {
  if (r.in.run.dos_paths.empty()) return;
  for (Value value : {Value::kDataDir, Value::kGfilesDir}) {
    const std::optional<int> line = r.facts.line_of(value);
    if (!line || *line > r.file.count()) continue;
    // Padding is cut before the conversion, and the converted path is what gets measured and
    // quoted, not the text as it stands in the file.
    const std::string path =
        dos_path(without_trailing_spaces(r.file.line(*line)), r.in.run.dos_paths);
    if (beyond_8_3(path)) {
      w.push_back({*line, "DOS path '" + path + "' has a component longer than 8.3"});
    }
  }
}

void line_ends(const Reading& r, std::vector<Warning>& w) {
  if (r.in.lf_only_lines == 0 || r.file.rules.takes_lf) return;
  // One warning stands for all such lines and names the first of them. The stored index is
  // 0-based, hence the 1 added.
  w.push_back({r.in.first_lf_only_line + 1, "ends in LF alone; DOS doors need CR LF"});
}

void missing_lines(const Reading& r, std::vector<Warning>& w) {
  const int layout = r.facts.lines;
  if (r.file.count() >= layout) return;
  w.push_back({r.file.count() + 1,
               "missing, with the lines after it (the file has " + std::to_string(r.file.count()) +
                   " of " + std::to_string(layout) + "); the missing lines read as empty"});
}

// The order here shows in the output: explain sorts by line with a stable sort, so warnings on the
// same line keep the order of this table.
constexpr std::array<Check, 7> kChecks = {name_lengths, trailing_spaces, numbers,      own_rules,
                                          dos_paths,    line_ends,       missing_lines};
// A layout of named values has no line of its own place: its own checks, and the line ends.
constexpr std::array<Check, 2> kKeyedChecks = {own_rules, line_ends};

constexpr std::string_view kBeyond = "(not in the layout)";

std::string row(int n, int width, std::string_view name, std::size_t names, std::string text) {
  std::string number = std::to_string(n);
  // A number wider than the column gets no padding; without the lower bound of 0 the negative
  // difference would turn into a huge size.
  std::string out(static_cast<std::size_t>(std::max(0, width - static_cast<int>(number.size()))),
                  ' ');
  out += number + "  " + std::string(name);
  // The padding is computed unsigned, so `name` must not be longer than `names` + 1 or the count
  // wraps around.
  out += std::string(names + 1 - name.size(), ' ');
  out += text;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, a byte above 127 would compare as negative and be taken for a control
    // character without this cast.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20) {
      out += '^';
      // Adding 0x40 gives the letter of the usual caret form: 0x01 becomes ^A and 0x1B becomes ^[.
      // A caret or backslash already in the text passes unchanged, so the result cannot always be
      // turned back.
      out += static_cast<char>(c + 0x40);
    } else if (c == 0x7F) {
      out += "^?";
    } else if (c > 0x7F) {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string json_string(std::string_view text) {
  // Decided once for the whole text: a single invalid byte makes all bytes above 127 read as code
  // page 437, including those that would form valid UTF-8.
  const bool utf8 = valid_utf8(text);
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    } else if (c > 0x7F && !utf8) {
      out += cp437_character(c);
    } else if (c > 0x7F) {
      // UTF-8's own controls and line breaks as escapes, the rest as it is.
      unsigned code = 0;
      const std::size_t n = utf8_character(text, i, code);
      if (is_control_code_point(code)) {
        out += "\\u";
        // Writes four hex digits from the highest down, so U+2028 gives the digits 2, 0, 2, 8.
        // Four digits hold code points up to U+FFFF.
        for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(code >> shift) & 0x0F];
      } else {
        out.append(text, i, n);
      }
      // The loop adds the last step itself, so a character of three bytes moves `i` by 2 here and
      // by 1 there.
      i += n - 1;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Takes the input by value, because the result keeps it for the rows. The node is settled before
// the head and the values, which both use it.
Explanation explain(ExplainInput in) {
  const LayoutFacts facts = layout_facts(in.run.from);
  const int layout = facts.lines;
  const int count = static_cast<int>(in.lines.size());
  const LayoutRead read = read_layout(in.run.from, in.lines, in.today, in.clock);
  // The node the run uses: /N, else the one the file names, else 1.
  if (!in.run.node_given && read.node != 0) in.node = read.node;
  const ExplainRules rules = explain_rules(in.run.from);
  const Explained file{in.run.from, in.lines, read,     read.record.local,
                       in.node,     in.run,   in.clock, rules};
  const Reading r{in, file, facts};
  Explanation e;
  e.head =
      layout_name(in.run.from, in.node, in.run.dorinfo_names) + " '" + shown_text(in.path) + "': ";
  if (facts.binary()) {
    const std::size_t size = in.record.size();
    e.head += std::to_string(size) + (size == 1 ? " byte, " : " bytes, ") +
              record_form(in.run.from, in.record);
  } else {
    e.head += std::to_string(count) + (count == 1 ? " line" : " lines");
    if (count > layout && !facts.keyed) {
      e.head += " (" + std::to_string(layout) + " in the layout)";
    }
    // No line ending in LF alone gives "CR LF", which also covers a file without any line end.
    const char* ends = in.lf_only_lines == 0 ? "CR LF" : in.crlf_lines == 0 ? "LF" : "mixed";
    e.head += std::string(", ") + ends + " line ends";
  }

  e.values = values_of(r);
  std::vector<Warning> found;
  if (facts.binary()) {
    own_rules(r, found);  // no line ends, no lines of their own place
  } else if (facts.keyed) {
    for (Check check : kKeyedChecks) check(r, found);
  } else {
    for (Check check : kChecks) check(r, found);
  }
  std::stable_sort(found.begin(), found.end(), [](const Warning& a, const Warning& b) {
    return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
  });
  for (Warning& w : found) {
    e.warnings.push_back((w.line == 0 ? "file: " : "line " + std::to_string(w.line) + ": ") +
                         w.text);
  }
  // With 0 here, row_count for named values follows the file's lines alone and no row is marked
  // missing.
  e.layout_lines = facts.keyed ? 0 : layout;
  e.keyed = facts.keyed;
  e.binary = facts.binary();
  // The name column: the longest name of the rows shown, and one space.
  e.names = count > layout && !facts.keyed ? kBeyond.size() : 0;
  // Lines the file lacks are measured too, since they still get a row with their name.
  for (int line = 1; line <= layout; ++line)
    e.names = std::max(e.names, line_name(in.run.from, line).size());
  // Must stay after the last use of `r`, `file` and `in`, which the checks and values above read
  // through references.
  e.input = std::move(in);
  return e;
}

int row_count(const Explanation& e) {
  return std::max(static_cast<int>(e.input.lines.size()), e.layout_lines);
}

namespace {

// A row of a binary record: the field's offset (blank for a line of no bytes), its name, and its
// value, with an integer's bytes as they stand.
std::string field_row(const Explanation& e, int n) {
  const ExplainInput& in = e.input;
  const std::optional<FieldPlace> place = field_place(in.run.from, in.record, n);
  std::string out = place ? std::to_string(place->offset) : std::string();
  // Right-aligns the offset in 5 columns. A field without a place leaves five blanks, so the names
  // still line up.
  out.insert(0, out.size() < 5 ? 5 - out.size() : 0, ' ');
  const std::string_view name = line_name(in.run.from, n);
  out += "  " + std::string(name) + std::string(e.names + 1 - name.size(), ' ');
  const bool secret = line_value(in.run.from, n) == Value::kPassword && !in.show_password;
  // The whole field must lie inside the record: one at offset 126 with 4 bytes needs 130, so in a
  // record of 128 bytes it shows as missing.
  const bool reached = place && place->offset + place->size <= in.record.size();
  if (place && !reached) {
    out += "(missing)";
  } else if (secret) {
    out += kMasked;
  } else {
    out += shown_text(in.lines[static_cast<std::size_t>(n - 1)]);
  }
  if (reached && place->integer) {
    out += "  (";
    // The bytes print in the order the record stores them, not rearranged to match the value shown
    // before them.
    for (std::size_t i = 0; i < place->size; ++i) {
      const auto c = static_cast<unsigned char>(in.record[place->offset + i]);
      if (i > 0) out += ' ';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    }
    out += ')';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string row_text(const Explanation& e, int n) {
  if (e.binary) return field_row(e, n);
  const ExplainInput& in = e.input;
  const int layout = e.layout_lines;
  // For named values, row_count equals the number of lines, so a valid `n` can index them here
  // without a check. Other layouts may have rows past the file's end and test `n` below.
  const std::string_view name =
      e.keyed       ? key_name(in.run.from, in.lines[static_cast<std::size_t>(n - 1)])
      : n <= layout ? line_name(in.run.from, n)
                    : kBeyond;
  std::string text = "(missing)";
  if (n <= static_cast<int>(in.lines.size())) {
    const bool secret = n <= layout && line_value(in.run.from, n) == Value::kPassword;
    text = secret && !in.show_password ? std::string(kMasked)
                                       : shown_text(in.lines[static_cast<std::size_t>(n - 1)]);
  }
  // Line numbers in 3 columns; a wider number takes its own width.
  return row(n, 3, name, e.names, std::move(text));
}

void write_explain_text(const Explanation& e, std::string_view line_end,
                        const std::function<void(std::string_view)>& write) {
  // Given out in pieces of about 64 KiB.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::string out = e.head;
  out += line_end;
  const int rows = row_count(e);
  for (int n = 1; n <= rows; ++n) {
    out += row_text(e, n);
    out += line_end;
    // Tested after whole rows, so a piece can exceed the bound by part of a row but does not split
    // one.
    if (out.size() >= kPiece) {
      write(out);
      out.clear();
    }
  }
  out += "Values:";
  const char* separator = " ";
  for (const ExplainValue& v : e.values) {
    // These values are already in the head line, so the Values line leaves them out.
    if (v.key == "kind" || v.key == "path" || v.key == "lines" || v.key == "bytes" ||
        v.key == "form") {
      continue;
    }
    const bool secret = v.key == "password" && !e.input.show_password;
    std::string shown;
    switch (v.kind) {
      case ExplainValue::Kind::kNull:
        // Goes on to the next value, not just out of the switch, so a null value leaves neither
        // its key nor a separator.
        continue;
      case ExplainValue::Kind::kTruth:
        shown = v.truth ? "yes" : "no";
        break;
      case ExplainValue::Kind::kNumber:
        shown = std::to_string(v.number);
        break;
      case ExplainValue::Kind::kText:
        shown = secret ? quoted(kMasked) : quoted(v.text);
        break;
    }
    out += separator;
    out += std::string(v.key) + " " + shown;
    separator = ", ";
  }
  out += line_end;
  if (e.warnings.empty()) {
    out += "Warnings: none";
    out += line_end;
    write(out);
    return;
  }
  out += "Warnings:";
  out += line_end;
  for (const std::string& w : e.warnings) {
    // A warning can quote text from the file, such as a DOS path, so its control characters are
    // made visible too.
    out += " " + shown_text(w);
    out += line_end;
  }
  write(out);
}

std::string explain_text(const Explanation& e, std::string_view line_end) {
  std::string text;
  write_explain_text(e, line_end, [&](std::string_view piece) { text += piece; });
  return text;
}

std::string explain_json(const Explanation& e) {
  std::string out = "{";
  for (const ExplainValue& v : e.values) {
    out += json_string(v.key) + ":";
    if (v.key == "password" && !e.input.show_password) {
      // The key stays with a null value, so a reader of the JSON finds the password's key whether
      // or not it may be shown.
      out += "null,";
      continue;
    }
    switch (v.kind) {
      case ExplainValue::Kind::kNull:
        out += "null";
        break;
      case ExplainValue::Kind::kTruth:
        out += v.truth ? "true" : "false";
        break;
      case ExplainValue::Kind::kNumber:
        out += std::to_string(v.number);
        break;
      case ExplainValue::Kind::kText:
        out += json_string(v.text);
        break;
    }
    // A comma can follow each value without a test for the last one, because the warnings array
    // comes after them even when it is empty.
    out += ",";
  }
  out += "\"warnings\":[";
  for (std::size_t i = 0; i < e.warnings.size(); ++i) {
    if (i > 0) out += ",";
    out += json_string(e.warnings[i]);
  }
  return out + "]}\n";
}

}  // namespace doorutil
