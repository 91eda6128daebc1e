// Explaining a drop file: what each line says, the values a conversion takes from it, and what
// door kits are known to misread, as plain text or as one JSON object. Pure functions of what
// was read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/date.h"
#include "doorutil/dos_text.h"
#include "doorutil/layouts.h"
#include "doorutil/text.h"
#include "doorutil/values.h"

namespace doorutil {

// A drop file as read for explaining: every line up to the byte bound, and its line ends.
struct ExplainInput {
  std::string path;    // the file tried, as messages name it
  Lines lines;         // of a binary layout, a line for each field
  std::string record;  // a binary layout's bytes
  int crlf_lines = 0;
  int lf_only_lines = 0;
  int first_lf_only_line = -1;  // 0-based
  RunConfig run;                // the switches and long options, as given: /F the layout
  int node = 1;                 // /N, else 1; without /N the node the file names counts
  bool show_password = false;   // else the password is stars in the text and null in JSON
  Date today{1970, 1, 1};
  std::int64_t clock = 0;
};

// What explaining found, with the input it was made from: the rows show its lines as they are
// printed, so a file of a million lines is not held twice.
struct Explanation {
  ExplainInput input;
  std::string head;                   // the kind, the path, the lines and their ends
  std::vector<ExplainValue> values;   // kind, path and lines first, in the order of --json
  std::vector<std::string> warnings;  // "line 10: ..." or "file: ..."
  std::size_t names = 0;              // the width of the rows' name column
  int layout_lines = 0;               // the lines of the input's layout (0: named values)
  bool keyed = false;                 // KEY=value lines, each row named by its key
  bool binary = false;                // a record of fields, each row a field at its offset
};

Explanation explain(ExplainInput input);

// The rows: one per line of the file or of the layout, whichever has more; row `n` is 1-based.
int row_count(const Explanation& e);
std::string row_text(const Explanation& e, int n);

// The text of --explain, each line ending in `line_end`, given to `out` in pieces as the rows are
// made, so that the text of a long file is never held whole; and the same as one text.
void write_explain_text(const Explanation& e, std::string_view line_end,
                        const std::function<void(std::string_view)>& out);
std::string explain_text(const Explanation& e, std::string_view line_end);
// The one line of --json, ending in LF.
std::string explain_json(const Explanation& e);

// A line's text as explaining shows it: control characters as ^X (^? for DEL), bytes above 127
// as \xNN.
std::string shown_text(std::string_view text);
// A text as JSON holds it: UTF-8 as it is when the whole text is UTF-8, else read as code page
// 437; quotes, backslashes and control characters escaped.
std::string json_string(std::string_view text);

}  // namespace doorutil
