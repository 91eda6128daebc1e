// The command line: the long options found first, then the switches walked from left to right,
// into one run configuration.
#include "converter/command_line.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "doorutil/platform.h"

namespace converter {
namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_directory_switch(std::string_view arg) {
  return arg.size() > 1 && (upper(arg[1]) == 'I' || upper(arg[1]) == 'O');
}

// The directory of /I or /O: one trailing backslash or slash dropped, then all after "/I".
// Where paths begin with "/", a directory that was only that slash is the root.
std::string directory_text(std::string_view arg, const SwitchRules& rules) {
  std::string_view dir = arg.size() > 2 ? arg.substr(2) : std::string_view();
  if (rules.slash_paths && dir == "/") return "/";
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.remove_suffix(1);
  return std::string(dir);
}

// The node of /Nnnn: one or more decimal digits, no sign, 1 to 999; 0 when there is none.
int node_number(std::string_view arg) {
  const std::string_view digits = arg.size() > 2 ? arg.substr(2) : std::string_view();
  if (digits.empty()) return 0;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 999) return 0;
  }
  return value;
}

// The value of `arg` as the long option `name` ("--comm"), or nothing when it is not that option.
std::optional<std::string_view> long_value(std::string_view arg, std::string_view name) {
  if (!arg.starts_with(name)) return std::nullopt;
  const std::string_view rest = arg.substr(name.size());
  if (rest.empty()) return rest;
  if (rest[0] != '=') return std::nullopt;
  return rest.substr(1);
}

}  // namespace

std::optional<doorutil::Endpoint> connect_value(std::string_view value) {
  if (!value.starts_with("connect:")) return std::nullopt;
  value.remove_prefix(8);
  doorutil::Endpoint to;
  const std::size_t colon = value.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view address = value.substr(0, colon);
    to.ipv6 = address.starts_with('[') && address.ends_with(']') && address.size() > 2;
    if (to.ipv6) address = address.substr(1, address.size() - 2);
    // A literal only: nothing is looked up, so no name service is asked where the door goes.
    if (!doorutil::platform::ip_literal(address, to.ipv6)) return std::nullopt;
    to.address = std::string(address);
    value.remove_prefix(colon + 1);
  }
  if (!doorutil::all_digits(value) || value.empty() || value.size() > 5) return std::nullopt;
  const std::int64_t port = doorutil::integer_value(value);
  if (port < 1 || port > 65535) return std::nullopt;
  to.port = static_cast<int>(port);
  return to;
}

std::optional<doorutil::Connection> comm_value(std::string_view value) {
  if (value == "stdio") return doorutil::Connection{"stdio", "", "0", "0"};
  for (auto [prefix, serial] : {std::pair{std::string_view("socket:"), false}, {"serial:", true}}) {
    if (!value.starts_with(prefix)) continue;
    const std::string_view n = value.substr(prefix.size());
    if (!doorutil::all_digits(n) || n.size() > 10 || doorutil::integer_value(n) > 2147483647) {
      return std::nullopt;
    }
    // Written as a number is: without leading zeros.
    const std::string number = std::to_string(doorutil::integer_value(n));
    if (!serial) return doorutil::Connection{"socket", number, "2", number};
    return doorutil::Connection{std::string(doorutil::platform::serial_connection()), number, "1",
                                number};
  }
  return std::nullopt;
}

