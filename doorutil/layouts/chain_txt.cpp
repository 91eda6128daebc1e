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
         .field = &ChainRecord::useralias,
         .make =
             [](const V& v) {
               if (!v.options.run.kit) return v.chosen;
               return v.options.run.alias ? v.real_name : v.alias_name;
             }},
    Line{.name = "real name",  // 3
         .value = Value::kRealName,
         .field = &ChainRecord::userrealname,
         .make = [](const V& v) { return v.options.run.kit ? v.chosen_as_read : v.other; }},
    field("call sign", Value::kNone, &ChainRecord::usercallsign),                    // 4
    counted("age", Value::kAge, &ChainRecord::userage),                              // 5
    field("sex", Value::kNone, &ChainRecord::usersex),                               // 6
    field("gold", Value::kNone, &ChainRecord::usergold),                             // 7
    field("last logon date", Value::kLastLogon, &ChainRecord::userlaston),           // 8
    counted("screen columns", Value::kColumns, &ChainRecord::usercolums),            // 9
    counted("screen lines", Value::kScreenLines, &ChainRecord::userwidth),           // 10
    made_number("security level", Value::kSecurity, write_security, read_security),  // 11
    field("co-sysop", Value::kNone, &ChainRecord::usercosys),                        // 12
    field("sysop", Value::kNone, &ChainRecord::usersysop),                           // 13
    Line{.name = "ANSI",                                                             // 14
         .value = Value::kAnsi,
         .field = &ChainRecord::useransi,
         .read =
             [](std::string_view t, Reading& r) {
               r.record().useransi = std::string(t);
               r.out.caller_ansi = !t.empty() && t[0] == '1';
             }},
    field("remote", Value::kNone, &ChainRecord::userremote),  // 15
    // OpenDoors keeps 16 bits of it: capped in the door-kit form and from another kind, as
    // boards cap it; a CHAIN.TXT rewritten keeps it as read.
    Line{.name = "seconds left",  // 16
         .value = Value::kTimeLeft,
         .field = &ChainRecord::userseconds,
         .make =
             [](const V& v) {
               const bool as_read = !v.options.run.kit && v.options.run.from == Layout::kChain;
               if (as_read || seconds_value(v.record->userseconds) <= kInt16Max) {
                 return v.record->userseconds;
               }
               return num(kInt16Max);
             },
         .numeric = true},
    field("gfiles directory", Value::kGfilesDir, &ChainRecord::sysgfilesdir),  // 17
    field("data directory", Value::kDataDir, &ChainRecord::sysdatadir),        // 18
    field("log file", Value::kNone, &ChainRecord::syslog),                     // 19
    // Door kits take a session as local from line 20 alone: the door-kit form marks both.
    Line{.name = "connect speed",  // 20
         .value = Value::kConnectSpeed,
         .field = &ChainRecord::sysbaud,
         .make =
             [](const V& v) {
               return v.options.run.kit && v.local ? std::string("KB") : v.record->sysbaud;
             }},
    Line{.name = "com port",  // 21
         .value = Value::kComPort,
         .field = &ChainRecord::syscomport,
         .make =
             [](const V& v) {
               return v.options.run.kit && v.local ? std::string("KB") : v.record->syscomport;
             }},
    field("board name", Value::kBoardName, &ChainRecord::sysname),            // 22
    field("sysop name", Value::kSysopName, &ChainRecord::syssysop),           // 23
    counted("logon time", Value::kLogonTime, &ChainRecord::timefrommid),      // 24
    counted("seconds on", Value::kNone, &ChainRecord::timeon),                // 25
    counted("K uploaded", Value::kUploadK, &ChainRecord::useruploadk),        // 26
    counted("uploads", Value::kUploads, &ChainRecord::usernumupload),         // 27
    counted("K downloaded", Value::kDownloadK, &ChainRecord::userdownloadk),  // 28
    counted("downloads", Value::kDownloads, &ChainRecord::usernumdownload),   // 29
    field("parity", Value::kParity, &ChainRecord::userparity),                // 30
    counted("port speed", Value::kPortSpeed, &ChainRecord::comspeed),         // 31
    field("network node", Value::kNone, &ChainRecord::netsysnum),             // 32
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
  const ChainRecord& rec = file.read.record;
  if (file.local && rec.sysbaud != "KB") {
    const char* by = rec.syscomport == "KB" ? "line 21" : "line 15";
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
