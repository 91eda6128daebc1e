// Feeds arbitrary bytes to the reader of every layout, every drop-file renderer and the switch
// walk, and checks what must hold for any input: exact line counts, CR LF line ends, no NUL
// byte, that a CHAIN.TXT written with the alias kept reads back as the same record, that every
// layout written reads back as itself, and that a value goes through every layout that carries
// it unchanged (the properties of tests/round_trip.h, which the unit tests check too).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "../tests/chain_parse.h"
#include "../tests/round_trip.h"
#include "converter/converter.h"
#include "doorutil/described_layout.h"
#include "doorutil/dos_text.h"
#include "doorutil/drop_file.h"
#include "doorutil/layouts/line.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

bool control(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Exactly `lines` lines, each ending in CR LF, with no other control character (NUL, CR, LF,
// ESC, Ctrl-Z and the rest included).
void check_dos_lines(const std::string& text, int lines, const char* what) {
  int count = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line(text.data() + start, end - start);
    for (char c : line) check(!control(c), "no control character reaches a drop file");
    ++count;
  }
  check(start == text.size(), what);
  // A layout of named values writes the keys it has values for, and a line between sections.
  check(lines < 0 ? count >= 1 : count == lines, what);
}

// The lines a layout's file has: its table's, or any number for a layout of named values.
int lines_of(doorutil::Layout layout) {
  const doorutil::LayoutFacts facts = doorutil::layout_facts(layout);
  return facts.keyed ? -1 : facts.lines;
}

// A layout's file as written: a binary record of exactly its size, else DOS lines.
void check_written(const std::string& text, doorutil::Layout layout, const char* what) {
  const doorutil::LayoutFacts facts = doorutil::layout_facts(layout);
  if (facts.binary()) {
    check(text.size() == facts.record_size, "a binary record is written whole");
    return;
  }
  check_dos_lines(text, lines_of(layout), what);
}

void check_record(const doorutil::Record& r, bool alias, unsigned flags) {
  using namespace doorutil;
  DropOptions options;
  options.run.alias = alias;
  options.ansi = flags & 2;
  options.run.kit = flags & 4;
  options.node = static_cast<int>(flags >> 3) * 37 % 999 + 1;
  options.today = Date{2000 + static_cast<int>(flags % 30), 2, 29};
  const DropValues values = derive_values(r, options);
  for (auto [layout, lines, what] :
       {std::tuple{Layout::kChain, kChainLines, "CHAIN.TXT has 32 DOS lines"},
        {Layout::kCallinfo, 31, "CALLINFO.BBS has 31 DOS lines"},
        {Layout::kDorinfo, 12, "DORINFO has 12 DOS lines"},
        {Layout::kDoorSys, 52, "DOOR.SYS has 52 DOS lines"},
        {Layout::kDoor32, 11, "DOOR32.SYS has 11 DOS lines"},
        {Layout::kBbsdev, 19, "BBSDEV.DRP has 19 lines"},
        {Layout::kTribbs, 20, "TRIBBS.SYS has 20 DOS lines"},
        {Layout::kSfdoors, 32, "SFDOORS.DAT has 32 DOS lines"},
        {Layout::kDoorfile, 8, "DOORFILE.SR has 8 DOS lines"}}) {
    check_dos_lines(render(layout, values), lines, what);
  }
  for (Layout layout : {Layout::kExitinfo, Layout::kPcboard, Layout::kUsers}) {
    check_written(render(layout, values), layout, "a binary record");
  }
}

using doorutil::kLayouts;

// A file the reader takes back as written: a binary record, or text with no line longer than it
// keeps and no byte order mark at the start (a first line that begins with one: the reader skips
// a UTF-8 mark and refuses UTF-16).
bool reads_back_whole(const std::string& text, doorutil::Layout layout) {
  if (doorutil::layout_facts(layout).binary()) return true;
  for (std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    if (text.starts_with(mark)) return false;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    if (end - start > doorutil::kMaxLineLength) return false;
  }
  return true;
}

// Every layout written from the record, read back with /F of that layout and written again with
// the same switches, is the same file; on a record every layout can hold, a value goes through
// every layout that carries it unchanged.
void check_conversions(const doorutil::Record& r, unsigned flags) {
  using doorutil::Layout;
  testing_support::Switches s;
  s.alias = flags & 1;
  s.ansi = flags & 2;
  s.kit = flags & 4;
  s.node = (flags & 8) != 0 ? static_cast<int>(flags >> 4) * 61 % 999 + 1 : 0;
  const doorutil::Date today{2000 + static_cast<int>(flags % 30), 2, 29};
  for (Layout kind : kLayouts) {
    if (kind == Layout::kChain && s.alias == s.kit) continue;
    const doorutil::DropRead original{r, 0, {}};
    const std::string written =
        testing_support::write_as(kind, original, Layout::kChain, r.ansi, s, today);
    if (!reads_back_whole(written, kind)) continue;
    const auto differs = testing_support::rewrite_differs(r, kind, s, today);
    if (differs) std::fprintf(stderr, "%s\n", differs->c_str());
    check(!differs, "a layout written reads back as itself");
  }
  if (s.kit) return;  // CALLINFO.BBS line 23 holds the screen lines under /K
  const doorutil::Record holdable = testing_support::holdable(r);
  for (Layout via : kLayouts) {
    if (via == Layout::kChain && !s.alias) continue;
    for (Layout out : kLayouts) {
      const auto differs = testing_support::route_differs(holdable, via, out, s, today);
      if (differs) std::fprintf(stderr, "%s\n", differs->c_str());
      check(!differs, "a value goes through every layout that carries it");
    }
  }
}

// The same bytes read as every other layout: read or refused, never more than the layout's
// lines, and what was read writes every layout in DOS lines.
// A door's changes written back into this file as the board's: only the time's lines (or
// fields) differ, every other line keeps its text and end, a record its size, and the file is
// read again as its layout.
void check_rewritten(std::string_view bytes, doorutil::Layout kind,
                     const doorutil::DropRead& read) {
  doorutil::Record changed = read.record;
  changed.seconds_left = changed.seconds_left.value_or(0) / 2;
  doorutil::DropOptions o;
  o.run.from = kind;
  o.run.out = kind;
  o.today = doorutil::Date{2026, 12, 22};
  const std::vector<int> lines = doorutil::value_lines(kind, doorutil::Value::kTimeLeft);
  const auto out = doorutil::rewrite_lines(kind, bytes, lines, doorutil::derive_values(changed, o));
  if (!out) return;
  const doorutil::LayoutFacts facts = doorutil::layout_facts(kind);
  check(!facts.keyed, "a layout of named values is never rewritten in place");
  if (facts.binary()) {
    check(out->size() == bytes.size(), "a record rewritten keeps its size");
  } else {
    const auto pieces = [](std::string_view text) {
      std::vector<std::string_view> p;
      for (std::size_t at = 0;;) {
        const std::size_t lf = text.find('\n', at);
        p.push_back(text.substr(at, lf == std::string_view::npos ? lf : lf - at + 1));
        if (lf == std::string_view::npos) return p;
        at = lf + 1;
      }
    };
    const auto before = pieces(bytes);
    const auto after = pieces(*out);
    check(before.size() == after.size(), "a text rewritten keeps its lines");
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
      const bool rewritten =
          std::find(lines.begin(), lines.end(), static_cast<int>(i + 1)) != lines.end();
      check(rewritten || before[i] == after[i], "only the time's lines are rewritten");
      check(before[i].ends_with("\r\n") == after[i].ends_with("\r\n") &&
                before[i].ends_with('\n') == after[i].ends_with('\n'),
            "a line rewritten keeps its end");
    }
  }
  doorutil::ReadRequest request;
  request.run.from = kind;
  check(doorutil::parse_drop(*out, request, "x").read.ok(), "a file rewritten reads again");
}