std::optional<doorutil::DosPath> dos_path_value(std::string_view value) {
  const std::size_t eq = value.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view prefix = value.substr(0, eq);
  const std::string_view dos = value.substr(eq + 1);
  if (!prefix.starts_with('/')) return std::nullopt;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
  // A drive letter and colon, optionally followed by a backslash path.
  const bool drive =
      dos.size() >= 2 && upper(dos[0]) >= 'A' && upper(dos[0]) <= 'Z' && dos[1] == ':';
  if (!drive || (dos.size() > 2 && dos[2] != '\\') || dos.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  return doorutil::DosPath{std::string(prefix), std::string(dos)};
}

namespace {

// The long options, by name, and whether each takes a value (--NAME=VALUE).
struct LongName {
  std::string_view name;
  bool value;
};
constexpr LongName kLongNames[] = {
    {"help", false},         {"version", false}, {"explain", false},
    {"json", false},         {"comm", true},     {"layout", true},
    {"dos-path", true},      {"cp437", false},   {"max-minutes", true},
    {"log", true},           {"from", true},     {"to", true},
    {"dorinfo-names", true}, {"run", false},     {"connect-timeout", true},
    {"read-back", false}};

// The rules --dorinfo-names takes, by name.
constexpr std::pair<std::string_view, doorutil::DorinfoNames> kDorinfoNames[] = {
    {"opendoors", doorutil::DorinfoNames::kOpenDoors},
    {"quickbbs", doorutil::DorinfoNames::kQuickBbs},
    {"synchronet", doorutil::DorinfoNames::kSynchronet},
    {"enigma", doorutil::DorinfoNames::kEnigma},
    {"one", doorutil::DorinfoNames::kOne}};

// Whether `arg` (without its dashes) spells a long option: its name, or its name and "=" and a
// value, where it takes one or `any_value`.
bool long_spelling(std::string_view arg, bool any_value) {
  for (const LongName& n : kLongNames) {
    if (arg == n.name) return true;
    if ((n.value || any_value) && arg.starts_with(n.name) && arg.size() > n.name.size() &&
        arg[n.name.size()] == '=') {
      return true;
    }
  }
  return false;
}

// How many single-character edits (insertions, deletions, substitutions, or two neighbours
// swapped) make `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The second line for a long option not found: the option one or two letters from it, or the
// one behind a single dash.
std::string long_option_hint(std::string_view arg) {
  const bool one_dash = arg.size() > 2 && arg[0] == '-' && arg[1] != '-';
  std::string_view name = arg.substr(one_dash ? 1 : 2);
  const std::size_t eq = name.find('=');
  const std::string_view value =
      eq == std::string_view::npos ? std::string_view() : name.substr(eq);
  name = name.substr(0, eq);
  std::optional<LongName> best;
  std::size_t closest = 3;
  for (const LongName& n : kLongNames) {
    const std::size_t distance = edit_distance(name, n.name);
    if (distance < closest) {
      closest = distance;
      best = n;
    }
  }
  // The option itself, spelled right but for its dashes or a value it does not take, is no hint.
  if (!best || (closest == 0 && !one_dash)) return {};
  return "Did you mean --" + std::string(best->name) + (best->value ? std::string(value) : "") +
         "?";
}

// The failure that ends reading the command line `c`.
void fail(CommandLine& c, doorutil::FailureKind kind, std::string_view arg = {},
          std::string hint = {}) {
  c.failure = doorutil::Failure{kind, std::string(arg), 0, {}, std::move(hint)};
}

// The long options, left to right, into `c`; the first bad one ends the reading with its failure.
void read_long_options(std::span<const std::string_view> args, CommandLine& c) {
  RunConfig& o = c.config;
  // Every failure here comes before the switches.
  const auto bad = [&](doorutil::FailureKind kind, std::string_view arg, std::string hint = {}) {
    c.before_switches = true;
    fail(c, kind, arg, std::move(hint));
  };
  for (std::string_view arg : args) {
    // A single-dash spelling of a long option would be taken for its first letter: refused.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' && long_spelling(arg.substr(1), true) &&
        !arg.substr(1).starts_with("help")) {
      return bad(doorutil::FailureKind::kSwitchNotFound, arg, long_option_hint(arg));
    }
    if (!arg.starts_with("--") || arg == "--") continue;
    if (!long_spelling(arg.substr(2), false)) {
      return bad(doorutil::FailureKind::kSwitchNotFound, arg, long_option_hint(arg));
    }
    if (arg == "--explain") o.mode = RunMode::kExplain;
    if (arg == "--json") o.mode = RunMode::kJson;
    if (arg == "--cp437") o.cp437 = true;
    if (const auto value = long_value(arg, "--layout")) o.layout = std::string(*value);
    if (const auto value = long_value(arg, "--log")) o.log = std::string(*value);
    if (arg == "--run") o.run = true;
    if (arg == "--read-back") o.read_back = true;
    if (const auto value = long_value(arg, "--comm")) {
      // The socket of --comm=connect is made by the run, once it is known to start a door.
      o.connect = connect_value(*value);
      o.comm = o.connect ? std::nullopt : comm_value(*value);
      if (!o.comm && !o.connect) return bad(doorutil::FailureKind::kBadComm, arg);
    }
    if (const auto value = long_value(arg, "--connect-timeout")) {
      const bool digits = doorutil::all_digits(*value) && value->size() <= 3;
      const std::int64_t n = digits ? doorutil::integer_value(*value) : 0;
      if (n < 1 || n > 600) return bad(doorutil::FailureKind::kBadConnectTimeout, arg);
      o.connect_timeout = static_cast<int>(n);
    }
    if (const auto value = long_value(arg, "--dos-path")) {
      const auto path = dos_path_value(*value);
      if (!path) return bad(doorutil::FailureKind::kBadDosPath, arg);
      o.dos_paths.push_back(*path);
    }
    // --from and --to take effect where they stand among the switches; here only checked.
    for (std::string_view name : {std::string_view("--from"), std::string_view("--to")}) {
      const auto value = long_value(arg, name);
      if (value && !doorutil::layout_of_name(*value)) {
        return bad(doorutil::FailureKind::kBadLayoutName, name);
      }
    }
    if (const auto value = long_value(arg, "--dorinfo-names")) {
      const auto* rule = std::find_if(std::begin(kDorinfoNames), std::end(kDorinfoNames),
                                      [&](const auto& r) { return r.first == *value; });
      if (rule == std::end(kDorinfoNames)) {
        return bad(doorutil::FailureKind::kBadDorinfoNames, arg);
      }
      o.dorinfo_names = rule->second;
    }
    if (const auto value = long_value(arg, "--max-minutes")) {
      const bool digits = doorutil::all_digits(*value) && value->size() <= 5;
      const std::int64_t n = digits ? doorutil::integer_value(*value) : 0;
      if (n < 1 || n > 32767) return bad(doorutil::FailureKind::kBadMaxMinutes, arg);
      o.max_minutes = static_cast<int>(n);
    }
  }
}

}  // namespace

