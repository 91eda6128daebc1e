// TRIBBS.SYS: 20 lines, written by Synchronet for TriBBS doors and read by OpenDoors.
#include <array>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

const std::array<Line, 20> kTribbs = {
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 1
    made(
        "user name", Value::kRealName, [](const V& v) { return v.chosen_as_read; },  // 2
        read_real_name, kOnAlias),
    field("password", Value::kPassword, &Record::password),                          // 3
    made_number("security level", Value::kSecurity, write_security, read_security),  // 4
    fixed("expert mode", "N"),                                                       // 5
    made(
        "ANSI", Value::kAnsi, [](const V& v) { return write_yes_no(v.options.ansi); },  // 6
        [](std::string_view t, Reading& r) { r.record().ansi = yes_or_no(t).value_or(false); },
        kOnAnsi),
    minutes_left_line(),                                                // 7
    field("phone", Value::kPhone, &Record::phone),                      // 8
    field("city", Value::kCity, &Record::city),                         // 9
    made("birth date", Value::kAge, birth_date, read_birth_date),       // 10
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 11
    com_port_or_0_line(),                                               // 12
    connect_speed_or_0_line(),                                          // 13
    // OpenDoors takes a session as local only from a port speed of 0 here.
    made_number(
        "port speed", Value::kPortSpeed,  // 14
        [](const V& v) { return num(v.local ? 0 : v.port_speed); }, read_port_speed),
    fixed("RTS/CTS flow control", "Y"),                           // 15
    fixed("error-free connection", "Y"),                          // 16
    field("board name", Value::kBoardName, &Record::board_name),  // 17
    field("sysop name", Value::kSysopName, &Record::sysop_name),  // 18
    made(
        "alias", Value::kAlias, [](const V& v) { return v.alias_name; },  // 19
        read_alias, kOnAlias),
    made(
        "RIP", Value::kRip, [](const V& v) { return write_yes_no(v.record->rip); },  // 20
        [](std::string_view t, Reading& r) {
          if (yes_or_no(t).value_or(false)) r.record().rip = r.record().ansi = true;
        }),
};

// OpenDoors reads lines 2 and 19 with a 35-byte buffer and line 3 with a 15-byte one.
constexpr std::array<LineLimit, 3> kLimits = {{
    {Layout::kTribbs, 2, 32, false, 32, kShifts, true},
    {Layout::kTribbs, 3, 12, false, 12, kShifts12, true},
    {Layout::kTribbs, 19, 32, false, 32, kShifts, true},
}};

}  // namespace

// Synchronet writes no line 20.
const Entry kTribbsSys{.letter = 'T',
                       .lines = kTribbs,
                       .file_name = "tribbs.sys",
                       .name = "tribbs.sys",
                       .fewest = 19,
                       .limits = kLimits,
                       .dated = true,
                       .help = "Make TRIBBS.SYS.",
                       .hint_rank = 7};

}  // namespace doorutil::layouts
