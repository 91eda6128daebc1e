// The properties of converting between layouts, for the unit tests and the fuzzer: a file the
// program wrote reads back as the same file, and a value goes through any layout that carries
// it unchanged. Each check gives what went wrong, or nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "doorutil/drop_file.h"

namespace testing_support {

// The switches of a run that change what is written; node 0 is no /N.
struct Switches {
  bool alias = false;
  bool ansi = false;
  bool kit = false;
  int node = 0;
};

// The run's clock: 2026-12-22T00:00:00Z, as SOURCE_DATE_EPOCH gives it.
inline constexpr std::int64_t kClock = 1797897600;

// What the program writes as `out` from what it read as `from`.
inline std::string write_as(doorutil::Layout out, const doorutil::DropRead& read,
                            doorutil::Layout from, bool caller_ansi, const Switches& s,
                            doorutil::Date today) {
  converter::RunConfig options;
  options.from = from;
  options.alias = s.alias;
  options.kit = s.kit;
  options.node = s.node != 0 ? s.node : 1;
  options.node_given = s.node != 0;
  const doorutil::DropOptions o =
      converter::drop_options(options, read, s.ansi || caller_ansi, s.ansi, today, kClock);
  return render(out, derive_values(read.record, o));
}

// `text` read as `layout` with the switches' name choice and node.
inline doorutil::DropParse read_as(doorutil::Layout layout, std::string_view text,
                                   const Switches& s, doorutil::Date today) {
  doorutil::ReadRequest request;
  request.run.from = layout;
  request.run.node = s.node != 0 ? s.node : 1;
  request.today = today;
  request.clock = kClock;
  return doorutil::parse_drop(text, request, "x");
}

// A file written as `kind` from a CHAIN.TXT record (read with the switches' name choice), read
// back as `kind` and written again with the same switches, is the same file.
inline std::optional<std::string> rewrite_differs(const doorutil::Record& record,
                                                  doorutil::Layout kind, const Switches& s,
                                                  doorutil::Date today) {
  using doorutil::Layout;
  const doorutil::DropRead original{record, 0, {}};
  const std::string written = write_as(kind, original, Layout::kChain, record.ansi, s, today);
  doorutil::DropParse parse = read_as(kind, written, s, today);
  if (!parse.read) return doorutil::layout_name(kind, 1) + " written is not read back";
  const std::string again = write_as(kind, *parse.read, kind, parse.caller_ansi, s, today);
  if (again != written)
    return doorutil::layout_name(kind, 1) + " written again differs:\n" + written + "\n" + again;
  return std::nullopt;
}

// The values of a file of `layout` as read, before the name choice.
inline doorutil::LayoutRead values_of(doorutil::Layout layout, std::string_view text,
                                      doorutil::Date today) {
  Switches kept;
  kept.alias = true;
  doorutil::DropParse parse = read_as(layout, text, kept, today);
  return doorutil::read_layout(layout, parse.read ? parse.read->lines : std::vector<std::string>(),
                               today, kClock);
}

// The line that carries the name a layout is written with (the chosen name), as read: the
// real-name line of DOOR.SYS and TRIBBS.SYS, else the alias line.
inline std::string chosen_name(doorutil::Layout layout, const doorutil::Record& r) {
  const bool real = layout == doorutil::Layout::kDoorSys || layout == doorutil::Layout::kTribbs;
  return std::string(doorutil::without_trailing_spaces(real ? r.real_name : r.alias));
}

// Whether a layout written with the name choice `alias` keeps both names: DOOR.SYS and
// TRIBBS.SYS write the chosen name and the alias, DOOR32.SYS and DOORFILE.SR the real name and
// the chosen name.
inline bool keeps_both_names(doorutil::Layout layout, bool alias) {
  switch (layout) {
    case doorutil::Layout::kChain:
    case doorutil::Layout::kDoordrop:
      return true;
    case doorutil::Layout::kDoorSys:
    case doorutil::Layout::kTribbs:
      return !alias;
    case doorutil::Layout::kDoor32:
    case doorutil::Layout::kDoorfile:
      return alias;
    default:
      return false;
  }
}

// A number of the record as text: empty where the file left it empty.
inline std::string optional_text(const std::optional<std::int64_t>& n) {
  return n ? std::to_string(*n) : std::string();
}

// A number as a binary record of `via` holds it: EXITINFO.BBS's speed and counts in 16 bits,
// PCBOARD.SYS's speeds in five digits, USERS.SYS's counts in 16 bits.
inline std::string held(doorutil::Layout via, doorutil::Value value, const std::string& text) {
  using doorutil::Layout;
  using doorutil::Value;
  const std::int64_t n = doorutil::integer_value(text);
  const bool speed = value == Value::kConnectSpeed || value == Value::kPortSpeed;
  const bool count = value == Value::kUploads || value == Value::kDownloads ||
                     value == Value::kUploadK || value == Value::kDownloadK;
  if (via == Layout::kExitinfo && speed && n > 65535) return "57600";
  if (via == Layout::kPcboard && speed && n > 99999) return "57600";
  if (via == Layout::kExitinfo && count && n > 65535) return "65535";
  if (via == Layout::kUsers && (value == Value::kUploads || value == Value::kDownloads) &&
      n > 65535) {
    return "65535";
  }
  return text;
}

// The values of two files of `out` that both `via` and `out` carry, compared: what differs, or
// nothing.
inline std::optional<std::string> values_differ(doorutil::Layout out, std::string_view direct,
                                                std::string_view indirect, doorutil::Layout via,
                                                const Switches& s, doorutil::Date today) {
  using doorutil::Value;
  const doorutil::LayoutRead a = values_of(out, direct, today);
  const doorutil::LayoutRead b = values_of(out, indirect, today);
  const std::string route =
      doorutil::layout_name(via, 1) + " to " + doorutil::layout_name(out, 1) + ": ";
  auto both = [&](Value v) {
    return doorutil::value_line(via, v).has_value() && doorutil::value_line(out, v).has_value();
  };
  const doorutil::Record& x = a.record;
  const doorutil::Record& y = b.record;
  // BBSDEV.DRP carries the alias, not the chosen name: compared below where `via` keeps it; and
  // through BBSDEV.DRP without /X the real name is lost, as through any layout of one name.
  // DOORDROP.INI carries both names as read, whatever the name choice: compared below.
  const bool alias_only = out == doorutil::Layout::kBbsdev || out == doorutil::Layout::kDoordrop ||
                          (via == doorutil::Layout::kBbsdev && !s.alias);
  if (!alias_only && chosen_name(out, x) != chosen_name(out, y)) {
    return route + "the chosen name '" + chosen_name(out, x) + "' against '" + chosen_name(out, y) +
           "'";
  }
  const bool labels =
      keeps_both_names(via, s.alias) && doorutil::value_line(out, Value::kAlias).has_value();
  if (labels &&
      (doorutil::without_trailing_spaces(x.alias) != doorutil::without_trailing_spaces(y.alias) ||
       doorutil::without_trailing_spaces(x.real_name) !=
           doorutil::without_trailing_spaces(y.real_name))) {
    return route + "alias and real name '" + x.alias + "|" + x.real_name + "' against '" + y.alias +
           "|" + y.real_name + "'";
  }
  // /A states colour in every layout but CHAIN.TXT, whose line 14 is the caller's own.
  if (!s.ansi && both(Value::kAnsi) && x.ansi != y.ansi) return route + "ANSI";
  if (a.node != b.node) return route + "node";
  const bool local_a = x.local;
  // USERS.SYS holds the user alone: no connection, so no session local or remote.
  const bool connected = via != doorutil::Layout::kUsers && out != doorutil::Layout::kUsers;
  if (connected && local_a != y.local) return route + "local or remote";
  using R = doorutil::Record;
  // A value as text, an empty number as an empty text.
  struct Field {
    Value value;
    std::string (*get)(const R&);
    bool remote_only;
    Field(Value v, std::string R::*f, bool remote)
        : value(v), get(nullptr), remote_only(remote), text(f) {}
    Field(Value v, std::string (*g)(const R&), bool remote)
        : value(v), get(g), remote_only(remote) {}
    std::string R::*text = nullptr;
    std::string of(const R& r) const { return get != nullptr ? get(r) : r.*text; }
  };
  const Field fields[] = {
      {Value::kAge, &R::age, false},
      {Value::kLastLogon, &R::last_logon, false},
      {Value::kColumns, [](const R& r) { return optional_text(r.columns); }, false},
      {Value::kScreenLines, [](const R& r) { return optional_text(r.screen_lines); }, false},
      {Value::kTimeLeft, [](const R& r) { return optional_text(r.seconds_left); }, false},
      {Value::kDataDir, &R::data_dir, false},
      {Value::kGfilesDir, &R::gfiles_dir, false},
      {Value::kComPort, &R::com_port, true},
      {Value::kConnectSpeed, [](const R& r) { return std::to_string(r.connect_speed); }, true},
      {Value::kPortSpeed, [](const R& r) { return std::to_string(r.port_speed); }, true},
      {Value::kBoardName, &R::board_name, false},
      {Value::kSysopName, &R::sysop_name, false},
      {Value::kLogonTime, &R::logon_time, false},
      {Value::kUploads, &R::uploads, false},
      {Value::kDownloads, &R::downloads, false},
      {Value::kUploadK, &R::k_uploaded, false},
      {Value::kDownloadK, &R::k_downloaded, false},
      {Value::kParity, &R::parity, false},
      {Value::kCity, &R::city, false},
      {Value::kPhone, &R::phone, false},
      {Value::kPassword, &R::password, false},
  };
  // CALLINFO.BBS line 23 holds the columns, or the screen lines in the door-kit form: only that
  // one goes through it.
  const auto callinfo_lacks = [&](Value v) {
    return via == doorutil::Layout::kCallinfo &&
           v == (s.kit ? Value::kColumns : Value::kScreenLines);
  };
  for (const Field& f : fields) {
    if (!both(f.value) || (f.remote_only && local_a) || callinfo_lacks(f.value)) continue;
    // Numbers at the precision of their coarser layout: whole values.
    std::string p = f.of(x);
    std::string q = f.of(y);
    // BBSDEV.DRP and DOORDROP.INI never leave their board or sysop empty, which strict readers
    // refuse: an empty one comes back as the BBS software's name, or "Sysop".
    const bool fills = via == doorutil::Layout::kBbsdev || via == doorutil::Layout::kDoordrop;
    if (fills && p.empty() &&
        (f.value == Value::kBoardName || (f.value == Value::kSysopName && q == "Sysop"))) {
      continue;
    }
    // A binary record holds a number in its field: a speed past it as 57600, the largest
    // standard rate that fits, a count as the field's most.
    p = held(via, f.value, p);
    // BBSDEV.DRP's logoff time is at least a minute ahead, which strict readers require.
    if (via == doorutil::Layout::kBbsdev && f.value == Value::kTimeLeft &&
        doorutil::integer_value(p) < 60) {
      p = "60";
    }
    if (p != q) {
      return route + "line " + std::to_string(*doorutil::value_line(out, f.value)) + " '" + p +
             "' against '" + q + "'";
    }
  }
  if (both(Value::kUserNumber) && x.user_number != y.user_number) return route + "user number";
  if (both(Value::kSecurity) && x.security != y.security) return route + "security level";
  return std::nullopt;
}

// The bytes of a name a binary layout holds, 0 for a text layout.
inline std::size_t name_room(doorutil::Layout layout) {
  if (!doorutil::layout_facts(layout).binary()) return 0;
  const std::optional<int> line = doorutil::value_line(layout, doorutil::Value::kName);
  if (!line) return 0;
  const std::string empty(doorutil::layout_facts(layout).record_size, '\0');
  const std::optional<doorutil::FieldPlace> place = doorutil::field_place(layout, empty, *line);
  return place ? place->room : 0;
}

// Converting a CHAIN.TXT record to `out` through `via` gives every value that both `via` and
// `out` carry as converting it to `out` directly does. Through CHAIN.TXT only with /X: the name
// choice swaps the names on every pass.
inline std::optional<std::string> route_differs(const doorutil::Record& record,
                                                doorutil::Layout via, doorutil::Layout out,
                                                const Switches& s, doorutil::Date today) {
  using doorutil::Layout;
  const doorutil::DropRead original{record, 0, {}};
  const bool ansi = record.ansi;
  // DOORDROP.INI gives a caller of one name that name for both, and one of none the alias "?"
  // (strict readers refuse a file without one); a binary record holds as much of a name as its
  // field has room for.
  doorutil::DropRead named = original;
  if (const std::size_t room = name_room(via); room > 0) {
    for (std::string* name : {&named.record.alias, &named.record.real_name}) {
      if (name->size() > room) name->resize(room);
      name->resize(doorutil::without_trailing_spaces(*name).size());
    }
  }
  if (via == Layout::kDoordrop) {
    doorutil::Record& r = named.record;
    if (doorutil::without_trailing_spaces(r.real_name).empty()) r.real_name = r.alias;
    if (doorutil::without_trailing_spaces(r.alias).empty()) r.alias = r.real_name;
    if (doorutil::without_trailing_spaces(r.alias).empty()) r.alias = "?";
  }
  const std::string direct = write_as(out, named, Layout::kChain, ansi, s, today);
  const std::string file = write_as(via, original, Layout::kChain, ansi, s, today);
  doorutil::DropParse parse = read_as(via, file, s, today);
  if (!parse.read) return doorutil::layout_name(via, 1) + " written is not read back";
  const std::string indirect = write_as(out, *parse.read, via, parse.caller_ansi, s, today);
  return values_differ(out, direct, indirect, via, s, today);
}
// A record that every layout can hold, made from any record: plain decimal numbers, whole
// minutes left from 0 to 546, a last logon of at most 8 characters, an age from 1 to 99, columns of
// 80 or more and screen lines from 1 to 79 (CALLINFO.BBS tells them apart so), a parity of a letter
// and two digits, a local session marked on lines 20 and 21, names of at most 32 characters without
// spaces around them and in proper case, texts without control characters or spaces around them.
inline doorutil::Record holdable(const doorutil::Record& raw) {
  using doorutil::integer_value;
  doorutil::Record r = raw;
  auto text = [](std::string s, std::size_t most) {
    for (char& c : s) {
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '/' || c == '-';
      if (!plain) c = 'x';
    }
    if (s.size() > most) s.resize(most);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
  };
  auto number = [](std::string_view s, std::int64_t range) {
    const std::int64_t n = integer_value(s) % range;
    return std::to_string(n < 0 ? -n : n);
  };
  auto within = [](std::optional<std::int64_t> value, std::int64_t range) {
    const std::int64_t n = value.value_or(0) % range;
    return n < 0 ? -n : n;
  };
  r.alias = doorutil::properize(text(r.alias, 32));
  r.real_name = doorutil::properize(text(r.real_name, 32));
  r.alias = text(r.alias, 32);
  r.real_name = text(r.real_name, 32);
  r.age = std::to_string(integer_value(number(r.age, 99)) + 1);
  r.last_logon = text(r.last_logon, 8);  // DOOR.SYS holds a date in 8 bytes
  r.columns = within(r.columns, 200) + 80;
  r.screen_lines = within(r.screen_lines, 79) + 1;
  r.user_number =
      static_cast<std::int16_t>(integer_value(number(std::to_string(r.user_number), 30000)));
  r.security = static_cast<std::int16_t>(integer_value(number(std::to_string(r.security), 30000)));
  // BBSDEV.DRP writes a sysop's or co-sysop's level as the word, read back as 255.
  r.sysop = r.cosysop = false;
  // At most 546 minutes: CHAIN.TXT from another kind holds 32,767 seconds, as boards cap it.
  r.seconds_left = 60 * within(r.seconds_left, 546);
  r.gfiles_dir = text(r.gfiles_dir, 77);
  r.data_dir = text(r.data_dir, 77);
  r.connect_speed = within(r.connect_speed, 1000000) + 300;
  r.com_port = r.local ? "KB" : std::to_string(integer_value(number(r.com_port, 9)) + 1);
  r.port_speed = within(r.port_speed, 1000000) + 300;
  r.board_name = text(r.board_name, 77);
  r.sysop_name = text(r.sysop_name, 77);
  r.logon_time = std::to_string(60 * integer_value(number(r.logon_time, 1440)));
  for (auto f : {&doorutil::Record::k_uploaded, &doorutil::Record::uploads,
                 &doorutil::Record::k_downloaded, &doorutil::Record::downloads}) {
    r.*f = number(r.*f, 1000000);
  }
  unsigned p = 0;
  for (char c : r.parity) p = p * 31 + static_cast<unsigned char>(c);
  r.parity = std::string{"NEOMS"[p % 5], static_cast<char>('5' + p / 5 % 4),
                         static_cast<char>('1' + p / 20 % 2)};
  r.city = text(r.city, 77);
  return r;
}

}  // namespace testing_support
