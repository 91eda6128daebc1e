// The help and version texts.
#include <string>

#include "converter/converter.h"
#include "converter/version.h"
#include "doorutil/layouts.h"
#include "doorutil/platform.h"

namespace converter {

std::string version_text() {
  return "chainconv " + std::string(kVersion) +
         "\n"
         "Copyright (c) 2026 the chainconv authors. MIT License.\n";
}

namespace {

// The help text's lines of the layouts: the switch that reads a kind, and each layout's own.
std::string layout_help() {
  std::string out = "/Fk or -Fk    : Read kind k (" + doorutil::switch_letters(" ") +
                    ") instead of CHAIN.TXT.\r\n";
  for (doorutil::Layout layout : doorutil::kLayouts) {
    const doorutil::LayoutFacts facts = doorutil::layout_facts(layout);
    if (facts.letter == '\0') continue;
    out += std::string("/") + facts.letter + " or -" + facts.letter + "      : " +
           std::string(facts.help) + "\r\n";
  }
  return out;
}

// The help text's line of --from and --to: every layout's name, the lines kept within 79 columns
// and those after the first indented under the text.
std::string names_help() {
  std::string out = "--from=name   : Read layout name; --to=name writes it, as its switch does:";
  std::size_t column = out.size();
  const std::string names = doorutil::layout_names(" ");
  for (std::size_t at = 0; at < names.size();) {
    std::size_t end = names.find(' ', at);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(at, end - at) + (end == names.size() ? "." : ",");
    if (column + 1 + name.size() > 79) {
      out += "\r\n               ";
      column = 15;
    }
    out += " " + name;
    column += 1 + name.size();
    at = end + 1;
  }
  return out + "\r\n";
}

}  // namespace

// The manual is named as the platform ships it: a man page, or the text file of the zip. Made
// only when asked for, so that no other run pays for it.
std::string help_text() {
  return "\nDoor Utility Help.\r\n"
         "Switches:\r\n\n"
         "/A or -A      : Ansi is enabled vice normal screen writes.\r\n"
         "/Isss or -Isss: Input file path. Default is current directory.\r\n"
         "/Osss or -Osss: Output file Path. Default is current directory.\r\n" +
         layout_help() +
         "/X or -X      : Use WWIV Alias instead of Real Name.\r\n"
         "/Nnnn or -Nnnn: Node number, 1 to 999 (default: the input's, else 1).\r\n"
         "/K or -K      : Door-kit layout of CHAIN.TXT, CALLINFO.BBS and DORINFO.\r\n"
         "--version     : Program version. The manual: " +
         std::string(doorutil::platform::manual_hint()) +
         ".\r\n"
         "--explain     : Explain the input drop file.\r\n"
         "--json        : The input's values as JSON.\r\n"
         "--comm=c      : The caller's connection (stdio, socket:N, serial:N,\r\n"
         "                connect:PORT with --run).\r\n"
         "--run -- door args : Then start the door; {fd} {dropfile} {node} in args.\r\n"
         "--connect-timeout=s : Seconds to wait for connect:PORT (default 10).\r\n"
         "--read-back   : With --run, the door's changes back into the input.\r\n" +
         names_help() +
         "--dorinfo-names=r : DORINFOn.DEF named by rule r: opendoors, quickbbs,\r\n"
         "                synchronet, enigma or one.\r\n"
         "--layout=f    : Write the layout that file f describes.\r\n"
         "--dos-path=p=d: Write path p as DOS path d.\r\n"
         "--cp437       : Code page 437 text for DOS doors.\r\n"
         "--max-minutes=n : At most n minutes left.\r\n"
         "--log=f       : Append a line about the run to file f.\r\n"
         "/H or -H      : Command Line Help.\r\n"
         "--help, /?    : The same.\r\n\n"
         "End of help.\r\n";
}

}  // namespace converter