bool is_path_argument(std::string_view arg, const SwitchRules& rules) {
  if (!rules.slash_paths || arg.empty() || arg[0] != '/') return false;
  // "/I/home/wwiv/temp" and "/O./doors" name their directory the only way they can.
  if (is_directory_switch(arg) && arg.size() > 2 && (arg[2] == '/' || arg[2] == '.')) {
    return false;
  }
  if (rules.exists != nullptr && rules.exists(arg)) return true;
  std::string_view rest = arg.size() > 2 ? arg.substr(2) : std::string_view();
  if (is_directory_switch(arg) && !rest.empty() && (rest.back() == '/' || rest.back() == '\\')) {
    rest.remove_suffix(1);
  }
  return rest.find('/') != std::string_view::npos;
}

namespace {

// The switches, left to right, into `c`; /H, --help, --version and the first bad switch end the
// walk.
void walk_switches(std::span<const std::string_view> args, const SwitchRules& rules,
                   CommandLine& c) {
  RunConfig& o = c.config;
  std::string_view previous;
  for (std::string_view arg : args) {
    // The GNU long options, as whole arguments only; like /H they end the walk.
    if (arg == "--help" || arg == "--version") {
      o.action = arg == "--help" ? Action::kHelp : Action::kVersion;
      return;
    }
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/') || is_path_argument(arg, rules)) {
      std::string hint;
      // "/Osc/c2/lord" meant as a directory: "-O" takes it.
      if (is_path_argument(arg, rules) && (arg[1] == 'I' || arg[1] == 'O') &&
          (rules.exists == nullptr || !rules.exists(arg))) {
        hint = "Did you mean -" + std::string(arg.substr(1)) + "?";
      }
      // A bare /I or /O and its directory as the next argument: "-I" takes it joined.
      if (previous.size() == 2 && is_directory_switch(previous) && is_path_argument(arg, rules)) {
        hint = "Did you mean -" + std::string(1, previous[1]) + std::string(arg) + "?";
      }
      // Reported before /A takes effect, as a bad long option is.
      c.before_switches = true;
      return fail(c, doorutil::FailureKind::kSwitchNotFound, arg, std::move(hint));
    }
    previous = arg;
    // The kinds read and written by name, in their place among the switches.
    if (const auto name = long_value(arg, "--from")) {
      o.from = *doorutil::layout_of_name(*name);
      continue;
    }
    if (const auto name = long_value(arg, "--to")) {
      o.out = *doorutil::layout_of_name(*name);
      continue;
    }
    const char letter = arg.size() > 1 ? arg[1] : '\0';
    switch (upper(letter)) {
      case '?':  // the DOS and Windows way to ask for help
        o.action = Action::kHelp;
        return;
      case 'A':
        o.ansi = true;
        break;
      case 'I':
        o.input = directory_text(arg, rules);
        o.input_given = true;
        break;
      case 'O':
        o.output = directory_text(arg, rules);
        break;
      case 'X':
        o.alias = true;
        break;
      case 'K':
        o.kit = true;
        break;
      case 'N':
        o.node = node_number(arg);
        if (o.node == 0) return fail(c, doorutil::FailureKind::kBadNode);
        o.node_given = true;
        break;
      case 'F':  // the kind read, by the letter of its output switch
        if (const auto kind = doorutil::layout_of_switch(arg.size() > 2 ? arg[2] : '\0')) {
          o.from = *kind;
        } else {
          return fail(c, doorutil::FailureKind::kBadInputKind);
        }
        break;
      case 'H':
        o.action = Action::kHelp;
        return;
      default:
        // An output kind, by its letter; an unknown switch is skipped without a message.
        if (const auto kind = doorutil::layout_of_switch(letter)) o.out = *kind;
        break;
    }
  }
}

}  // namespace

