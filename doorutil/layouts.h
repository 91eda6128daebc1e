// The drop-file layouts: each one table of lines that writes the layout, reads it, and names
// what every line carries; and the values the layouts share, derived once from the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/date.h"
#include "doorutil/dos_text.h"
#include "doorutil/failure.h"
#include "doorutil/layout_kind.h"
#include "doorutil/record.h"
#include "doorutil/run_config.h"
#include "doorutil/text.h"

namespace doorutil {

// What a layout line carries, where it is a value other layouts carry too (or a setting fills).
enum class Value {
  kNone,  // a fixed text, or a line only its own layout has
  kUserNumber,
  kAlias,
  kRealName,
  kName,  // the one name a layout carries for both
  kAge,
  kLastLogon,
  kColumns,
  kScreenLines,
  kSecurity,
  kAnsi,
  kTimeLeft,
  kDataDir,
  kGfilesDir,
  kComPort,  // the com port, and whether the session is local
  kConnectSpeed,
  kPortSpeed,
  kBoardName,
  kSysopName,
  kLogonTime,
  kUploads,
  kDownloads,
  kUploadK,
  kDownloadK,
  kParity,
  kCity,
  kPhone,
  kPassword,
  kNode,
  kCommType,
  kCommHandle,
  kBbsSoftware,
  kConnection,  // BBSDEV.DRP's connection type and parameter
  kRip,
  kCharset,
  kLanguage,
};

inline constexpr std::size_t kValueCount = static_cast<std::size_t>(Value::kLanguage) + 1;

// What a run needs to know of a layout, from its registry entry at once.
struct LayoutFacts {
  char letter;            // of its switches, in upper case: /W writes CHAIN.TXT, /FW reads it
  std::string_view name;  // for --from and --to: "chain.txt"
  std::string_view help;  // what its switch does, as the help text says it: "Make DOOR.SYS."
  int lines;              // in the layout
  int fewest;             // the fewest a file of it may have to be read
  bool utf8;              // UTF-8 text, read and written so
  // Reading or writing it needs the run's date (it carries a birth date) or the run's clock (it
  // carries a time of day to log off by).
  bool dated;
  bool clocked;
  // The first line (1-based) that carries each value, 0 where none does.
  std::array<std::uint8_t, kValueCount> first_lines;
  bool keyed;       // KEY=value lines, in any order: the lines of the table are keys
  bool local_time;  // written with the run's clock as local time
  // The environment variable a board names the file in, read where /I is not given (nullptr for
  // none); the names it may give; the failure for any other.
  const char* announced_in;
  bool (*announced_name)(std::string_view name);
  FailureKind bad_announcement;
  // A binary record: the size written (0 for a text layout) and the fewest bytes read.
  std::size_t record_size;
  std::size_t fewest_bytes;
  bool exact;  // its texts passed on as read (CHAIN.TXT)

  bool binary() const { return record_size > 0; }

