// CHAIN.TXT: WWIV's 32 lines, read exactly as the board wrote them.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// Whether a line marks a local session: "KB" on the connect speed or COM port line.
bool keyboard(std::string_view t) {
  return t == "KB";
}

std::string one_or_zero(bool b) {
  return b ? "1" : "0";
}

// The door-kit form marks a local session "KB" on both lines 20 and 21.
std::string keyboard_for_kits(std::string_view read, const V& v) {
  return v.options.run.kit && v.local ? std::string("KB") : std::string(read);
}

// CHAIN.TXT, read exactly as the board wrote it; written from a file of its own kind as read, but
// for the names, the numbers the integer rule reads, and what the door-kit form changes. The
// door-kit form puts the chosen name on line 3 and the other one on line 2, both unpadded.
const std::array<Line, kChainLines> kChain = {
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number,  // 1
                kAlways),
    Line{.name = "alias",  // 2
         .value = Value::kAlias,
         .field = &Record::alias,
         .make =
             [](const V& v) {
               if (!v.options.run.kit) return v.chosen;
               return v.options.run.alias ? v.real_name : v.alias_name;
             },
         .rewrite = kAlways},
    Line{.name = "real name",  // 3
         .value = Value::kRealName,
         .field = &Record::real_name,
         .make = [](const V& v) { return v.options.run.kit ? v.chosen_as_read : v.other; },
         .rewrite = kAlways},
    field("call sign", Value::kNone, &Record::call_sign, kOnKit),      // 4
    counted("age", Value::kAge, &Record::age),                         // 5
    field("sex", Value::kNone, &Record::sex),                          // 6
    field("gold", Value::kNone, &Record::gold),                        // 7
    field("last logon date", Value::kLastLogon, &Record::last_logon),  // 8
    Line{.name = "screen columns",                                     // 9
         .value = Value::kColumns,
         .make = [](const V& v) { return optional_text(v.record->columns); },
         .read = [](std::string_view t, Reading& r) { r.record().columns = optional_number(t); },
         .numeric = true},
    Line{.name = "screen lines",  // 10
         .value = Value::kScreenLines,
         .make = [](const V& v) { return optional_text(v.record->screen_lines); },
         .read = [](std::string_view t,
                    Reading& r) { r.record().screen_lines = optional_number(t); },
         .numeric = true},
    made_number("security level", Value::kSecurity, write_security, read_security,  // 11
                kAlways),
    made(
        "co-sysop", Value::kNone, [](const V& v) { return one_or_zero(v.record->cosysop); },  // 12
        [](std::string_view t, Reading& r) { r.record().cosysop = t == "1"; }),
    made(
        "sysop", Value::kNone, [](const V& v) { return one_or_zero(v.record->sysop); },  // 13
        [](std::string_view t, Reading& r) { r.record().sysop = t == "1"; }),
    made(
        "ANSI", Value::kAnsi, [](const V& v) { return one_or_zero(v.record->ansi); },  // 14
        [](std::string_view t, Reading& r) { r.record().ansi = !t.empty() && t[0] == '1'; }),
    made(
        "remote", Value::kNone, [](const V& v) { return one_or_zero(!v.local); },  // 15
        [](std::string_view t, Reading& r) { r.record().local = r.record().local || t == "0"; }),
    // OpenDoors keeps 16 bits of it: capped in the door-kit form and from another kind, as
    // boards cap it; a CHAIN.TXT rewritten keeps it as read.
    Line{.name = "seconds left",  // 16
         .value = Value::kTimeLeft,
         .make =
             [](const V& v) {
               const std::optional<std::int64_t>& seconds = v.record->seconds_left;
               const bool as_read = !v.options.run.kit && v.options.run.from == Layout::kChain;
               if (seconds && *seconds > kInt16Max && !as_read) return num(kInt16Max);
               return optional_text(seconds);
             },
         .read =
             [](std::string_view t, Reading& r) {
               // It may have a fraction; whole seconds are kept.
               if (without_trailing_spaces(t).empty()) return;
               const double seconds = seconds_value(t);
               r.record().seconds_left =
                   saturated_whole(seconds, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max());
               r.record().part_second = seconds > static_cast<double>(*r.record().seconds_left);
             },
         .numeric = true,
         .mend =
             [](std::string_view t, const V& v) {
               return v.options.run.kit && seconds_value(t) > kInt16Max ? num(kInt16Max)
                                                                        : std::string(t);
             }},
    field("gfiles directory", Value::kGfilesDir, &Record::gfiles_dir, kOnKit),  // 17
    field("data directory", Value::kDataDir, &Record::data_dir, kOnKit),        // 18
    field("log file", Value::kNone, &Record::log_file, kOnKit),                 // 19
    // Door kits take a session as local from line 20 alone: the door-kit form marks both.
    Line{.name = "connect speed",  // 20
         .value = Value::kConnectSpeed,
         .make =
             [](const V& v) { return v.local ? std::string("KB") : num(v.record->connect_speed); },
         .read =
             [](std::string_view t, Reading& r) {
               r.record().connect_speed = integer_value(t);
               r.record().local = r.record().local || keyboard(t);
             },
         .mend = keyboard_for_kits},
    Line{.name = "com port",  // 21
         .value = Value::kComPort,
         .make = [](const V& v) { return v.local ? std::string("KB") : v.record->com_port; },
         .read =
             [](std::string_view t, Reading& r) {
               r.record().com_port = std::string(t);
               r.record().local = r.record().local || keyboard(t);
             },
         .mend = keyboard_for_kits},
    field("board name", Value::kBoardName, &Record::board_name, kOnKit),  // 22
    field("sysop name", Value::kSysopName, &Record::sysop_name, kOnKit),  // 23
    counted("logon time", Value::kLogonTime, &Record::logon_time),        // 24
    counted("seconds on", Value::kNone, &Record::seconds_on),             // 25
    counted("K uploaded", Value::kUploadK, &Record::k_uploaded),          // 26
    counted("uploads", Value::kUploads, &Record::uploads),                // 27
    counted("K downloaded", Value::kDownloadK, &Record::k_downloaded),    // 28
    counted("downloads", Value::kDownloads, &Record::downloads),          // 29
    field("parity", Value::kParity, &Record::parity),                     // 30
    made_number(
        "port speed", Value::kPortSpeed,  // 31
        [](const V& v) {
          // Empty where a CHAIN.TXT of 30 lines had none.
          return v.record->port_speed > 0 ? num(v.record->port_speed) : std::string();
        },
        [](std::string_view t, Reading& r) { r.record().port_speed = integer_value(t); }),
    field("network node", Value::kNone, &Record::network_node),  // 32
};

