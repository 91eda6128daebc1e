// DORINFOn.DEF: 12 lines, the names split in two, the node in the file's name.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// A line that continues the name on the line before it, as DORINFO splits a name in two: joined
// by one space unless it is empty or a single space.
void join_name(std::string& name, std::string_view text) {
  if (text.empty() || text == " ") return;
  name = trimmed(name + " " + std::string(text));
}

// The parity as DORINFO writes it: letter, data bits, stop bits. A letter of N, E, O, M or S and
// two digits, in either order ("8N1", "N81"), are written letter first; anything else as N,8,1.
std::string dorinfo_parity(std::string_view parity) {
  parity = without_trailing_spaces(parity);
  const auto letter = [](char c) {
    return std::string_view("NEOMSneoms").find(c) != std::string_view::npos;
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (parity.size() == 3) {
    const std::string upper = allcaps(parity);
    if (letter(upper[0]) && digit(upper[1]) && digit(upper[2])) {
      return std::string{upper[0], ',', upper[1], ',', upper[2]};
    }
    if (digit(upper[0]) && letter(upper[1]) && digit(upper[2])) {
      return std::string{upper[1], ',', upper[0], ',', upper[2]};
    }
  }
  return "N,8,1";
}

// DORINFOn.DEF; the door-kit form holds no line of a single space and writes the whole name on
// line 7 with an empty line 8, which door kits read exactly.
std::string write_second_half(const V& v) {
  return v.options.run.kit ? "" : " ";
}

const std::array<Line, 12> kDorinfo = {
    field("board name", Value::kBoardName, &Record::board_name),  // 1
    // The whole sysop name; boards that split it write the last name on line 3. The door-kit
    // form writes it without trailing spaces, as it writes the caller's.
    Line{.name = "sysop first name",  // 2
         .value = Value::kSysopName,
         .field = &Record::sysop_name,
         .make =
             [](const V& v) {
               return v.options.run.kit ? trimmed(v.record->sysop_name) : v.record->sysop_name;
             },
         .rewrite = kOnKit},
    made(
        "sysop last name", Value::kSysopName, write_second_half,  // 3
        [](std::string_view t, Reading& r) { join_name(r.record().sysop_name, t); }, kOnKit),
    made(
        "COM port", Value::kComPort, [](const V& v) { return "COM" + v.dorinfo.port; },  // 4
        [](std::string_view t, Reading& r) {
          r.record().local = same_case_blind(without_trailing_spaces(t), "COM0");
          r.com_port = com_port_of(t);
        }),
    Line{
        .name = "speed and parity",  // 5
        .value = Value::kPortSpeed,
        .also = Value::kParity,
        .make =
            [](const V& v) { return v.dorinfo.baud + " BAUD," + dorinfo_parity(v.record->parity); },
        .read =
            [](std::string_view t, Reading& r) {
              r.port = speed_of(t);
              const std::size_t mark = allcaps(t).find(" BAUD,");
              if (mark == std::string_view::npos) return;  // the parity is lacking
              std::string parity;
              for (char c : t.substr(mark + 6)) {
                if (c != ',') parity += c;
              }
              r.record().parity = trimmed(parity);
            }},
    fixed("network", "0"),                                                        // 6
    made("user first name", Value::kName, write_padded_name, read_name, kOnKit),  // 7
    made(
        "user last name", Value::kName, write_second_half,  // 8
        [](std::string_view t, Reading& r) {
          join_name(r.record().alias, t);
          join_name(r.record().real_name, t);
        },
        kOnKit),
    field("city", Value::kCity, &Record::city),  // 9
    made_number(
        "graphics mode", Value::kAnsi, [](const V& v) { return num(v.dorinfo.modetype); },  // 10
        [](std::string_view t, Reading& r) { r.record().ansi = integer_value(t) >= 1; }, kOnAnsi),
    made_number("security level", Value::kSecurity, write_security, read_security),  // 11
    made_number("minutes left", Value::kTimeLeft, write_minutes, read_minutes),      // 12
};

constexpr std::array<LineLimit, 1> kLimits = {{
    {Layout::kDorinfo, 7, 0, false, 16, "OpenDoors keeps 16 of the user's name", false},
}};

// The node's part of the name: 1-9 the digit under every rule but the one name; past that as the
// rule says, and "1" past the rule's letters.
std::string node_part(int node, DorinfoNames names) {
  if (names == DorinfoNames::kOne) return "1";
  if (names == DorinfoNames::kSynchronet) {
    std::string hex;
    for (int n = node; n > 0; n /= 16) hex.insert(hex.begin(), "0123456789ABCDEF"[n % 16]);
    return hex.empty() ? "1" : hex;
  }
  if (node >= 2 && node <= 9) return std::string(1, static_cast<char>('0' + node));
  if (names == DorinfoNames::kOpenDoors) {
    // 10-35 "A"-"Z".
    return node >= 10 && node <= 35 ? std::string(1, static_cast<char>('A' + node - 10)) : "1";
  }
  // QuickBBS and ENiGMA: 0 for 10, then 11-36 a letter, upper or lower case.
  if (node == 10) return "0";
  if (node < 11 || node > 36) return "1";
  const char first = names == DorinfoNames::kEnigma ? 'a' : 'A';
  return std::string(1, static_cast<char>(first + node - 11));
}

std::string node_file_name(int node, DorinfoNames names) {
  return "dorinfo" + node_part(node, names) + ".def";
}

}  // namespace

namespace {

// Line 4's COM port, and the one file name that node 1 and nodes 36 and up share.
void warn(const Explained& file, std::vector<LineWarning>& out) {
  warn_com_port(file, 4, out);
  if (file.run.node_given && file.node >= 36) {
    out.push_back({0,
                   "node 1 and nodes 36 and up share DORINFO1.DEF; no two of them may share a "
                   "door directory"});
  }
}

}  // namespace

const Entry kDorinfoDef{
    .letter = 'D',
    .lines = kDorinfo,
    .file_name = "dorinfo1.def",
    .name = "dorinfo.def",
    .node_file_name = node_file_name,
    .fewest = 12,
    .limits = kLimits,
    .help = "Make DORINFO.SYS.",
    .hint_rank = 5,
    .warn = warn,
    .explain = {.joined_name_line = 7, .blank_name_line = 8, .pads_names = true}};

DorinfoValues derive_dorinfo(const Record& record, bool ansi, bool local, std::string baud) {
  DorinfoValues v;
  if (local) {
    v.port = "0";
    v.baud = "9600";
  } else {
    v.port = record.com_port;
    v.baud = std::move(baud);
  }
  v.modetype = ansi ? 1 : 0;
  return v;
}

}  // namespace doorutil::layouts