void check_readers(std::string_view bytes, unsigned flags) {
  using doorutil::Layout;
  for (Layout kind : kLayouts) {
    doorutil::ReadRequest request;
    request.run.from = kind;
    doorutil::DropParse parse = doorutil::parse_drop(bytes, request, "x");
    if (!parse.read) {
      const doorutil::Failure& f = parse.read.failure();
      // BBSDEV.DRP is refused also as text that is not UTF-8, or of another major version.
      const bool bbsdev = kind == Layout::kBbsdev;
      const doorutil::LayoutFacts facts = doorutil::layout_facts(kind);
      if (facts.binary()) {
        check(f.kind == doorutil::FailureKind::kTooShort && f.count < facts.fewest_bytes &&
                  f.count == std::min(bytes.size(), doorutil::kMaxDropBytes),
              "a binary record is refused only as too short");
        continue;
      }
      const bool utf8 = std::string_view(bytes).starts_with("\xEF\xBB\xBF") ||
                        !doorutil::valid_utf8(bytes.substr(0, doorutil::kMaxDropBytes));
      check(f.kind == doorutil::FailureKind::kUtf16 ||
                (f.kind == doorutil::FailureKind::kTooFewLines &&
                 f.count < static_cast<std::size_t>(doorutil::layout_facts(kind).fewest)) ||
                (bbsdev && f.kind == doorutil::FailureKind::kNotUtf8 && utf8) ||
                (bbsdev && f.kind == doorutil::FailureKind::kBadVersion &&
                 doorutil::bbsdev_major_version(f.detail).value_or(1) != 1),
            "a file is refused only as UTF-16, with too few lines, or as no BBSDEV.DRP");
      continue;
    }
    const doorutil::LayoutFacts facts = doorutil::layout_facts(kind);
    check(facts.keyed || parse.read->lines.size() <= static_cast<std::size_t>(facts.lines),
          "no more lines are kept than the layout has");
    // A binary record's texts are never longer than their fields.
    for (std::size_t i = 0; facts.binary() && i < parse.read->lines.size(); ++i) {
      const auto place = doorutil::field_place(kind, bytes.substr(0, doorutil::kMaxDropBytes),
                                               static_cast<int>(i + 1));
      check(!place || parse.read->lines[i].size() <= place->size || place->integer,
            "a field is read within its bytes");
    }
    check(parse.read->node >= 0 && parse.read->node <= 999, "a node read is 0 or 1 to 999");
    check_rewritten(bytes.substr(0, doorutil::kMaxDropBytes), kind, *parse.read);
    testing_support::Switches s;
    s.ansi = flags & 2;
    s.kit = flags & 4;
    for (Layout out : kLayouts) {
      const std::string text = testing_support::write_as(out, *parse.read, kind, parse.caller_ansi,
                                                         s, doorutil::Date{2026, 12, 22});
      check_written(text, out, "every layout from every layout");
    }
  }
}

