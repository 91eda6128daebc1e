// DOORDROP.INI: named values in sections, KEY=value, for doors of 2026 and later.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/environment.h"
#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// The largest number the layout's int type holds.
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Clamping keeps a written number within what plain_number accepts on reading: -5 is written as
// "0", and 3000000000 as "2147483647".
std::string count(std::int64_t n) {
  return num(std::clamp<std::int64_t>(n, 0, kIntMax));
}

// A number as the layout writes one: decimal digits without sign or leading zeros.
bool plain_number(std::string_view text) {
  // "0" passes, while "", "-1" and "007" do not. Ten digits is the length of 2147483647, so the
  // size test bounds the text before it is converted, and the last test turns away ten-digit
  // numbers above that, such as 2147483648.
  return all_digits(text) && !text.empty() && (text.size() == 1 || text[0] != '0') &&
         text.size() <= 10 && integer_value(text) <= kIntMax;
}

// A text, or the fallback where it holds nothing but white space and no-break spaces: what a
// required text falls back to, before "?".
std::string filled(std::string_view text, std::string_view fallback) {
  // The scan goes by bytes and knows the no-break space in both character sets, since the text may
  // be in either.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // 0xFF is the no-break space of CP437.
    if (c == ' ' || c == '\t' || c == '\xFF') continue;
    // In UTF-8 the no-break space is the pair C2 A0. The index is tested before the second byte is
    // looked at, and a C2 followed by anything else counts as text.
    if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      // Steps over the second byte of the pair; the loop's own step then passes the first.
      ++i;
      continue;
    }
    // One visible character is enough, and the text is returned whole, with any spaces around it.
    return std::string(text);
  }
  // The fallback is not tested in turn, so the result can be blank when both are.
  return std::string(fallback);
}

// The other name, where a caller has one name: none for the "?" of a required name written
// without one.
std::string_view other_name(std::string_view name) {
  // The result is a view of the caller's string, so it must be used or copied while that string
  // lives; filled and the assignments in finish copy it at once.
  return name == "?" ? std::string_view() : name;
}

// How the caller is connected, as COMM_TYPE names it, and the handle or port that goes with it.
struct Comm {
  // One of the names that warn lists in kTypes, not the name the Connection uses: "winserial"
  // there is "serial" here.
  std::string type;
  // Set for socket, telnet and serial, and empty for the rest.
  std::string handle;
  // Set for fossil and uart alone, so a handle and a port are not both given.
  std::string port;
};

// COMM_TYPE, COMM_HANDLE and COMM_PORT each call this and take one field, which keeps the three
// lines in agreement. The tests run from the most definite to the least, and a connection that
// lacks what its type needs falls through towards "stdio".
Comm comm_of(const V& v) {
  // A local session wins over any connection that is set, and has neither handle nor port.
  if (v.local) return {"local", {}, {}};
  const Connection& c = v.connection;
  // True when the connection was chosen by option. It then overrules what the source file says,
  // both for telnet below and for the COM port further down.
  const bool given = v.options.run.comm.has_value();
  // Only digits make a handle, so the -1 that some boards write for standard input and output is
  // none.
  const bool handle = all_digits(c.parameter) && !c.parameter.empty();
  if (c.type == "socket" && handle) {
    // DOOR32.SYS's type 2 is a socket of raw Telnet; --comm=socket:N one of terminal bytes.
    const bool telnet = !given && integer_value(v.record->connection.door32_type) == 2;
    return {telnet ? "telnet" : "socket", c.parameter, {}};
  }
  // Both spellings of a serial line give the one name the layout has; the reader of COMM_TYPE
  // turns it back into "winserial".
  if ((c.type == "serial" || c.type == "winserial") && handle) return {"serial", c.parameter, {}};
  // A port the layout's int holds; any other is none.
  const auto port_of = [](std::int64_t n) { return n >= 1 && n <= kIntMax; };
  // The digits are tested before the conversion. Port 0 fails port_of, and the connection then
  // drops to the cases below.
  if ((c.type == "fossil" || c.type == "uart") && handle && port_of(integer_value(c.parameter))) {
    // Going through the number drops leading zeros: "03" is written as "3", which plain_number
    // needs.
    return {c.type, {}, num(integer_value(c.parameter))};
  }
  // A COM port of a layout that names no connection: a DOS door's FOSSIL.
  const Layout from = v.options.run.from;
  // A layout with a line for either value has already said how the caller is connected, so its COM
  // port is not taken as a hint. CHAIN.TXT and DOOR.SYS have neither line; DOOR32.SYS has a comm
  // type.
  const bool com_layout =
      !value_line(from, Value::kConnection) && !value_line(from, Value::kCommType);
  const std::int64_t port = integer_value(v.record->com_port);
  // A CHAIN.TXT with "1" on its port line ends here as fossil with port 1, unless a connection was
  // given by option.
  if (!given && com_layout && port_of(port)) return {"fossil", {}, num(port)};
  return {"stdio", {}, {}};
}