// The door-kit form cuts the names, so no later field moves for OpenDoors.
// The door-kit form only: without /K, CHAIN.TXT is WWIV's layout for WWIV's doors, and keeps its
// 40-byte padded names.
constexpr std::array<LineLimit, 8> kLimits = {{
    {Layout::kChain, 2, 32, true, 32, kShifts, true},
    {Layout::kChain, 3, 32, true, 32, kShifts, true},
    {Layout::kChain, 4, 9, true, 9, kShifts9, true},
    {Layout::kChain, 17, 77, true, 77, kBuffer80, true},
    {Layout::kChain, 18, 77, true, 77, kBuffer80, true},
    {Layout::kChain, 19, 77, true, 77, kBuffer80, true},
    {Layout::kChain, 22, 77, true, 77, kBuffer80, true},
    {Layout::kChain, 23, 12, true, 12, kShifts12, true},
}};

}  // namespace

namespace {

// OpenDoors takes a local session from line 20 alone.
void warn(const Explained& file, std::vector<LineWarning>& out) {
  if (file.local && !keyboard(file.line(20))) {
    const char* by = keyboard(file.line(21)) ? "line 21" : "line 15";
    out.push_back({20, std::string("not KB, though ") + by +
                           " marks the session local; OpenDoors takes local from line 20"});
  }
}

}  // namespace

const Entry kChainTxt{.letter = 'W',
                      .lines = kChain,
                      .file_name = "chain.txt",
                      .name = "chain.txt",
                      .fewest = kChainMinLines,
                      .limits = kLimits,
                      .exact = true,
                      .help = "Overwrite or copy CHAIN.TXT.",
                      .hint_rank = 4,
                      .warn = warn,
                      .explain = {.pads_names = true, .time_in_seconds = true}};

}  // namespace doorutil::layouts
