// The chain record: what CHAIN.TXT says about the caller, the connection and the board, its
// reader, and the writers of the drop-file layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorutil/console.h"
#include "doorutil/failure.h"

namespace doorutil {

// CHAIN.TXT has 32 lines; boards that write only 30 or 31 are read with the rest empty.
inline constexpr int kChainLines = 32;
inline constexpr int kChainMinLines = 30;
// At most this many characters of a line are kept; the rest of that line is skipped.
inline constexpr std::size_t kMaxLineLength = 4096;
// At most this many bytes of CHAIN.TXT are read; what lies beyond counts as the end of the file.
inline constexpr std::size_t kMaxChainBytes = std::size_t{1} << 20;
// The width the two name fields are padded to by the name choice.
inline constexpr std::size_t kNameWidth = 40;

struct ChainRecord {
  std::int16_t usernumber = 0;  // line 1
  std::string useralias;        // line 2; after the name choice, the name the drop files use
  std::string userrealname;     // line 3; after the name choice, the other name
  std::string usercallsign;     // line 4
  std::string userage;          // line 5
  std::string usersex;          // line 6
  std::string usergold;         // line 7
  std::string userlaston;       // line 8
  std::string usercolums;       // line 9
  std::string userwidth;        // line 10
  std::int16_t usersl = 0;      // line 11
  std::string usercosys;        // line 12
  std::string usersysop;        // line 13
  std::string useransi;         // line 14: "1..." means the caller uses ANSI
  std::string userremote;       // line 15
  std::string userseconds;      // line 16: seconds left, may have a fraction
  std::string sysgfilesdir;     // line 17
  std::string sysdatadir;       // line 18
  std::string syslog;           // line 19
  std::string sysbaud;          // line 20
  std::string syscomport;       // line 21: com port, or the local marker "KB"
  std::string sysname;          // line 22
  std::string syssysop;         // line 23
  std::string timefrommid;      // line 24
  std::string timeon;           // line 25
  std::string useruploadk;      // line 26
  std::string usernumupload;    // line 27
  std::string userdownloadk;    // line 28
  std::string usernumdownload;  // line 29
  std::string userparity;       // line 30
  std::string comspeed;         // line 31
  std::string netsysnum;        // line 32

  std::string citystate;  // not in CHAIN.TXT: the board's city text, set by the reader