// A JSON value, strictly: objects, arrays, strings (with their escapes and no raw control
// character), numbers, true, false and null. Advances `i` past it.
bool json_value(std::string_view s, std::size_t& i);

bool json_string_at(std::string_view s, std::size_t& i) {
  if (i >= s.size() || s[i] != '"') return false;
  for (++i; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"') {
      ++i;
      return true;
    }
    if (c < 0x20) return false;
    if (c == '\\') {
      if (++i >= s.size()) return false;
      if (s[i] == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (++i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(s[i]) == std::string_view::npos) {
        return false;
      }
    }
  }
  return false;
}

bool json_value(std::string_view s, std::size_t& i) {
  if (i >= s.size()) return false;
  const char c = s[i];
  if (c == '"') return json_string_at(s, i);
  if (c == '{' || c == '[') {
    const char close = c == '{' ? '}' : ']';
    ++i;
    if (i < s.size() && s[i] == close) return ++i, true;
    for (;;) {
      if (c == '{') {
        if (!json_string_at(s, i) || i >= s.size() || s[i++] != ':') return false;
      }
      if (!json_value(s, i) || i >= s.size()) return false;
      if (s[i] == close) return ++i, true;
      if (s[i++] != ',') return false;
    }
  }
  for (std::string_view word : {"true", "false", "null"}) {
    if (s.substr(i, word.size()) == word) return i += word.size(), true;
  }
  const std::size_t start = i;
  if (i < s.size() && s[i] == '-') ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > start && s[i - 1] != '-';
}