// USER_KEY: the user number, else the chosen name, every character but letters, digits, "-", "_"
// and "." written as "_", at most 64 of them.
std::string user_key(const V& v) {
  // The user number as USER_NUMBER gives it.
  std::string key = v.has_user_number ? count(v.record->user_number) : v.chosen_as_read;
  // It works byte by byte, so "Jo Ann" becomes "Jo_Ann" and a letter of two bytes in UTF-8 becomes
  // "__".
  for (char& c : key) {
    // The ranges are spelled out so that the locale has no say in what counts as a letter.
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!allowed) c = '_';
  }
  // The cut comes after the replacement, when every byte left is plain ASCII, so it cannot split a
  // character.
  if (key.size() > 64) key.resize(64);
  return key;
}

void read_count(std::string_view t, std::int64_t& to) {
  // A malformed number leaves the old value in place instead of setting it to 0.
  if (plain_number(t)) to = integer_value(t);
}

// [file] stands first because warn objects to any other first section. Some readers build on
// earlier ones: COMM_CHARSET yields to FILE_UTF8, TERM_RIP adds to TERM_TYPE, and X_SBBS_LEVEL
// yields to X_CHAINCONV_LEVEL. Numbers that plain_number turns away are skipped, so the value from
// start or the record's default stands.
const std::array<Line, 26> kDoordrop = {
    keyed(
        "file", "FILE_UTF8", Value::kNone,
        [](const V& v) -> std::string { return utf8_charset(v.record->charset) ? "1" : ""; },
        [](std::string_view t, Reading& r) {
          // "0" or a malformed value changes nothing, which leaves the CP437 that start set.
          if (plain_number(t) && integer_value(t) != 0) r.record().charset = "UTF-8";
        }),
    keyed(
        "file", "FILE_TIME", Value::kNone, [](const V& v) { return v.options.local_time; },
        [](std::string_view, Reading&) {}, true),
    keyed(
        "system", "SYS_SOFTWARE", Value::kBbsSoftware, software,
        [](std::string_view t, Reading& r) { r.record().bbs_software = std::string(t); }, true),
    keyed(
        "system", "SYS_NAME", Value::kBoardName,
        [](const V& v) { return filled(v.record->board_name, software(v)); },
        [](std::string_view t, Reading& r) { r.record().board_name = std::string(t); }, true),
    keyed(
        "system", "SYS_OP", Value::kSysopName,
        [](const V& v) { return filled(v.record->sysop_name, "Sysop"); },
        [](std::string_view t, Reading& r) { r.record().sysop_name = std::string(t); }, true),
    keyed(
        "system", "SYS_NODE_NUM", Value::kNode, write_node,
        [](std::string_view t, Reading& r) {
          if (plain_number(t)) read_node(t, r);
        },
        true),
    keyed(
        "comm", "COMM_TYPE", Value::kConnection, [](const V& v) { return comm_of(v).type; },
        [](std::string_view t, Reading& r) {
          Connection& c = r.record().connection;
          // Set for every value, so any type but "local" makes the session remote, an unknown one
          // too.
          r.record().local = t == "local";
          if (t == "socket" || t == "telnet") {
            c.type = "socket";
            // Both names share the type "socket", and this field alone keeps them apart: comm_of
            // looks for the 2 to write "telnet" again.
            c.door32_type = t == "telnet" ? "2" : "0";
          } else if (t == "serial") {
            c.type = "winserial";
          } else if (t == "fossil" || t == "uart" || t == "stdio") {
            // An unknown type, like "local", leaves the connection type as it was.
            c.type = std::string(t);
          }
        },
        true),
    keyed(
        "comm", "COMM_HANDLE", Value::kCommHandle, [](const V& v) { return comm_of(v).handle; },
        [](std::string_view t, Reading& r) {
          // The handle is kept as text, so it is not held to the range or the leading-zero rule of
          // plain_number.
          if (!all_digits(t) || t.empty()) return;
          // Stored twice: comm_of takes the parameter, while DOOR32.SYS is written from
          // door32_handle. finish sets the second back to "0" for connections without a handle.
          r.record().connection.parameter = std::string(t);
          r.record().connection.door32_handle = std::string(t);
        }),
    keyed(
        "comm", "COMM_PORT", Value::kComPort, [](const V& v) { return comm_of(v).port; },
        [](std::string_view t, Reading& r) {
          // Kept in the reading until finish, which copies it to the connection if the type is
          // fossil or uart. Port 0 is skipped.
          if (plain_number(t) && integer_value(t) >= 1) r.com_port = integer_value(t);
        }),
    keyed(
        "comm", "COMM_CHARSET", Value::kCharset,
        [](const V& v) -> std::string {
          return utf8_charset(v.record->charset) ? "UTF-8" : "CP437";
        },
        [](std::string_view t, Reading& r) {
          // FILE_UTF8=1 wins: with the charset already UTF-8, a COMM_CHARSET of CP437 is passed
          // over.
          if (!utf8_charset(r.record().charset)) r.record().charset = std::string(t);
        }),
    keyed(
        "comm", "COMM_RATE", Value::kConnectSpeed,
        [](const V& v) { return v.local ? std::string() : count(v.connect_speed); },
        [](std::string_view t, Reading& r) { read_count(t, r.connect); }),
    keyed(
        "user", "USER_ALIAS", Value::kAlias,
        [](const V& v) { return filled(v.alias_name, other_name(v.real_name)); },
        [](std::string_view t, Reading& r) { r.record().alias = std::string(t); }, true),
    keyed(
        "user", "USER_NUMBER", Value::kUserNumber,
        [](const V& v) { return count(v.has_user_number ? v.record->user_number : 0); },
        [](std::string_view t, Reading& r) {
          if (plain_number(t)) read_user_number(t, r);
        },
        true),
    keyed(
        "user", "USER_KEY", Value::kNone, user_key, [](std::string_view, Reading&) {}, true),
    keyed(
        "user", "USER_ROLE", Value::kNone,
        [](const V& v) -> std::string {
          // A security level of 255 makes a sysop even where the record's own flag is off.
          return v.record->sysop || v.record->security == 255 ? "sysop" : "user";
        },
        [](std::string_view t, Reading& r) {
          // Both flags are assigned, so a role of "user" clears them.
          r.record().sysop = t == "sysop";
          r.record().cosysop = t == "cosysop";
        }),
    keyed(
        "user", "USER_REALNAME", Value::kRealName,
        // The reader takes one name for both; so does the writer, and a file reads back as itself.
        [](const V& v) { return filled(v.real_name, other_name(v.alias_name)); },
        [](std::string_view t, Reading& r) { r.record().real_name = std::string(t); }),
    keyed(
        "user", "USER_LOCATION", Value::kCity,
        [](const V& v) {
          // Not the placeholder other layouts get: a location only where one is known.
          const bool known = v.record->city != Placeholders::kDefaultCity;
          return known ? v.record->city : std::string();
        },
        [](std::string_view t, Reading& r) { r.record().city = std::string(t); }),
    keyed(
        "user", "USER_BIRTHDATE", Value::kAge,
        [](const V& v) {
          const std::optional<Date> born = birth_date_of(v);
          if (!born) return std::string();
          const Date& d = *born;
          // A year below 1000 is padded in front, 987 to "0987", because the reader expects ten
          // characters with dashes at fixed places.
          std::string year = num(d.year);
          while (year.size() < 4) year.insert(0, "0");
          return year + "-" + two(d.month) + "-" + two(d.day);
        },
        [](std::string_view t, Reading& r) {
          // YYYY-MM-DD, read as DOOR.SYS reads mm/dd/yyyy.
          if (t.size() != 10 || t[4] != '-' || t[7] != '-') return;
          // "1985-03-07" becomes "03/07/1985". The length and dash tests above keep these substr
          // calls in range; whether the parts form a date is left to read_birth_date.
          const std::string us = std::string(t.substr(5, 2)) + "/" + std::string(t.substr(8, 2)) +
                                 "/" + std::string(t.substr(0, 4));
          read_birth_date(us, r);
        }),
    keyed(
        "terminal", "TERM_COLS", Value::kColumns, [](const V& v) { return count(v.columns); },
        [](std::string_view t, Reading& r) {
          if (plain_number(t)) r.record().columns = integer_value(t);
        }),
    keyed(
        "terminal", "TERM_ROWS", Value::kScreenLines,
        [](const V& v) { return count(v.screen_lines); },
        [](std::string_view t, Reading& r) {
          if (plain_number(t)) r.record().screen_lines = integer_value(t);
        }),
    keyed(
        "terminal", "TERM_TYPE", Value::kAnsi,
        [](const V& v) -> std::string { return v.options.ansi ? "ansi" : "dumb"; },
        [](std::string_view t, Reading& r) { r.record().ansi = t == "ansi" || t == "avatar"; }),
    keyed(
        "terminal", "TERM_RIP", Value::kRip,
        [](const V& v) -> std::string { return v.record->rip ? "unknown" : ""; },
        [](std::string_view t, Reading& r) {
          // Any text at all means RIP, "unknown" included, and RIP brings ANSI with it. It has to
          // follow TERM_TYPE, whose reader assigns ansi outright and would clear it again for
          // "dumb".
          if (!t.empty()) r.record().rip = r.record().ansi = true;
        }),
    keyed(
        "session", "TIME_LEFT", Value::kTimeLeft, [](const V& v) { return count(v.seconds_left); },
        [](std::string_view t, Reading& r) {
          if (plain_number(t)) r.record().seconds_left = integer_value(t);
        }),
    keyed(
        "x-chainconv", "X_CHAINCONV_LEVEL", Value::kSecurity,
        [](const V& v) { return count(v.record->security); },
        [](std::string_view t, Reading& r) {
          if (plain_number(t)) read_security(t, r);
        }),
    // Synchronet's own level, read where chainconv's is not there.
    keyed(
        "x-sbbs", "X_SBBS_LEVEL", Value::kNone, [](const V&) { return std::string(); },
        [](std::string_view t, Reading& r) {
          // A level of 0 is taken as none read yet, so this entry must stay after
          // X_CHAINCONV_LEVEL.
          if (plain_number(t) && r.record().security == 0) read_security(t, r);
        }),
    keyed(
        "preferences", "PREF_EXPERT", Value::kNone, [](const V&) { return std::string(); },
        [](std::string_view, Reading&) {}),
};

