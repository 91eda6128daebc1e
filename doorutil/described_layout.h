// A layout the sysop describes in a text file: each line of the file is a line of output, its
// `{key}` replaced by a value of the input. Parsing and writing are pure functions of the text
// and the values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doorutil/layouts.h"
#include "doorutil/values.h"

namespace doorutil {

// The most a described layout may be: bytes and lines of its file.
inline constexpr std::size_t kMaxLayoutBytes = 64 * 1024;
inline constexpr std::size_t kMaxLayoutLines = 200;

// One `{key}` of a line: the key, an optional cut in bytes, and for a true/false value the two
// texts it is written as.
struct LayoutField {
  const ValueRow* row = nullptr;  // the value, by its key
  std::size_t cut = 0;            // 0: not cut
  bool choice = false;
  std::string yes = "1";
  std::string no = "0";
};

// A line of the output: literal texts and fields in turn.
using LayoutPart = std::variant<std::string, LayoutField>;
struct LayoutLine {
  std::string text;  // the line as the file gives it
  std::vector<LayoutPart> parts;
};

struct DescribedLayout {
  std::string file_name;  // as written where names are case-sensitive: lower case
  std::vector<LayoutLine> lines;
  bool dated = false;         // a key needs the run's date (birth_date)
  bool clocked = false;       // or its clock (logoff_time)
  std::vector<Value> values;  // the values its keys write, for the settings that fill them
};

// Why a file is not a layout: its line (1-based) and what is wrong there.
struct LayoutError {
  int line = 0;
  std::string what;
};

// Parses the text of a layout file: LF or CR LF line ends; line 1 may be "#name NAME.EXT", other
// lines starting with "#" are comments.
std::variant<DescribedLayout, LayoutError> parse_layout(std::string_view text);

// The output: every line with its fields replaced, control characters as "?", each ending CR LF.
std::string render_layout(const DescribedLayout& layout, const DropValues& v);
// One line of it, without its line end.
std::string render_layout_line(const LayoutLine& line, const DropValues& v);

// --explain with --layout: each line of the file beside what it writes from the input, the
// password as stars unless `show_password`; each line ending in `line_end`.
std::string explain_layout(const DescribedLayout& layout, const DropValues& v,
                           std::string_view path, bool show_password, std::string_view line_end);

}  // namespace doorutil