  std::optional<int> line_of(Value value) const {
    const int line = first_lines[static_cast<std::size_t>(value)];
    return line != 0 ? std::optional<int>(line) : std::nullopt;
  }
};
LayoutFacts layout_facts(Layout layout);

// The file name of a layout where file names are case-sensitive: lower case, except the node
// letter of DORINFOn.DEF (by OpenDoors' rule node 1 and above 35 "dorinfo1.def", 2-9 the digit,
// 10-35 "A"-"Z"; the other rules as DorinfoNames says), and BBSDEV.DRP, upper case on every
// platform as its writers and readers name it.
std::string drop_file_name(Layout layout, int node, DorinfoNames names = DorinfoNames::kOpenDoors);
// Every layout's name for --from and --to ("chain.txt", "dorinfo.def"), in the order of the
// enum, `separator` between them.
std::string layout_names(std::string_view separator);
// The layout --from or --to names (any case), or nothing.
std::optional<Layout> layout_of_name(std::string_view name);
// The letters of every layout's switches, in the order of the enum, `separator` between them.
std::string switch_letters(std::string_view separator);
// Every layout, in the order a sysop most likely meant when the input is missing beside files
// of them.
std::array<Layout, kLayouts.size()> layouts_by_likelihood();
// The layout whose switches take `letter` (either case), or nothing.
std::optional<Layout> layout_of_switch(char letter);
// The layout's name in messages: its file name in upper case ("DORINFO1.DEF" for node 1), by
// the run's naming rule.
std::string layout_name(Layout layout, int node, DorinfoNames names = DorinfoNames::kOpenDoors);
// The first line (1-based) of a layout that carries `value`, or nothing.
std::optional<int> value_line(Layout layout, Value value);
// The name of a layout's line (1-based), as the layout's own documents call it.
std::string_view line_name(Layout layout, int line);
// What a layout's line (1-based) carries, and whether it holds a number (a sign and digits).
Value line_value(Layout layout, int line);
bool line_numeric(Layout layout, int line);
// The key a line of a layout of named values sets, where the layout has that key; else empty.
std::string_view key_name(Layout layout, std::string_view line);
// Whether a value is one of the caller's names.
bool is_name(Value value);
// A version a file of the layout names on its first lines that this program does not read, as
// the file writes it; nothing where it names none or one it reads.
std::optional<std::string> bad_version(Layout layout, const Lines& lines);

// A binary layout's record as lines, a line for each field of its table, in the form its bytes
// are read in (by their size, or a board's marks); and the name of that form.
Lines record_lines(Layout layout, std::string_view bytes);
std::string record_form(Layout layout, std::string_view bytes);
// Where a binary layout's line (1-based) stands in the form of `bytes`: its offset and size,
// nothing for a line of no bytes there; and whether it holds an integer.
struct FieldPlace {
  std::size_t offset;
  std::size_t size;
  bool integer;
  std::size_t room;  // the bytes of text it holds: a length byte or a NUL takes one
};
std::optional<FieldPlace> field_place(Layout layout, std::string_view bytes, int line);

// A layout read from its lines: the record, and the node the file names (0 when it names none
// from 1 to 999).
struct LayoutRead {
  Record record;
  int node = 0;
};
// Reads the lines of a file of `layout` (at least `fewest_lines`). CHAIN.TXT's texts are taken
// exactly; the other layouts' by their own rules, with what they lack as described for each.
// `today` is the date a birth date is read against.
// `clock` is the run's clock in seconds since 1970, which BBSDEV.DRP's logoff time is read
// against.
LayoutRead read_layout(Layout layout, const Lines& lines, Date today, std::int64_t clock = 0);

// What explaining warns of: the line (0 for the file) and why.
struct LineWarning {
  int line;
  std::string text;
};
// A value explaining shows from a line of the layout's own, as read, null where it is empty.
struct OwnLine {
  std::string_view key;
  int line;
};
// How explaining's checks and values that apply to every layout read this one.
struct ExplainRules {
  bool exact = false;            // local as the record says it (CHAIN.TXT), else by the com port
  int joined_name_line = 0;      // the line a reader joins with the next into the name
  int blank_name_line = 0;       // a name line whose single space is the layout's empty name
  bool pads_names = false;       // written padded without /K
  bool time_in_seconds = false;  // the time left counts seconds, with a fraction (CHAIN.TXT)
  bool own_time_checks = false;  // the time left has checks of the layout's own
  bool takes_lf = false;         // its readers take LF alone for a line end
  bool one_screen_line = false;  // one line holds the screen lines or, from 80 up, the columns
  bool logon_time_may_be_absent = false;  // an empty logon time is none
  bool user_key = false;                  // the user number is a key; an empty one is none
  std::span<const OwnLine> own_lines = {};
};
ExplainRules explain_rules(Layout layout);

// A file being explained, as the checks and the values read from it see it: its lines (however
// many the file has), the values read from them, whether the session is local, the node the run
// uses, what the run was asked, its clock and how the checks of every layout read this one.
struct Explained {
  Layout layout;
  const Lines& lines;
  const LayoutRead& read;
  bool local;
  int node;
  const RunConfig& run;
  std::int64_t clock;
  ExplainRules rules;