std::size_t own_arguments(std::span<const std::string_view> args) {
  const auto run = std::find(args.begin(), args.end(), std::string_view("--run"));
  return static_cast<std::size_t>(std::find(run, args.end(), std::string_view("--")) -
                                  args.begin());
}

CommandLine parse_command_line(std::span<const std::string_view> args, const SwitchRules& rules) {
  CommandLine c;
  // The door's command is the door's own: none of it is read as chainconv's.
  c.own = own_arguments(args);
  const std::span<const std::string_view> own = args.first(c.own);
  if (c.own < args.size()) {
    c.config.door.assign(args.begin() + static_cast<std::ptrdiff_t>(c.own) + 1, args.end());
  }
  // A bad long option ends the run before the switches are walked.
  read_long_options(own, c);
  if (c.failure) return c;
  const RunConfig& o = c.config;
  const auto bad = [&](doorutil::FailureKind kind) {
    c.before_switches = true;
    fail(c, kind);
  };
  if (o.run && o.door.empty()) {
    bad(doorutil::FailureKind::kRunNeedsCommand);
    return c;
  }
  if (o.connect && !o.run) {
    bad(doorutil::FailureKind::kConnectNeedsRun);
    return c;
  }
  if (o.read_back && !o.run) {
    bad(doorutil::FailureKind::kReadBackNeedsRun);
    return c;
  }
  walk_switches(own, rules, c);
  if (c.failure || c.config.action != Action::kRun) return c;
  if (c.config.layout && c.config.out) fail(c, doorutil::FailureKind::kBothLayouts);
  if (o.run && o.mode != RunMode::kConvert) fail(c, doorutil::FailureKind::kRunNotConverting);
  return c;
}

}  // namespace converter
