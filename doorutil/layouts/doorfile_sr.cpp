// DOORFILE.SR: the 8 lines of the Solar Realms doors.
#include <array>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// A table in file order gives the lines their text from the session's values and, where one is
// set, a reader that fills the record. The entries carry no key, so moving one changes the format.
// ANSI goes out as "1 " or "0 " and reads back as on for 1 or more, so a "2" counts as ANSI too.
const std::array<Line, 8> kDoorfile = {
    made(
        "user name", Value::kAlias, [](const V& v) { return v.chosen_as_read; },  // 1
        read_alias, kOnAlias),
    // With the trailing space the doors expect.
    made(
        "ANSI", Value::kAnsi,
        [](const V& v) -> std::string { return v.options.ansi ? "1 " : "0 "; },  // 2
        [](std::string_view t, Reading& r) { r.record().ansi = integer_value(t) >= 1; }, kOnAnsi),
    fixed("IBM graphics", "1"),   // 3
    Line{.name = "screen lines",  // 4
         .value = Value::kScreenLines,
         .make = [](const V& v) { return num(v.screen_lines); },
         .read = read_screen_lines,
         .numeric = true},
    connect_speed_or_0_line(),  // 5
    com_port_or_0_line(),       // 6
    minutes_left_line(),        // 7
    made(
        "real name", Value::kRealName, [](const V& v) { return v.real_name; },  // 8
        read_real_name, kOnAlias),
};

}  // namespace

// The 8 in fewest equals the size of kDoorfile, so adding or dropping a line there means
// revisiting it here.
const Entry kDoorfileSr{.letter = 'R',
                        .lines = kDoorfile,
                        .file_name = "doorfile.sr",
                        .name = "doorfile.sr",
                        .fewest = 8,
                        .limits = {},
                        .help = "Make DOORFILE.SR.",
                        .hint_rank = 9};

}  // namespace doorutil::layouts