  int count() const { return static_cast<int>(lines.size()); }
  std::string_view line(int n) const { return lines[static_cast<std::size_t>(n - 1)]; }  // 1-based
  // A value the file carries: the layout has a line for it and the file reaches that line.
  bool carries(Value v) const;
};
// The warnings of a layout's own rules for a file of it, after `out`'s.
void layout_warnings(const Explained& file, std::vector<LineWarning>& out);

// BBSDEV.DRP's line 2 names one of its connection types: local, stdio, socket, serial,
// winserial, uart or fossil (exact case).
bool bbsdev_connection_type(std::string_view text);
// BBSDEV.DRP's line 5 is a user number: all digits (capped at 32767, where layouts keep 16 bits).
bool bbsdev_user_number_key(std::string_view key);
// The user number a BBSDEV.DRP key gives: a number as it is, capped at 32767; any other key a
// number of its own from 1 to 32767, FNV-1a (32 bits) of its bytes modulo 32767, plus 1.
std::int16_t bbsdev_user_number(std::string_view key);
// Whether DOOR32.SYS line 4 has WWIV's form, "WWIV" and its version ("WWIV 5.9.0."), with which
// line 9 counts seconds.
bool wwiv_seconds(std::string_view software);
// Y or N, either case, trailing spaces aside; anything else is nothing.
std::optional<bool> yes_or_no(std::string_view text);

// BBSDEV.DRP's line 1: the major version, or nothing where the line has none.
std::optional<std::int64_t> bbsdev_major_version(std::string_view line);
// An RFC 3339 date-time as seconds since 1970, or nothing.
std::optional<std::int64_t> rfc3339_seconds(std::string_view text);

// The connection a remote session has: what --comm gives, else what the record says.
Connection connection_of(const Record& record, bool local, const std::optional<Connection>& given);

// Whether a line is shaped like a date: nn/nn/nn, nn/nn/nnn or nn/nn/nnnn (trailing spaces
// aside). CALLINFO.BBS line 30 holds a birth date in that shape, else the age.
bool looks_like_date(std::string_view text);

// A directory value as a DOS door sees it: under the longest matching prefix (the last given of
// equal ones), the DOS path and the rest with "\" for "/", all upper case, ending in "\"
// exactly when the value ends in "/"; a value no prefix matches as it is.
std::string dos_path(std::string_view value, std::span<const DosPath> maps);

// What a run adds to the record for the writers.
struct DropOptions {
  RunConfig run;           // the switches and long options, as given
  bool ansi = false;       // ANSI mode: the caller sees colour
  int node = 1;            // the node written: /N, else the input's, else 1
  Date today{1970, 1, 1};  // the date a birth date is written against
  // A layout written from a file of the same layout (`run.from`, not CHAIN.TXT) keeps every
  // line as read but those the run changes: the names under /X or /K, the node under /N, the
  // ANSI line when /A or the environment turned ANSI mode on, and what /K changes.
  const std::vector<std::string>* input_lines = nullptr;
  std::size_t input_line_count = 0;  // the input's lines, where they are not kept (0: theirs)
  bool ansi_forced = false;
  std::int64_t clock = 0;    // the run's clock, read by BBSDEV.DRP's logoff time
  std::string local_time;    // the same as local time with its offset, for DOORDROP.INI
  bool cp437 = false;        // texts that are UTF-8 written in code page 437
  bool time_capped = false;  // --max-minutes lowered the time left
};

// A value's text on its way into a drop file, in place: UTF-8 as code page 437 when `to_cp437`
// and it is UTF-8, and a directory in the DOS form the run maps it to. Inline: every line of
// every file written passes through it.
inline void to_drop_text(std::string& text, Value value, bool to_cp437,
                         const DropOptions& options) {
  if (to_cp437 && !ascii(text) && valid_utf8(text)) text = utf8_to_cp437(text);
  if (value == Value::kDataDir || value == Value::kGfilesDir) {
    text = dos_path(text, options.run.dos_paths);
  }
}

// What CALLINFO.BBS derives from the record, as part of DropValues.
struct CallinfoValues {
  std::int64_t modem_speed = 0;
  int baudcode = 0;
  std::string mode;   // "COLOR" or "MONO"
  std::string level;  // "NOVICE"
  std::string port;   // written after "COM"
  std::string where;  // "LOCAL" or "REMOTE"
};

// What DORINFO1.DEF derives from the record, as part of DropValues.
struct DorinfoValues {
  std::string port;
  std::string baud;
  int modetype = 0;
};

// The values the layouts share, derived once from the record.
struct DropValues {
  const Record* record = nullptr;
  DropOptions options;
  bool local = false;  // the one local-session test
  // The name choice: the chosen name and the other one, as read, padded to kNameWidth without /X.
  std::string chosen;
  std::string other;
  std::string padded_name;  // `chosen` in proper case
  std::string chosen_name;  // `chosen` without its padding, in proper case
  // The names as the board wrote them, trailing spaces removed and never re-cased: doors keep
  // their player files by these.
  std::string chosen_as_read;  // `chosen`
  std::string real_name;       // line 3 as read
  std::string alias_name;      // line 2 as read
  std::int64_t connect_speed = 0;
  std::int64_t port_speed = 0;
  // `ctimremain` of the seconds left, as CHAIN.TXT, CALLINFO.BBS and DORINFO write it.
  std::string minutes;
  std::int64_t minutes_left = 0;  // the same, at least 0
  std::int64_t seconds_left = 0;  // whole seconds, at least 0
  std::int64_t screen_lines = 25;
  // The caller's transfers: counts and kilobytes, by the integer rule.
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
  std::int64_t k_uploaded = 0;
  std::int64_t k_downloaded = 0;
  std::int64_t columns = 80;  // the caller's, where above 0
  Connection connection;      // a local session's is "local", with DOOR32.SYS's 0 and 0
  bool has_user_number = true;
  CallinfoValues callinfo;
  DorinfoValues dorinfo;