// --explain and --json of every layout: one JSON line, and rows that name a line of the file
// or of the layout, in plain text.
void check_explaining(std::string_view bytes, unsigned flags) {
  using doorutil::Layout;
  for (Layout kind : kLayouts) {
    doorutil::ReadRequest request;
    request.run.from = kind;
    request.run.node = static_cast<int>(flags % 40) + 1;
    request.today = doorutil::Date{2026, 12, 22};
    auto in = doorutil::parse_for_explaining(bytes, request, "x");
    if (!in) continue;
    in->node = request.run.node;
    in->run.node_given = (flags & 8) != 0;
    in->show_password = (flags & 16) != 0;
    const doorutil::Explanation e = doorutil::explain(*in);
    const std::string json = doorutil::explain_json(e);
    std::size_t at = 0;
    check(json_value(json, at) && at + 1 == json.size() && json.back() == '\n',
          "--json is one JSON value on one line");
    const std::string text = doorutil::explain_text(e, "\n");
    for (char c : text) {
      check(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F),
            "--explain is plain text");
    }
    // A layout of named values has a row for every line of the file alone.
    const doorutil::LayoutFacts kind_facts = doorutil::layout_facts(kind);
    const std::size_t rows =
        kind_facts.keyed ? in->lines.size()
                         : std::max(in->lines.size(), static_cast<std::size_t>(kind_facts.lines));
    check(static_cast<std::size_t>(doorutil::row_count(e)) == rows,
          "a row for every line of the file or the layout");
    for (int n = 0; n < doorutil::row_count(e); ++n) {
      const std::string row = doorutil::row_text(e, n + 1);
      check(!row.empty() && row.back() != ' ', "no row ends in a space");
      // A binary record's row names its field's offset, or none for a line of no bytes.
      if (kind_facts.binary()) {
        const auto place = doorutil::field_place(kind, in->record, n + 1);
        check(place ? doorutil::integer_value(row) == static_cast<std::int64_t>(place->offset) &&
                          row.find_first_not_of(' ') < 5
                    : row.starts_with("     "),
              "every row of a record names its field's offset");
        continue;
      }
      check(doorutil::integer_value(row) == n + 1, "every row names its line");
    }
  }
}

void check_switches(std::string_view bytes) {
  std::vector<std::string> owned;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n') {
      owned.emplace_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<std::string_view> args(owned.begin(), owned.end());
  const converter::CommandLine command_line = converter::parse_command_line(args);
  if (command_line.failure &&
      command_line.failure->kind == doorutil::FailureKind::kSwitchNotFound) {
    // A plain argument, or a long option's spelling that is none: "--x", or "-comm=5".
    const std::string& arg = command_line.failure->subject;
    check(arg.empty() || (arg[0] != '/' && (arg[0] != '-' || arg.size() > 2)),
          "only a plain argument or a long option is reported as not a switch");
  }
  for (const std::string* dir : {&command_line.config.input, &command_line.config.output}) {
    check(dir->size() <= bytes.size(), "a directory comes from one argument");
  }
}

}  // namespace