// Lacking: no limit on the time.
void start(Reading& r) {
  // Set before any line is read, so it stands when TIME_LEFT is absent or malformed.
  r.record().seconds_left = kNoLimitSeconds;
  r.record().charset = "CP437";
}

// One name read gives both, but the "?" of a required name written without one; a socket or
// serial line without its handle is standard input and output; a FOSSIL or UART port is the COM
// port.
void finish(Reading& r) {
  Record& record = r.record();
  // An alias of "?" gives an empty real name here, not a second "?".
  if (record.real_name.empty()) record.real_name = other_name(record.alias);
  // The real name may just have been filled from the alias, but then the alias was not empty and
  // this line does nothing.
  if (record.alias.empty()) record.alias = other_name(record.real_name);
  Connection& c = record.connection;
  // The reader put COMM_PORT in the reading, and comm_of looks for it in the parameter.
  if (c.type == "fossil" || c.type == "uart") c.parameter = num(r.com_port);
  // This must come before the next line, so that a socket or serial line turned into stdio also
  // has its DOOR32.SYS handle set to "0".
  if ((c.type == "socket" || c.type == "winserial") && c.parameter.empty()) c.type = "stdio";
  if (c.type == "stdio" || c.type == "fossil" || c.type == "uart") c.door32_handle = "0";
}