  // The line of the input that carries `value`, where the input's layout keeps its texts exactly
  // as the board wrote them (CHAIN.TXT): the text a layout that passes it on writes.
  std::optional<std::string_view> text_as_read(Value value) const;
};
DropValues derive_values(const Record& record, const DropOptions& options);

// What door kits keep of a line of a layout, and where writing cuts it.
struct LineLimit {
  Layout layout;
  int line;                 // 1-based
  std::size_t cut;          // writing cuts the line to this many bytes; 0: not cut
  bool kit_only;            // the cut only in the door-kit form (/K)
  std::size_t keeps;        // the bytes door kits keep of it, or read of it whole
  std::string_view reader;  // who keeps that much, as a warning says it
  // A longer line shifts every later field, so its length counts its trailing spaces too; where
  // a kit only keeps part of a line, the name it keeps is measured without them.
  bool shifts;
};
std::span<const LineLimit> line_limits(Layout layout);

// Where writing cuts a line of a layout, so that door kits reading it into fixed buffers find
// every later field in its place; nothing when the line is not cut.
std::optional<std::size_t> line_cut(Layout layout, int line, bool kit);
// Where a line that no door-kit limit names is cut: short of the 255-byte buffers door kits read
// such lines into, so no line written reaches a buffer's end and spills into the next.
inline constexpr std::size_t kMaxLineBytes = 250;

// Whether a character set names UTF-8 ("UTF-8" or "UTF8", any case).
bool utf8_charset(std::string_view charset);

// A layout as bytes, every line ending in CR LF. A control character read from the input is
// written as "?": ESC or BEL in a name would reach every door and every caller's terminal.
std::string render(Layout layout, const DropValues& values);

// Reading back what a door changed: the lines (1-based) of a layout that carry `value`, and a
// board's file with those lines written from `values` and every other byte as it was: a text
// line replaced within its own line end, a binary record's field put at its place in the form
// of `bytes`. Nothing where the file cannot be changed so: a layout of named values, a text with
// bytes a DOS text reader drops (a byte order mark, a carriage return not before a line feed, a
// NUL, a Ctrl-Z), or a file without one of the lines.
std::vector<int> value_lines(Layout layout, Value value);
std::optional<std::string> rewrite_lines(Layout layout, std::string_view bytes,
                                         std::span<const int> lines, const DropValues& values);
}  // namespace doorutil