// The same bytes as a layout file: refused at one of its lines, or written as exactly its lines,
// each a DOS line.
void check_described(std::string_view bytes, unsigned flags) {
  const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
                            (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
  auto parsed = doorutil::parse_layout(bytes);
  if (const auto* error = std::get_if<doorutil::LayoutError>(&parsed)) {
    check(error->line >= 1 && static_cast<std::size_t>(error->line) <= lines,
          "a refused layout names one of its lines");
    check(!error->what.empty(), "a refused layout says why");
    return;
  }
  const doorutil::DescribedLayout& layout = std::get<doorutil::DescribedLayout>(parsed);
  check(layout.lines.size() <= lines, "a layout writes no more lines than its file has");
  doorutil::DropOptions options;
  options.ansi = flags & 2;
  options.cp437 = flags & 4;
  options.today = doorutil::Date{2026, 12, 22};
  // A record made of the same bytes, so values of every kind reach the keys.
  std::vector<std::string> chain;
  for (std::string_view rest = bytes; !rest.empty() && chain.size() < doorutil::kChainLines;) {
    const std::size_t lf = rest.find('\n');
    chain.emplace_back(rest.substr(0, lf));
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  }
  const doorutil::Record record =
      doorutil::read_layout(doorutil::Layout::kChain, chain, options.today).record;
  check_dos_lines(doorutil::render_layout(layout, doorutil::derive_values(record, options)),
                  static_cast<int>(layout.lines.size()), "a layout writes exactly its lines");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_described(bytes, size > 0 ? data[0] : 0);
  // The first byte, where there is one, chooses the name choice, ANSI mode, the door-kit layout
  // and the node.
  const unsigned flags = size > 0 ? data[0] : 0;
  const bool alias = flags & 1;

  testing_support::ChainParse parse =
      testing_support::parse_chain(bytes, "SMALLTOWN, USA", "chain.txt");
  if (parse.record.ok()) {
    const doorutil::Record& record = *parse.record;
    check_record(record, alias, flags);
    // Rewritten with the alias kept, CHAIN.TXT reads back as the very same record, but for its
    // control characters and UTF-8's own, which are written as "?" (as spaces before a number).
    doorutil::DropOptions kept;
    kept.run.alias = true;
    kept.input_lines = &parse.lines;
    testing_support::ChainParse again = testing_support::parse_chain(
        doorutil::render(doorutil::Layout::kChain, doorutil::derive_values(record, kept)),
        record.city, "x");
    check(again.record.ok(), "a written CHAIN.TXT can be read");
    doorutil::Record expected = record;
    for (const doorutil::layouts::Line& line : doorutil::layouts::kChainTxt.lines) {
      if (line.field == nullptr) continue;
      doorutil::mask_control_code_points(expected.*line.field);
      // A number's leading tabs are spaces, so its value stays.
      if (line.numeric || line.number) {
        doorutil::mask_controls_of_number(expected.*line.field);
        continue;
      }
      for (char& c : expected.*line.field) {
        if (control(c)) c = '?';
      }
    }
    doorutil::mask_control_code_points(expected.com_port);
    for (char& c : expected.com_port) {
      if (control(c)) c = '?';
    }
    check(*again.record == expected, "a written CHAIN.TXT reads back as the same record");
    check_conversions(record, flags);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    check(parse.record.failure().kind == doorutil::FailureKind::kUtf16,
          "a UTF-16 byte order mark is refused as UTF-16");
  } else if (parse.record.failure().kind == doorutil::FailureKind::kUtf16) {
    // Without a mark: two ASCII characters as UTF-16 at the start, after a UTF-8 mark if any.
    std::string_view head = bytes;
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    check(head.size() >= 4 && (head[1] == '\0' || head[0] == '\0'),
          "only text that starts as UTF-16 is refused as UTF-16");
  } else {
    check(parse.record.failure().kind == doorutil::FailureKind::kTooFewLines,
          "bytes without a UTF-16 mark fail only with too few lines");
    check(parse.record.failure().count < doorutil::kChainMinLines, "refused with under 30 lines");
  }

  // The same bytes as values a writer sees directly.
  (void)doorutil::ctimremain(bytes.substr(0, 64));
  (void)doorutil::integer_value(bytes);
  (void)doorutil::integer_value16(bytes);
  check(doorutil::properize(bytes).size() == size, "proper case keeps the length");
  check_readers(bytes, flags);
  check_explaining(bytes, flags);
  check_switches(bytes);
  return 0;
}
