// The one table of values: --layout's keys, --json's values and the settings.
#include "doorutil/values.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "doorutil/environment.h"
#include "doorutil/layouts/line.h"

namespace doorutil {
namespace {

using layouts::num;
using R = Record;
using V = DropValues;
using F = Explained;
using Kind = ExplainValue::Kind;

ExplainValue null() {
  return ExplainValue{};
}
ExplainValue truth(bool value) {
  return ExplainValue{{}, Kind::kTruth, value};
}
ExplainValue number(std::int64_t value) {
  return ExplainValue{{}, Kind::kNumber, false, value};
}
ExplainValue text(std::string value) {
  return ExplainValue{{}, Kind::kText, false, 0, std::move(value)};
}
// A field of the record as read, or null where the file does not carry it.
ExplainValue text_of(const F& f, Value v, std::string R::*field) {
  return f.carries(v) ? text(f.read.record.*field) : null();
}
ExplainValue number_of(const F& f, Value v, std::string R::*field) {
  return f.carries(v) ? number(integer_value(f.read.record.*field)) : null();
}
ExplainValue number_of(const F& f, Value v, std::int64_t n) {
  return f.carries(v) ? number(n) : null();
}

// The names a run writes: the chosen one, and the other as read.
std::string chosen(const V& v) {
  return v.chosen_as_read;
}
std::string other(const V& v) {
  return std::string(without_trailing_spaces(v.other));
}

// The one line of a layout that holds either the screen lines or, from 80 up, the columns.
std::int64_t screen_line(const F& f) {
  const std::optional<int> line = value_line(f.layout, Value::kColumns);
  return line && *line <= f.count() ? integer_value(f.line(*line)) : 0;
}

// A directory value as a DOS door sees it, with --dos-path.
ExplainValue directory(const F& f, Value v, std::string R::*field) {
  ExplainValue d = text_of(f, v, field);
  if (d.kind == Kind::kText) d.text = dos_path(d.text, f.run.dos_paths);
  return d;
}

// A line of the layout's own, as read; null where the file lacks it or it is empty.
template <const std::string_view& kKey>
ExplainValue own_line(const F& f) {
  for (const OwnLine& own : f.rules.own_lines) {
    if (own.key != kKey || own.line > f.count()) continue;
    const std::string_view t = without_trailing_spaces(f.line(own.line));
    return t.empty() ? null() : text(std::string(t));
  }
  return null();
}
constexpr std::string_view kLogoffTime = "logoff_time";
constexpr std::string_view kCharset = "charset";
constexpr std::string_view kLanguage = "language";
constexpr std::string_view kUserKey = "user_key";
constexpr std::string_view kTerminal = "terminal";

const std::array<ValueRow, 47> kRows = {{
    {"local", Value::kComPort, nullptr, [](const V& v) { return v.local; },
     [](const F& f) { return truth(f.local); }},
    {"com_port", Value::kComPort, layouts::write_com_port_or_0, nullptr,
     [](const F& f) { return f.local ? null() : number(integer_value(f.read.record.com_port)); }},
    {"connect_speed", Value::kConnectSpeed, [](const V& v) { return num(v.connect_speed); },
     nullptr,
     [](const F& f) {
       return f.local ? null() : number_of(f, Value::kConnectSpeed, f.read.record.connect_speed);
     }},
    {"port_speed", Value::kPortSpeed, [](const V& v) { return num(v.port_speed); }, nullptr,
     [](const F& f) {
       return f.local ? null() : number_of(f, Value::kPortSpeed, f.read.record.port_speed);
     }},
    {"baud", Value::kPortSpeed, [](const V& v) { return num(v.port_speed); }},
    {"node", Value::kNode, layouts::write_node, nullptr, [](const F& f) { return number(f.node); }},
    {"user_number", Value::kUserNumber, layouts::write_user_number, nullptr,
     [](const F& f) {
       // A key gives a user number unless it is empty.
       const bool carried =
           f.carries(Value::kUserNumber) &&
           (!f.rules.user_key ||
            !without_trailing_spaces(f.line(*value_line(f.layout, Value::kUserNumber))).empty());
       return carried ? number(f.read.record.user_number) : null();
     }},
    {"alias", Value::kAlias, [](const V& v) { return v.alias_name; }, nullptr,
     [](const F& f) {
       return f.carries(Value::kName) ? text(f.read.record.alias)
                                      : text_of(f, Value::kAlias, &R::alias);
     }},
    {"real_name", Value::kRealName, [](const V& v) { return v.real_name; }, nullptr,
     [](const F& f) {
       return f.carries(Value::kName) ? text(f.read.record.real_name)
                                      : text_of(f, Value::kRealName, &R::real_name);
     }},
    {"chosen_name", Value::kName, chosen},
    {"other_name", Value::kName, other},
    {"first_name", Value::kName, layouts::first_name},
    {"last_name", Value::kName, layouts::last_name},
    {"age", Value::kAge, [](const V& v) { return layouts::number_text(v.record->age); }, nullptr,
     [](const F& f) {
       // A birth date gives an age only where it can be read; an empty age line gives none.
       return !f.rules.exact && f.read.record.age.empty() ? null()
                                                          : number_of(f, Value::kAge, &R::age);
     }},
    {"birth_date", Value::kAge, layouts::birth_date},
    {"security_level", Value::kSecurity, layouts::write_security, nullptr,
     [](const F& f) {
       return f.carries(Value::kSecurity) ? number(f.read.record.security) : null();
     }},
    {"seconds_left", Value::kTimeLeft, [](const V& v) { return num(v.seconds_left); }, nullptr,
     [](const F& f) {
       return number_of(f, Value::kTimeLeft, f.read.record.seconds_left.value_or(0));
     }},
    {"minutes_left", Value::kTimeLeft, layouts::write_minutes_left},
    {"ansi", Value::kAnsi, nullptr, [](const V& v) { return v.options.ansi; },
     [](const F& f) { return f.carries(Value::kAnsi) ? truth(f.read.record.ansi) : null(); }},
    {"screen_lines", Value::kScreenLines, [](const V& v) { return num(v.screen_lines); }, nullptr,
     [](const F& f) {
       if (!f.rules.one_screen_line)
         return number_of(f, Value::kScreenLines, f.read.record.screen_lines.value_or(0));
       const std::int64_t n = screen_line(f);
       return n >= 1 && n < 80 ? number(n) : null();
     }},
    {"columns", Value::kColumns, [](const V& v) { return num(v.columns); }, nullptr,
     [](const F& f) {
       if (!f.rules.one_screen_line)
         return number_of(f, Value::kColumns, f.read.record.columns.value_or(0));
       const std::int64_t n = screen_line(f);
       return n >= 80 ? number(n) : null();
     }},
    {"last_logon", Value::kLastLogon, [](const V& v) { return v.record->last_logon; }, nullptr,
     [](const F& f) { return text_of(f, Value::kLastLogon, &R::last_logon); }},
    {"data_dir", Value::kDataDir, [](const V& v) { return v.record->data_dir; }, nullptr,
     [](const F& f) { return directory(f, Value::kDataDir, &R::data_dir); }},
    {"gfiles_dir", Value::kGfilesDir, [](const V& v) { return v.record->gfiles_dir; }, nullptr,
     [](const F& f) { return directory(f, Value::kGfilesDir, &R::gfiles_dir); }},
    {"board_name", Value::kBoardName, [](const V& v) { return v.record->board_name; }, nullptr,
     [](const F& f) { return text_of(f, Value::kBoardName, &R::board_name); }},
    {"sysop_name", Value::kSysopName, [](const V& v) { return v.record->sysop_name; }, nullptr,
     [](const F& f) { return text_of(f, Value::kSysopName, &R::sysop_name); }},
    {"logon_time", Value::kLogonTime,
     [](const V& v) { return layouts::number_text(v.record->logon_time); }, nullptr,
     [](const F& f) {
       return f.rules.logon_time_may_be_absent && f.read.record.logon_time.empty()
                  ? null()
                  : number_of(f, Value::kLogonTime, &R::logon_time);
     }},
    {"logon_clock", Value::kLogonTime,
     [](const V& v) { return layouts::clock_time(v.record->logon_time); }},
    {"uploads", Value::kUploads, [](const V& v) { return num(v.uploads); }, nullptr,
     [](const F& f) { return number_of(f, Value::kUploads, &R::uploads); }},
    {"downloads", Value::kDownloads, [](const V& v) { return num(v.downloads); }, nullptr,
     [](const F& f) { return number_of(f, Value::kDownloads, &R::downloads); }},
    {"k_uploaded", Value::kUploadK, [](const V& v) { return num(v.k_uploaded); }, nullptr,
     [](const F& f) { return number_of(f, Value::kUploadK, &R::k_uploaded); }},
    {"k_downloaded", Value::kDownloadK, [](const V& v) { return num(v.k_downloaded); }, nullptr,
     [](const F& f) { return number_of(f, Value::kDownloadK, &R::k_downloaded); }},
    {"parity", Value::kParity, [](const V& v) { return v.record->parity; }, nullptr,
     [](const F& f) { return text_of(f, Value::kParity, &R::parity); }},
    {"city", Value::kCity, [](const V& v) { return v.record->city; }, nullptr,
     [](const F& f) { return text_of(f, Value::kCity, &R::city); }},
    {"phone", Value::kPhone, [](const V& v) { return v.record->phone; }, nullptr,
     [](const F& f) { return text_of(f, Value::kPhone, &R::phone); }},
    {"password", Value::kPassword, [](const V& v) { return v.record->password; }, nullptr,
     [](const F& f) { return text_of(f, Value::kPassword, &R::password); }},
    {"comm_type", Value::kCommType, [](const V& v) { return v.connection.door32_type; }, nullptr,
     [](const F& f) {
       return number_of(f, Value::kCommType, integer_value(f.read.record.connection.door32_type));
     }},
    {"handle", Value::kCommHandle, [](const V& v) { return v.connection.door32_handle; }, nullptr,
     [](const F& f) {
       return number_of(f, Value::kCommHandle,
                        integer_value(f.read.record.connection.door32_handle));
     }},
    {"bbs_software", Value::kBbsSoftware, [](const V& v) { return v.record->bbs_software; },
     nullptr, [](const F& f) { return text_of(f, Value::kBbsSoftware, &R::bbs_software); }},
    {"logoff_time", Value::kTimeLeft, layouts::logoff_time, nullptr, own_line<kLogoffTime>},
    {"charset", Value::kCharset, [](const V& v) { return v.record->charset; }, nullptr,
     own_line<kCharset>},
    {"language", Value::kLanguage, [](const V& v) { return v.record->language; }, nullptr,
     own_line<kLanguage>},
    {"user_key", Value::kUserNumber, layouts::write_user_key, nullptr, own_line<kUserKey>},
    {"terminal", Value::kNone, [](const V&) { return std::string(); }, nullptr,
     own_line<kTerminal>},
    {"rip", Value::kRip, nullptr, [](const V& v) { return v.record->rip; },
     [](const F& f) { return truth(f.read.record.rip); }},
    {"connection", Value::kConnection, [](const V& v) { return v.connection.type; }, nullptr,
     [](const F& f) { return text(connection_of(f.read.record, f.local, std::nullopt).type); }},
    {"connection_parameter", Value::kConnection, [](const V& v) { return v.connection.parameter; },
     nullptr,
     [](const F& f) {
       const Connection c = connection_of(f.read.record, f.local, std::nullopt);
       return c.parameter.empty() ? null() : text(c.parameter);
     }},
}};

constexpr std::array<Setting, 8> kSettings = {{
    {Value::kCity, env::kCity, Placeholders::kDefaultCity, &R::city},
    {Value::kPassword, env::kPassword, Placeholders::kDefaultPassword, &R::password},
    {Value::kPhone, env::kPhone, Placeholders::kDefaultPhone, &R::phone},
    {Value::kBoardName, env::kBoard, "", &R::board_name},
    {Value::kSysopName, env::kSysop, "", &R::sysop_name},
    {Value::kBbsSoftware, env::kBbsSoftware, Placeholders::kDefaultSoftware, &R::bbs_software},
    {Value::kCharset, env::kCharset, Placeholders::kDefaultCharset, &R::charset},
    {Value::kLanguage, env::kLanguage, Placeholders::kDefaultLanguage, &R::language},
}};

}  // namespace

std::span<const ValueRow> value_rows() {
  return kRows;
}

const ValueRow* find_value(std::string_view key) {
  for (const ValueRow& row : kRows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

std::span<const Setting> settings() {
  return kSettings;
}

}  // namespace doorutil