// What strict readers refuse a file for, line by line and for the file.
void warn(const Explained& file, std::vector<LineWarning>& out) {
  constexpr std::string_view kRefused = "; strict readers refuse the file";
  constexpr std::array<std::string_view, 10> kNumbers = {
      "FILE_UTF8",   "SYS_NODE_NUM", "COMM_HANDLE", "COMM_PORT", "COMM_RATE",
      "USER_NUMBER", "TERM_COLS",    "TERM_ROWS",   "TIME_LEFT", "X_CHAINCONV_LEVEL"};
  constexpr std::array<std::string_view, 7> kTypes = {"local",  "stdio",  "socket", "telnet",
                                                      "serial", "fossil", "uart"};
  // The views point into the file's own lines, so they hold only as long as the file does.
  std::vector<std::string_view> keys;
  // Stays empty when there is no COMM_TYPE, which the tests below treat as a remote caller.
  std::string_view type;
  bool sections = false;
  for (int n = 1; n <= file.count(); ++n) {
    const std::string_view line = file.line(n);
    if (line.size() > 255) out.push_back({n, "over 255 bytes; readers may cut it"});
    if (line.starts_with('[')) {
      // Only the first section is tested, and by exact match: "[FILE]" is warned about too.
      if (!sections && line != "[file]") out.push_back({n, "the first section is not [file]"});
      sections = true;
      continue;
    }
    const std::size_t eq = line.find('=');
    // A comment line can hold an equals sign, as "; a=b" does, so the first character is tested as
    // well. Lines without one are passed over silently.
    if (eq == std::string_view::npos || line.starts_with(';') || line.starts_with('#')) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    // Keys are compared by case and across sections. A repeat is skipped whole: its value is not
    // checked, and a second COMM_TYPE does not replace the type the first one set.
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
      out.push_back({n, std::string(key) + " again; readers take the first"});
      continue;
    }
    keys.push_back(key);
    const bool number = std::find(kNumbers.begin(), kNumbers.end(), key) != kNumbers.end();
    if (number && !plain_number(value)) {
      out.push_back({n, "not a number without sign or leading zeros" + std::string(kRefused)});
    }
    // "0" is a well-formed number and passes the test above, so node 0 needs its own.
    if (key == "SYS_NODE_NUM" && value == "0") out.push_back({n, "node 0" + std::string(kRefused)});
    if (key == "COMM_TYPE") {
      // Kept even when the name is unknown; the keys of a remote caller are then asked for.
      type = value;
      if (std::find(kTypes.begin(), kTypes.end(), value) == kTypes.end()) {
        out.push_back({n, "not a connection type" + std::string(kRefused)});
      }
    }
    if (key == "COMM_CHARSET" && value != "CP437" && value != "UTF-8") {
      out.push_back({n, "not CP437 or UTF-8; door kits that take only CP437 refuse the file"});
    }
    // Found anywhere in the key, so USER_PASSWORD and PASSWORD_HINT both count.
    if (key.find("PASSWORD") != std::string_view::npos) {
      out.push_back({n, "a password; DOORDROP.INI carries none"});
    }
  }
  // The keys every file has, and those a caller's connection needs.
  std::vector<std::string_view> needed = {"FILE_TIME", "SYS_SOFTWARE", "SYS_NAME",
                                          "SYS_OP",    "SYS_NODE_NUM", "COMM_TYPE"};
  // A local session can do without these keys. A missing or unknown type cannot, so one absent
  // COMM_TYPE may bring several of these warnings with it.
  if (type != "local") {
    needed.insert(needed.end(), {"COMM_CHARSET", "USER_ALIAS", "USER_NUMBER", "USER_KEY",
                                 "TERM_TYPE", "TERM_ROWS", "TERM_COLS"});
  }
  if (type == "socket" || type == "telnet" || type == "serial") needed.push_back("COMM_HANDLE");
  if (type == "fossil" || type == "uart") needed.push_back("COMM_PORT");
  for (std::string_view key : needed) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      out.push_back({0, "no " + std::string(key) + std::string(kRefused)});
    }
  }
}

}  // namespace

// Start, the readers and finish work as one: start sets what an absent key means, and finish
// settles what depends on several keys, so it cannot be done in a single reader.
const Entry kDoordropIni{.letter = '\0',
                         .lines = kDoordrop,
                         .file_name = "DOORDROP.INI",
                         .name = "doordrop.ini",
                         .fewest = 1,
                         .limits = {},
                         .start = start,
                         .finish = finish,
                         .keyed = true,
                         .dated = true,
                         .clocked = true,
                         .local_time = true,
                         // Any name that ends in .INI, as its doors take it.
                         .announced_in = env::kDoordropIni,
                         .announced_name =
                             [](std::string_view name) {
                               // More than four characters are needed, so ".INI" alone is no name
                               // while "a.ini" is. The test also keeps size() - 4 from wrapping
                               // round on a short name.
                               return name.size() > 4 &&
                                      same_case_blind(name.substr(name.size() - 4), ".INI");
                             },
                         .bad_announcement = FailureKind::kBadDoordropIni,
                         .help = "Make DOORDROP.INI.",
                         .hint_rank = 10,
                         .warn = warn,
                         .explain = {.takes_lf = true}};

}  // namespace doorutil::layouts
