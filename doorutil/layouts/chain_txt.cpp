// CHAIN.TXT: WWIV's 32 lines, read exactly as the board wrote them.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// CHAIN.TXT, read exactly as the board wrote it. The door-kit form puts the chosen name on
// line 3 and the other one on line 2, both unpadded.
const std::array<Line, kChainLines> kChain = {
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 1
    Line{.name = "alias",                                                                 // 2
         .value = Value::kAlias,
         .field = &Record::alias,
         .make =
             [](const V& v) {
               if (!v.options.run.kit) return v.chosen;
               return v.options.run.alias ? v.real_name : v.alias_name;
             }},
    Line{.name = "real name",  // 3
         .value = Value::kRealName,
         .field = &Record::real_name,
         .make = [](const V& v) { return v.options.run.kit ? v.chosen_as_read : v.other; }},
    field("call sign", Value::kNone, &Record::call_sign),                            // 4
    counted("age", Value::kAge, &Record::age),                                       // 5
    field("sex", Value::kNone, &Record::sex),                                        // 6
    field("gold", Value::kNone, &Record::gold),                                      // 7
    field("last logon date", Value::kLastLogon, &Record::last_logon),                // 8
    counted("screen columns", Value::kColumns, &Record::usercolums),                 // 9
    counted("screen lines", Value::kScreenLines, &Record::userwidth),                // 10
    made_number("security level", Value::kSecurity, write_security, read_security),  // 11
    field("co-sysop", Value::kNone, &Record::usercosys),                             // 12
    field("sysop", Value::kNone, &Record::usersysop),                                // 13
    Line{.name = "ANSI",                                                             // 14
         .value = Value::kAnsi,
         .field = &Record::useransi,
         .read =
             [](std::string_view t, Reading& r) {
               r.record().useransi = std::string(t);
               r.out.caller_ansi = !t.empty() && t[0] == '1';
             }},
    field("remote", Value::kNone, &Record::userremote),  // 15
    // OpenDoors keeps 16 bits of it: capped in the door-kit form and from another kind, as
    // boards cap it; a CHAIN.TXT rewritten keeps it as read.
    Line{.name = "seconds left",  // 16
         .value = Value::kTimeLeft,
         .field = &Record::userseconds,
         .make =
             [](const V& v) {
               const bool as_read = !v.options.run.kit && v.options.run.from == Layout::kChain;
               if (as_read || seconds_value(v.record->userseconds) <= kInt16Max) {
                 return v.record->userseconds;
               }
               return num(kInt16Max);
             },
         .numeric = true},
    field("gfiles directory", Value::kGfilesDir, &Record::gfiles_dir),  // 17
    field("data directory", Value::kDataDir, &Record::data_dir),        // 18
    field("log file", Value::kNone, &Record::log_file),                 // 19
    // Door kits take a session as local from line 20 alone: the door-kit form marks both.
    Line{.name = "connect speed",  // 20
         .value = Value::kConnectSpeed,
         .field = &Record::sysbaud,
         .make =
             [](const V& v) {
               return v.options.run.kit && v.local ? std::string("KB") : v.record->sysbaud;
             }},
    Line{.name = "com port",  // 21
         .value = Value::kComPort,
         .field = &Record::com_port,
         .make =
             [](const V& v) {
               return v.options.run.kit && v.local ? std::string("KB") : v.record->com_port;
             }},
    field("board name", Value::kBoardName, &Record::board_name),        // 22
    field("sysop name", Value::kSysopName, &Record::sysop_name),        // 23
    counted("logon time", Value::kLogonTime, &Record::logon_time),      // 24
    counted("seconds on", Value::kNone, &Record::seconds_on),           // 25
    counted("K uploaded", Value::kUploadK, &Record::k_uploaded),        // 26
    counted("uploads", Value::kUploads, &Record::uploads),              // 27
    counted("K downloaded", Value::kDownloadK, &Record::k_downloaded),  // 28
    counted("downloads", Value::kDownloads, &Record::downloads),        // 29
    field("parity", Value::kParity, &Record::parity),                   // 30
    counted("port speed", Value::kPortSpeed, &Record::comspeed),        // 31
    field("network node", Value::kNone, &Record::network_node),         // 32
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
  const Record& rec = file.read.record;
  if (file.local && rec.sysbaud != "KB") {
    const char* by = rec.com_port == "KB" ? "line 21" : "line 15";
    out.push_back({20, std::string("not KB, though ") + by +
                           " marks the session local; OpenDoors takes local from line 20"});
  }
}

}  // namespace

const Entry kChainTxt{.letter = 'W',
                      .lines = kChain,
                      .file_name = "chain.txt",
                      .fewest = kChainMinLines,
                      .limits = kLimits,
                      .exact = true,
                      .help = "Overwrite or copy CHAIN.TXT.",
                      .hint_rank = 4,
                      .warn = warn,
                      .explain = {.pads_names = true, .time_in_seconds = true}};

}  // namespace doorutil::layouts