  bool operator==(const ChainRecord&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Values read from texts

// The integer value of a text: leading white space skipped, an optional sign, then decimal
// digits up to the first other character; no digits gives 0. This keeps the low 16 bits.
std::int16_t integer_value16(std::string_view text);
// The same value whole, saturated to the 64-bit range.
std::int64_t integer_value(std::string_view text);

// The text field that CHAIN.TXT line `line` (0-based) is read into; null for the two integer
// lines 1 and 11.
std::string ChainRecord::*chain_field(std::size_t line);

// A session is local when the board marks it "KB" on the com port line or on the baud line, or
// "0" on the remote line (boards that mark a local session only there, as WWIV documents it).
bool is_local(const ChainRecord& record);

// ---------------------------------------------------------------------------------------------
// Reading CHAIN.TXT

// The text of CHAIN.TXT split into lines, as a DOS text file is read: a UTF-8 byte order mark
// skipped, carriage returns dropped, a Ctrl-Z ends the text, a NUL ends its line's text, and a
// last line without a line end counts. UTF-16 text ends the reading at once: a UTF-16 byte
// order mark, or two ASCII characters as UTF-16 at the start (after a UTF-8 mark, if any). Feed
// it the file in pieces; it stops wanting more after line 32.
class ChainTextReader {
 public:
  // Takes the next bytes; false once all 32 lines are complete and nothing more is wanted.
  bool feed(std::string_view bytes);
  // Ends the input: a line begun without a line end counts as a line.
  void finish();

  int line_count() const { return count_; }
  const std::string& line(int i) const { return lines_[i]; }  // 0-based
  // The file began with a UTF-16 byte order mark.
  bool utf16() const { return utf16_; }

 private:
  static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  static constexpr std::string_view kUtf16Le = "\xFF\xFE";
  static constexpr std::string_view kUtf16Be = "\xFE\xFF";
  static constexpr std::size_t kHeadSize = 7;  // a UTF-8 mark and four bytes

  bool take_head();
  bool feed_text(std::string_view bytes);

  std::string head_;  // the first bytes, until they are known not to be a mark or UTF-16
  bool head_pending_ = true;
  bool utf16_ = false;
  std::string lines_[kChainLines];
  int count_ = 0;         // complete lines
  bool in_line_ = false;  // bytes of line `count_` have been seen
  bool cut_ = false;      // the rest of the current line is being skipped
  bool ended_ = false;    // Ctrl-Z or 32 lines: nothing more is read
};

// The record from the lines that were read (missing lines empty), before the name choice.
ChainRecord record_from_lines(const ChainTextReader& text, std::string city);

// Pads both names to kNameWidth and swaps them, so `useralias` carries the real name.
void swap_names(ChainRecord& record);

// The result of reading CHAIN.TXT from the bytes of the file: the record after the name choice,
// or kNotAChain when there are fewer than 30 lines, or kUtf16 for UTF-16 text. `caller_ansi` tells
// whether line 14 asked for ANSI (it is known even when the file is refused).
struct ChainParse {
  Expected<ChainRecord> record;
  bool caller_ansi;
};
ChainParse parse_chain(std::string_view bytes, bool alias, std::string city,
                       const std::string& path);

// Reads CHAIN.TXT from directory `path` into a record. Line 14 starting with "1" switches the
// console to ANSI mode. Fails with kCantOpen, kNotAChain or kUtf16, and then changes nothing.
Expected<ChainRecord> readchain(std::string_view path, bool alias, std::string city,
                                Console& console);

// ---------------------------------------------------------------------------------------------
// Writing drop files

// The fixed texts CHAIN.TXT cannot supply, which a sysop may set for the board.
struct Placeholders {
  static constexpr std::string_view kDefaultPassword = "KTRVMQZBLHWN";
  static constexpr std::string_view kDefaultPhone = "555-555-0142";
  static constexpr std::string_view kDefaultCity = "SMALLTOWN, USA";

  std::string password{kDefaultPassword};
  std::string phone{kDefaultPhone};
};

// The drop-file layouts.
enum class Layout { kChain, kCallinfo, kDorinfo, kDoorSys, kDoor32 };

// The file name of a layout where file names are case-sensitive: lower case, except the node
// letter of DORINFOn.DEF (node 1 and above 35 "dorinfo1.def", 2-9 the digit, 10-35 "A"-"Z").
std::string drop_file_name(Layout layout, int node);

// What a run adds to the record for the writers.
struct DropOptions {
  bool ansi = false;   // ANSI mode: the caller sees colour
  bool alias = false;  // /X: the names were kept as read
  bool kit = false;    // /K: the door-kit form of CHAIN.TXT, CALLINFO.BBS and DORINFO
  int node = 1;
  Placeholders placeholders;
  Date today{1970, 1, 1};  // read by DOOR.SYS only
};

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
  const ChainRecord* record = nullptr;
  DropOptions options;
  bool local = false;       // the one local-session test
  std::string padded_name;  // `useralias` in proper case, padded as the name choice left it
  std::string chosen_name;  // `useralias` without its padding, in proper case
  // The names as the board wrote them, trailing spaces removed and never re-cased: doors keep
  // their player files by these.
  std::string chosen_as_read;  // `useralias`
  std::string real_name;       // line 3 as read
  std::string alias_name;      // line 2 as read
  std::int64_t connect_speed = 0;
  std::int64_t port_speed = 0;
  std::string minutes;            // `ctimremain` of the seconds left, as the seed layouts write it
  std::int64_t minutes_left = 0;  // the same, at least 0
  std::int64_t seconds_left = 0;  // whole seconds, at least 0
  std::int64_t screen_lines = 25;
  CallinfoValues callinfo;
  DorinfoValues dorinfo;
};
DropValues derive_values(const ChainRecord& record, const DropOptions& options);

// Where writing cuts a line of a layout, so that door kits reading it into fixed buffers find
// every later field in its place; nothing when the line is not cut.
std::optional<std::size_t> line_cut(Layout layout, int line, bool kit);

// A layout as bytes, every line ending in CR LF. A control character read from the input is
// written as "?": ESC or BEL in a name would reach every door and every caller's terminal.
std::string render(Layout layout, const DropValues& values);
// CHAIN.TXT as read back: the seed layout of the record alone.
std::string render_chain(const ChainRecord& record);

// Writes the layout into directory `path` under its file name. Fails with kCouldNotOpen when
// the file cannot be created and with kWriteFailed when it cannot be written in full; the old
// file then stays.
std::optional<Failure> create_drop_file(std::string_view path, Layout layout,
                                        const DropValues& values);

}  // namespace doorutil
