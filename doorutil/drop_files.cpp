// The drop-file layouts, each one table of lines over the record and the values derived from
// it once, and the writer that puts a layout in place in the output directory.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>

#include "doorutil/chain.h"
#include "doorutil/platform.h"

namespace doorutil {
namespace {

using V = DropValues;

// One line of a layout: a fixed text, a text field of the record as read, or a value made from
// the derived values.
struct Line {
  std::string_view fixed;
  // A pointer to a member and not a value, so the tables hold no record of their own: render
  // applies it to the record of the DropValues it is given.
  std::string ChainRecord::*field = nullptr;
  // render tests this first, so it wins over the two members above. It is a plain function
  // pointer, and a lambda converts to one only if it captures nothing: whatever a line needs has
  // to come in through the DropValues.
  std::string (*make)(const V&) = nullptr;
};

constexpr Line text(std::string_view s) {
  return Line{s};
}
constexpr Line field(std::string ChainRecord::*f) {
  return Line{{}, f};
}
constexpr Line make(std::string (*f)(const V&)) {
  return Line{{}, nullptr, f};
}

std::string num(std::int64_t n) {
  return std::to_string(n);
}

// The number a numeric line is written from: the whole integer value of its text, so junk never
// reaches the line.
std::string number_of(std::string_view text) {
  return num(integer_value(text));
}

// Only the space character is cut; tabs and other white space stay. The result is a view into the
// argument, so callers that keep it past the life of that text copy it into a std::string, as
// derive_values does.
std::string_view without_trailing_spaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The character at position `i` of `text` as a text, empty where the text is shorter.
std::string_view char_at(std::string_view text, std::size_t i) {
  return i < text.size() ? text.substr(i, 1) : std::string_view();
}

// Two digits, with a leading zero.
std::string two(int n) {
  // Hundreds and above are dropped: two(123) gives "23". A negative n would give characters below
  // '0', so callers pass 0 or more.
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// CHAIN.TXT holds only the age, so the birth date is today's month and day that many years
// ago; a door that computes the age from it gets the age back.
std::string birth_date(const V& v) {
  // Ages outside 1 to 150 get the fixed date and not a computed one. The result is a text made
  // anew at each call, from the record's age and the run's date alone.
  const std::int64_t age = integer_value(v.record->userage);
  if (age < 1 || age > 150) return "01/01/00";
  const Date& today = v.options.today;
  const int year = today.year - static_cast<int>(age);
  // February 29 exists only in leap years. With today 2024-02-29 and an age of 21 the year is
  // 2003, so the day becomes 28 and the line reads 02/28/03; with an age of 20 it stays 29.
  const int day = today.month == 2 && today.day == 29 && !is_leap_year(year) ? 28 : today.day;
  // A C++ remainder takes the sign of the year, so 100 is added and the remainder taken again:
  // two() then gets 0 to 99 even for a year below zero.
  return two(today.month) + "/" + two(day) + "/" + two(((year % 100) + 100) % 100);
}

// Seconds after midnight as hh:mm.
std::string clock_time(std::string_view seconds) {
  // 86399 is 23:59:59, the last second of a day; anything outside the day gives 00:00. The seconds
  // are dropped and not rounded: 3725 is 1 hour with 125 seconds left, which gives 01:02.
  const std::int64_t t = integer_value(seconds);
  if (t < 0 || t > 86399) return "00:00";
  return two(static_cast<int>(t / 3600)) + ":" + two(static_cast<int>(t % 3600 / 60));
}

// Where writing cuts a line, per layout line: door kits read these lines into fixed buffers,
// and a longer line would shift every later field.
struct LineCut {
  Layout layout;
  int line;  // 1-based
  // Counted in bytes without the line end. In an 80-byte buffer, 77 leaves room for CR, LF and a
  // closing zero byte.
  std::size_t cut;
  bool kit_only;  // only in the door-kit form (/K)
};
// The names door kits read whole only up to 32 characters; DOOR.SYS names, paths and the
// sysop's name go into 80-byte buffers.
constexpr std::array<LineCut, 9> kLineCuts = {{
    {Layout::kChain, 2, 32, true},
    {Layout::kChain, 3, 32, true},
    {Layout::kDoor32, 6, 32, false},
    {Layout::kDoor32, 7, 32, false},
    {Layout::kDoorSys, 10, 77, false},
    {Layout::kDoorSys, 33, 77, false},
    {Layout::kDoorSys, 34, 77, false},
    {Layout::kDoorSys, 35, 77, false},
    {Layout::kDoorSys, 36, 77, false},
}};

// ---------------------------------------------------------------------------------------------
// The tables

// CHAIN.TXT in the order the reader reads it; the door-kit form puts the chosen name on line 3
// and the other one on line 2, both unpadded.
const std::array<Line, kChainLines>& chain_table() {
  // Built once, at the first call, and kept for the rest of the run. table() hands out a span over
  // it, so it must not become an automatic variable.
  static const std::array<Line, kChainLines> table = [] {
    std::array<Line, kChainLines> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = field(chain_field(i));
    t[0] = make([](const V& v) { return num(v.record->usernumber); });
    t[1] = make([](const V& v) {
      if (!v.options.kit) return v.record->useralias;
      return v.options.alias ? v.real_name : v.alias_name;
    });
    t[2] =
        make([](const V& v) { return v.options.kit ? v.chosen_as_read : v.record->userrealname; });
    // Door kits take a session as local from line 20 alone: the door-kit form marks both.
    t[19] = make([](const V& v) {
      return v.options.kit && v.local ? std::string("KB") : v.record->sysbaud;
    });
    t[20] = make([](const V& v) {
      return v.options.kit && v.local ? std::string("KB") : v.record->syscomport;
    });
    t[10] = make([](const V& v) { return num(v.record->usersl); });
    return t;
  }();
  return table;
}

// The position in the array is the line number; the numbers at the right are only comments. An
// entry added or removed in the middle moves every later line. Too few entries still compile, and
// the rest of the array then writes empty lines.
constexpr std::array<Line, 31> kCallinfo = {
    make([](const V& v) { return v.options.kit ? v.chosen_name : v.padded_name; }),  // 1
    make([](const V& v) { return num(v.callinfo.baudcode); }),                       // 2
    field(&ChainRecord::citystate),                                                  // 3
    make([](const V& v) { return num(v.record->usersl); }),                          // 4
    make([](const V& v) { return v.minutes; }),                                      // 5
    make([](const V& v) { return v.callinfo.mode; }),                                // 6
    make([](const V& v) { return v.options.placeholders.password; }),                // 7
    make([](const V& v) { return num(v.record->usernumber); }),                      // 8
    text("0"),                                                                       // 9
    text("0"),                                                                       // 10
    text("0"),                                                                       // 11
    text("ABCDE"),                                                                   // 12
    text("0"),                                                                       // 13
    text("0"),                                                                       // 14
    text("0"),                                                                       // 15
    text("0"),                                                                       // 16
    make([](const V& v) { return v.options.placeholders.phone; }),                   // 17
    make([](const V& v) { return v.record->userlaston + " 00:01"; }),                // 18
    make([](const V& v) { return v.callinfo.level; }),                               // 19
    text("Z"),                                                                       // 20
    field(&ChainRecord::userlaston),                                                 // 21
    text("1"),                                                                       // 22
    make([](const V& v) {                                                            // 23
      // This one line serves for two values: the kit form writes the screen lines, the other form
      // the columns. values_of in explain.cpp tells them apart by size, with 80 as the border.
      return v.options.kit ? num(v.screen_lines) : v.record->usercolums;
    }),
    text("1"),                                                 // 24
    field(&ChainRecord::usernumupload),                        // 25
    field(&ChainRecord::usernumdownload),                      // 26
    field(&ChainRecord::userparity),                           // 27
    make([](const V& v) { return v.callinfo.where; }),         // 28
    make([](const V& v) { return "COM" + v.callinfo.port; }),  // 29
    field(&ChainRecord::userage),                              // 30
    make([](const V& v) -> std::string {                       // 31
      // The return type is spelled out because the two literals below would otherwise make the
      // lambda return a const char*, which does not fit the pointer type of Line::make.
      if (!v.local) return num(v.callinfo.modem_speed);
      return v.options.kit ? "0" : "9600";  // door kits take a session as local from 0
    }),
};

// DORINFOn.DEF; the door-kit form holds no line of a single space and writes the whole name on
// line 7 with an empty line 8, which door kits read exactly.
constexpr std::array<Line, 12> kDorinfo = {
    field(&ChainRecord::sysname),                                              // 1
    field(&ChainRecord::syssysop),                                             // 2
    make([](const V& v) -> std::string { return v.options.kit ? "" : " "; }),  // 3
    make([](const V& v) { return "COM" + v.dorinfo.port; }),                   // 4
    make([](const V& v) {                                                      // 5
      // The three characters are taken by position, so a parity of N81 after a baud of 2400 gives
      // "2400 BAUD,N,8,1". A shorter field leaves places empty but keeps both commas, so the
      // number of parts stays the same.
      const std::string_view parity = v.record->userparity;
      std::string line = v.dorinfo.baud + " BAUD,";
      line += char_at(parity, 0);
      line += ',';
      line += char_at(parity, 1);
      line += ',';
      line += char_at(parity, 2);
      return line;
    }),
    text("0"),                                                                       // 6
    make([](const V& v) { return v.options.kit ? v.chosen_name : v.padded_name; }),  // 7
    make([](const V& v) -> std::string { return v.options.kit ? "" : " "; }),        // 8
    field(&ChainRecord::citystate),                                                  // 9
    make([](const V& v) { return num(v.dorinfo.modetype); }),                        // 10
    make([](const V& v) { return num(v.record->usersl); }),                          // 11
    make([](const V& v) { return v.minutes; }),                                      // 12
};

constexpr std::array<Line, 52> kDoorSys = {
    make([](const V& v) {  // 1
      // The colon at the end matters: the check local_marks in explain.cpp warns when it is
      // missing, as OpenDoors then takes the file for another form.
      return v.local ? std::string("COM0:") : "COM" + v.record->syscomport + ":";
    }),
    make([](const V& v) { return num(v.connect_speed); }),                         // 2
    text("8"),                                                                     // 3
    make([](const V& v) { return num(v.options.node); }),                          // 4
    make([](const V& v) { return num(v.port_speed); }),                            // 5
    text("Y"),                                                                     // 6
    text("N"),                                                                     // 7
    text("N"),                                                                     // 8
    text("N"),                                                                     // 9
    make([](const V& v) { return v.chosen_as_read; }),                             // 10
    field(&ChainRecord::citystate),                                                // 11
    make([](const V& v) { return v.options.placeholders.phone; }),                 // 12
    make([](const V& v) { return v.options.placeholders.phone; }),                 // 13
    make([](const V& v) { return v.options.placeholders.password; }),              // 14
    make([](const V& v) { return num(v.record->usersl); }),                        // 15
    text("1"),                                                                     // 16
    field(&ChainRecord::userlaston),                                               // 17
    make([](const V& v) { return num(v.seconds_left); }),                          // 18
    make([](const V& v) { return num(v.minutes_left); }),                          // 19
    make([](const V& v) -> std::string { return v.options.ansi ? "GR" : "NG"; }),  // 20
    make([](const V& v) { return num(v.screen_lines); }),                          // 21
    text("N"),                                                                     // 22
    text("1"),                                                                     // 23
    text("1"),                                                                     // 24
    text("12/31/99"),                                                              // 25
    make([](const V& v) { return num(v.record->usernumber); }),                    // 26
    text("Z"),                                                                     // 27
    make([](const V& v) { return number_of(v.record->usernumupload); }),           // 28
    make([](const V& v) { return number_of(v.record->usernumdownload); }),         // 29
    text("0"),                                                                     // 30
    text("999999"),                                                                // 31
    make(birth_date),                                                              // 32
    field(&ChainRecord::sysdatadir),                                               // 33
    field(&ChainRecord::sysgfilesdir),                                             // 34
    field(&ChainRecord::syssysop),                                                 // 35
    make([](const V& v) { return v.alias_name; }),                                 // 36
    text("00:00"),                                                                 // 37
    text("Y"),                                                                     // 38
    text("N"),                                                                     // 39
    text("N"),                                                                     // 40
    text("7"),                                                                     // 41
    text("0"),                                                                     // 42
    field(&ChainRecord::userlaston),                                               // 43
    make([](const V& v) { return clock_time(v.record->timefrommid); }),            // 44
    text("00:00"),                                                                 // 45
    text("99"),                                                                    // 46
    text("0"),                                                                     // 47
    make([](const V& v) { return number_of(v.record->useruploadk); }),             // 48
    make([](const V& v) { return number_of(v.record->userdownloadk); }),           // 49
    text(""),                                                                      // 50
    text("0"),                                                                     // 51
    text("0"),                                                                     // 52
};

// DOOR32.SYS: standard input and output (CHAIN.TXT carries no socket handle), and a speed of 0
// for a local session, which is how door kits tell one.
constexpr std::array<Line, 11> kDoor32 = {
    text("0"),                                                                   // 1
    text("0"),                                                                   // 2
    make([](const V& v) { return num(v.local ? 0 : v.connect_speed); }),         // 3
    text("WWIV"),                                                                // 4
    make([](const V& v) { return num(v.record->usernumber); }),                  // 5
    make([](const V& v) { return v.real_name; }),                                // 6
    make([](const V& v) { return v.chosen_as_read; }),                           // 7
    make([](const V& v) { return num(v.record->usersl); }),                      // 8
    make([](const V& v) { return num(v.minutes_left); }),                        // 9
    make([](const V& v) -> std::string { return v.options.ansi ? "1" : "0"; }),  // 10
    make([](const V& v) { return num(v.options.node); }),                        // 11
};

// The spans point at storage that lasts for the whole run, so they may be kept. A layout without a
// case, such as kBbsdev, gives an empty span, for which render returns an empty text.
std::span<const Line> table(Layout layout) {
  switch (layout) {
    case Layout::kChain:
      return chain_table();
    case Layout::kCallinfo:
      return kCallinfo;
    case Layout::kDorinfo:
      return kDorinfo;
    case Layout::kDoorSys:
      return kDoorSys;
    case Layout::kDoor32:
      return kDoor32;
  }
  return {};
}

// `port_speed` is the shared port speed: line 31 when above 0, else the connect speed, so that a
// board that leaves line 31 out does not look like a local session.
CallinfoValues derive_callinfo(const ChainRecord& record, bool ansi, bool local,
                               std::int64_t port_speed) {
  CallinfoValues v;
  v.modem_speed = port_speed;
  // The test for local comes in the first branch because a local session arrives with the default
  // port speed of 38400, which matches none of the others; it gets code 3, the one for 9600. A
  // remote speed outside the chain, such as 38400, keeps the code that CallinfoValues starts with.
  if (v.modem_speed == 9600 || local) {
    v.baudcode = 3;
  } else if (v.modem_speed == 2400) {
    v.baudcode = 0;
  } else if (v.modem_speed == 300) {
    v.baudcode = 1;
  } else if (v.modem_speed == 1200) {
    v.baudcode = 2;
  } else if (v.modem_speed == 19200) {
    v.baudcode = 4;
  }
  v.mode = ansi ? "COLOR" : "MONO";
  v.level = "NOVICE";
  v.port = local ? "0" : record.syscomport;
  v.where = local ? "LOCAL" : "REMOTE";
  return v;
}

DorinfoValues derive_dorinfo(const ChainRecord& record, bool ansi, bool local,
                             std::int64_t port_speed) {
  DorinfoValues v;
  if (local) {
    v.port = "0";
    v.baud = "9600";
  } else {
    v.port = record.syscomport;
    // A line 31 above 0 is written as the board wrote it.
    v.baud = integer_value(record.comspeed) > 0 ? record.comspeed : num(port_speed);
  }
  v.modetype = ansi ? 1 : 0;
  return v;
}

}  // namespace

// The node counts for DORINFO alone; the other layouts have one fixed name, so nodes that use them
// need a directory each.
std::string drop_file_name(Layout layout, int node) {
  switch (layout) {
    case Layout::kChain:
      return "chain.txt";
    case Layout::kCallinfo:
      return "callinfo.bbs";
    case Layout::kDoorSys:
      return "door.sys";
    case Layout::kDoor32:
      return "door32.sys";
    case Layout::kDorinfo:
      break;
  }
  // One character has to hold the node: 2 to 9 are digits, 10 to 35 the letters A to Z (10 gives
  // A, 35 gives A + 25 = Z). Node 1 and any node outside 1 to 35 keep the 1. The check
  // shared_dorinfo in explain.cpp warns from 36 up and has to change together with these ranges.
  char letter = '1';
  if (node >= 2 && node <= 9) letter = static_cast<char>('0' + node);
  if (node >= 10 && node <= 35) letter = static_cast<char>('A' + node - 10);
  return std::string("dorinfo") + letter + ".def";
}

DropValues derive_values(const ChainRecord& record, const DropOptions& options) {
  DropValues v;
  // Only the address is kept. The record has to outlive the values and must not change between
  // here and render, or the lines read from it no longer agree with those derived below.
  v.record = &record;
  v.options = options;
  v.local = is_local(record);
  // The padding of the name goes through properize here and is cut off first for chosen_name.
  // CALLINFO.BBS and DORINFO pick between the two by /K.
  v.padded_name = properize(record.useralias);
  v.chosen_name = properize(without_trailing_spaces(record.useralias));
  // Without /X the name choice swapped the two lines.
  const std::string& line2 = options.alias ? record.useralias : record.userrealname;
  const std::string& line3 = options.alias ? record.userrealname : record.useralias;
  v.chosen_as_read = std::string(without_trailing_spaces(record.useralias));
  v.alias_name = std::string(without_trailing_spaces(line2));
  v.real_name = std::string(without_trailing_spaces(line3));

  constexpr std::int64_t kDefaultSpeed = 38400;
  if (v.local) {
    v.connect_speed = v.port_speed = kDefaultSpeed;
  } else {
    const std::int64_t baud = integer_value(record.sysbaud);
    const std::int64_t com = integer_value(record.comspeed);
    // Each speed stands in for the other when it is 0 or less. A sysbaud of 2400 with a comspeed
    // of 38400 gives 2400 and 38400; a sysbaud of 0 with a comspeed of 19200 gives 19200 twice; a
    // sysbaud of 2400 with a comspeed of 0 gives 2400 twice; with neither, both are 38400.
    v.connect_speed = baud > 0 ? baud : com > 0 ? com : kDefaultSpeed;
    v.port_speed = com > 0 ? com : v.connect_speed;
  }

  v.minutes = ctimremain(record.userseconds);
  // Taken from the minutes text and not from the seconds, so that layouts writing the number and
  // layouts writing the text show the same minutes. Only the number is raised to 0 when the time
  // is negative; the text goes out as ctimremain made it.
  v.minutes_left = std::max<std::int64_t>(0, integer_value(v.minutes));
  v.seconds_left = saturated_whole(seconds_value(record.userseconds), 0,
                                   std::numeric_limits<std::int64_t>::max());
  // Despite its name, userwidth is the field used for the number of screen lines; the columns are
  // in usercolums. A value of 0 or less gives 25 lines.
  const std::int64_t width = integer_value(record.userwidth);
  v.screen_lines = width > 0 ? width : 25;
  // These two come last because they take the local flag and the port speed settled above.
  v.callinfo = derive_callinfo(record, options.ansi, v.local, v.port_speed);
  v.dorinfo = derive_dorinfo(record, options.ansi, v.local, v.port_speed);
  return v;
}

std::optional<std::size_t> line_cut(Layout layout, int line, bool kit) {
  for (const LineCut& c : kLineCuts) {
    if (c.layout == layout && c.line == line && (kit || !c.kit_only)) return c.cut;
  }
  return std::nullopt;
}

std::string render(Layout layout, const DropValues& v) {
  std::string out;
  int number = 0;
  for (const Line& line : table(layout)) {
    ++number;
    std::string text;
    if (line.make != nullptr) {
      text = line.make(v);
    } else if (line.field != nullptr) {
      text = v.record->*line.field;
    } else {
      text = line.fixed;
    }
    // The optional is tested before it is read, and the size test makes resize only ever shorten;
    // without it, a short line would be filled up with zero bytes. The cut counts bytes, which
    // equal characters in a single-byte character set.
    if (const auto n = line_cut(layout, number, v.options.kit); n && text.size() > *n) {
      text.resize(*n);
    }
    // A CR or LF inside a value would end the line early and move every later field. Each control
    // byte is replaced by one character, so the length set by the cut stays. The cast is needed
    // where char is signed: a byte from 0x80 up would compare as negative and turn into a question
    // mark.
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    out += text;
    // The last line gets its line end too.
    out += "\r\n";
  }
  return out;
}

// The values made here point at the caller's record and are gone when the call returns; only the
// text is handed back.
std::string render_chain(const ChainRecord& record) {
  return render(Layout::kChain, derive_values(record, {}));
}

std::optional<Failure> create_drop_file(std::string_view path, Layout layout,
                                        const DropValues& values) {
  // The whole text is rendered before the platform call is made, so that call gets a complete file
  // or is not reached. values.options.node picks the DORINFO name and does nothing for the other
  // layouts.
  platform::ReplaceResult result = platform::write_drop_file(
      path, drop_file_name(layout, values.options.node), render(layout, values));
  switch (result.status) {
    case platform::ReplaceStatus::kOk:
      return std::nullopt;
    case platform::ReplaceStatus::kOpenFailed:
      return Failure{FailureKind::kCouldNotOpen, std::move(result.path)};
    case platform::ReplaceStatus::kWriteFailed:
      // Leaves the switch for the return below, so the function returns a Failure for any status
      // that is neither kOk nor kOpenFailed.
      break;
  }
  return Failure{FailureKind::kWriteFailed, std::move(result.path)};
}

}  // namespace doorutil
