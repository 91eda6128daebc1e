// What a run was asked to do: its switches and long options as given, and the values they carry
// (a connection, DOS paths). The command line fills it; the readers, writers and the explainer
// read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doorutil/layout_kind.h"
#include "doorutil/record.h"

namespace doorutil {

// A directory prefix of the board's system and the DOS path a DOS door sees it as (--dos-path).
struct DosPath {
  std::string prefix;  // "/srv/wwiv": starts with "/", its own trailing "/" dropped
  std::string dos;     // "C:\WWIV": a drive letter and colon, optionally a "\" path
};

// A board's TCP port to connect to (--comm=connect): an IP address literal and a port.
struct Endpoint {
  std::string address = "127.0.0.1";  // without the brackets of an IPv6 literal
  bool ipv6 = false;
  int port = 0;  // 1 to 65535

  // As messages show it: 127.0.0.1:2323, or [::1]:2323.
  std::string shown() const {
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
  }
};

// How DORINFOn.DEF is named for a node: as OpenDoors names it (1-9, then A-Z for 10-35), as
// QuickBBS and RemoteAccess do (0 for 10, A-Z for 11-36), as Synchronet does (the node in
// hexadecimal), as ENiGMA does (0, then a-z), or always DORINFO1.DEF, as WWIV does.
enum class DorinfoNames { kOpenDoors, kQuickBbs, kSynchronet, kEnigma, kOne };

// What a run does with its input: convert it, or explain it as text or as JSON.
enum class RunMode { kConvert, kExplain, kJson };
// What a run does instead: the help or the version, asked for by /H, /?, --help or --version.
enum class Action { kRun, kHelp, kVersion };

struct RunConfig {
  Action action = Action::kRun;
  RunMode mode = RunMode::kConvert;  // --explain, --json: the last one counts
  // The switches.
  std::string input{};       // /I: directory holding the input; empty is the current directory
  bool input_given = false;  // /I
  std::string output{};      // /O: directory receiving the drop file; empty is the current one
  // The kind written, by its switch or --to; none without either.
  std::optional<Layout> out{};
  Layout from = Layout::kChain;  // /F or --from: the kind read
  bool alias = false;            // /X: keep the WWIV alias as the name
  bool ansi = false;             // /A: ANSI mode on
  bool kit = false;              // /K: the door-kit layout
  int node = 1;                  // /N
  bool node_given = false;
  // The long options: an argument is --NAME when it equals "--NAME" or starts with "--NAME=",
  // in exact case; the last of each kind wins.
  std::optional<Connection> comm{};     // --comm
  std::optional<std::string> layout{};  // --layout: the file describing the output
  std::vector<DosPath> dos_paths{};     // --dos-path, in the order given
  bool cp437 = false;                   // --cp437
  int max_minutes = 0;                  // --max-minutes; 0: no cap
  std::optional<std::string> log{};     // --log
  DorinfoNames dorinfo_names = DorinfoNames::kOpenDoors;  // --dorinfo-names
  std::optional<Endpoint> connect{};  // --comm=connect: the socket is made before writing
  int connect_timeout = 10;           // --connect-timeout, in seconds
  // --run: the door's program and its arguments, as given after the "--" that follows it.
  bool run = false;
  std::vector<std::string> door{};
  bool read_back = false;  // --read-back: the door's changes go back into the board's file
};

}  // namespace doorutil
