// The command line: switches walked from left to right.
#include "converter/converter.h"

namespace converter {
namespace {

// The directory of /I or /O: one trailing backslash or slash dropped, then all after "/I".
std::string directory_text(std::string_view arg) {
  // Only one separator goes, so "/IC:\BBS\" gives "C:\BBS". The empty test must come first,
  // because back() on an empty view is undefined.
  if (!arg.empty() && (arg.back() == '\\' || arg.back() == '/')) arg.remove_suffix(1);
  return arg.size() > 2 ? std::string(arg.substr(2)) : std::string();
}

}  // namespace

const std::string_view kHelpText =
    "\nDoor Utility Help.\r\n"
    "Switches:\r\n\n"
    "/A or -A      : Ansi is enabled vice normal screen writes.\r\n"
    "/Isss or -Isss: Input file path. Default is current directory.\r\n"
    "/Osss or -Osss: Output file Path. Default is current directory.\r\n"
    "/W or -W      : Overwrite or copy CHAIN.TXT.\r\n"
    "/C or -C      : Make CALLINFO.BBS.\r\n"
    "/D or -D      : Make DORINFO.SYS.\r\n"
    "/X or -X      : Use WWIV Alias instead of Real Name.\r\n"
    "/H or -H      : Command Line Help.\r\n\n"
    "End of help.\r\n";

// Options gathered before an early return stay in the result. A walk that reaches the end leaves
// `end` at its initial value.
Walk walk_switches(std::span<const std::string_view> args) {
  Walk walk;
  Options& o = walk.options;
  for (std::string_view arg : args) {
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
      walk.end = WalkEnd::kSwitchNotFound;
      walk.argument = std::string(arg);
      return walk;
    }
    // A lone "-" or "/" gives NUL, which matches no case and is skipped like an unknown letter.
    const char letter = arg.size() > 1 ? arg[1] : '\0';
    // Only this one character selects the switch, in either case: "-w" and "/Wxyz" both act as
    // "/W".
    switch (letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter) {
      case 'A':
        o.ansi = true;
        break;
      case 'I':
        o.input = directory_text(arg);
        break;
      case 'O':
        o.output = directory_text(arg);
        break;
      case 'W':
        // /W, /C and /D set the same field, so the last one wins: "/W /D" leaves kDorinfo.
        o.out = OutputKind::kChain;
        break;
      case 'C':
        o.out = OutputKind::kCallinfo;
        break;
      case 'D':
        o.out = OutputKind::kDorinfo;
        break;
      case 'X':
        o.alias = true;
        break;
      case 'H':
        // Later arguments go unchecked: "/H foo" ends as kHelp, "foo /H" as kSwitchNotFound.
        walk.end = WalkEnd::kHelp;
        return walk;
      default:
        break;  // an unknown switch is skipped without a message
    }
  }
  return walk;
}

}  // namespace converter
