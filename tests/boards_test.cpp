// End-to-end: the drop files three real boards write for the same callers (fixtures/boards/),
// each read with its /F and --json and compared with the caller's true values, then converted to
// every layout, read back the same way and compared again, and each file written compared byte
// for byte with fixtures/boards_expected/. board_truth.py holds the truth and each board's own
// faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kFixtures;
using testing_support::names_in;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::write_file;

const fs::path kBoards = kFixtures / "boards";
const fs::path kExpected = kFixtures / "boards_expected";
// 2026-12-25T00:00:00Z: the date the callers' ages are taken on.
const std::string kEpoch = "SOURCE_DATE_EPOCH=1798156800";

struct BoardFile {
  std::string board;
  std::string caller;
  std::string file;  // as the board named it
};

void PrintTo(const BoardFile& b, std::ostream* os) {
  *os << b.board << "/" << b.caller << "/" << b.file;
}

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

struct Kind {
  const char* from;   // the /F switch that reads it
  const char* write;  // the switch that writes it
  const char* name;   // its kind in board_truth.py
};

const Kind kKinds[] = {{"/FW", "/W", "CHAIN.TXT"},
                       {"/FC", "/C", "CALLINFO.BBS"},
                       {"/FD", "/D", "DORINFO"},
                       {"/FS", "/S", "DOOR.SYS"},
                       {"/F3", "/3", "DOOR32.SYS"},
                       {"--from=exitinfo.bbs", "--to=exitinfo.bbs", "EXITINFO.BBS"},
                       {"--from=pcboard.sys", "--to=pcboard.sys", "PCBOARD.SYS"},
                       {"--from=users.sys", "--to=users.sys", "USERS.SYS"}};

// The kind of a file by its name; a DORINFO file's node by its letter (1-9, then A for 10).
const Kind& kind_of(const std::string& file) {
  const std::string name = lower(file);
  if (name.starts_with("dorinfo")) return kKinds[2];
  for (const Kind& k : kKinds) {
    if (lower(k.name) == name) return k;
  }
  ADD_FAILURE() << "no kind for " << file;
  return kKinds[0];
}

int dorinfo_node(const std::string& file) {
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(file.at(7))));
  return c >= '1' && c <= '9' ? c - '0' : c - 'A' + 10;
}

std::vector<BoardFile> board_files() {
  std::vector<BoardFile> files;
  for (const char* board : {"wwiv", "sbbs", "enigma"}) {
    std::vector<std::string> callers = names_in(kBoards / board);
    std::sort(callers.begin(), callers.end());
    for (const std::string& caller : callers) {
      std::vector<std::string> names = names_in(kBoards / board / caller);
      std::sort(names.begin(), names.end());
      for (const std::string& file : names) files.push_back({board, caller, file});
    }
  }
  return files;
}

class BoardRead : public Program, public ::testing::WithParamInterface<BoardFile> {
 protected:
  // --json of the one drop file of `kind` in `dir`; a DORINFO file is found by its node.
  std::string json_of(const std::string& dir, const Kind& kind, int node) {
    std::vector<std::string> args = {"/I" + dir, kind.from, "--json"};
    if (std::string_view(kind.name) == "DORINFO") args.push_back("/N" + std::to_string(node));
    const RunResult r = run(args, {kEpoch});
    EXPECT_EQ(r.status, 0) << dir << " " << kind.name << ": " << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
  }
};

TEST_P(BoardRead, EveryValueIsTheCallersAndGoesThroughEveryLayout) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const BoardFile& b = GetParam();
  const Kind& from = kind_of(b.file);
  const bool dorinfo = std::string_view(from.name) == "DORINFO";
  const int node = dorinfo ? dorinfo_node(b.file) : 0;
  fs::create_directory(path("in"));
  fs::copy_file(kBoards / b.board / b.caller / b.file, path("in") / b.file);
  write_file(path("source.json"), json_of("in", from, node));
  std::vector<std::string> compare = {
      (kBoards.parent_path().parent_path() / "board_truth.py").string(),
      (kBoards / "callers.json").string(),
      b.board,
      b.caller,
      from.name,
      "source.json"};
  for (const Kind& to : kKinds) {
    const std::string out = std::string("out-") + (to.write + 1);
    fs::create_directory(path(out));
    // /X keeps the names as the board wrote them.
    std::vector<std::string> args = {"/Iin", from.from, to.write, "/X", "/O" + out};
    if (dorinfo) args.push_back("/N" + std::to_string(node));
    const RunResult r = run(args, {kEpoch});
    ASSERT_EQ(r.status, 0) << to.name << ": " << r.err;
    const std::vector<std::string> written = names_in(path(out));
    ASSERT_EQ(written.size(), 1u) << to.name;
    EXPECT_EQ(read_file(path(out) / written[0]),
              read_file(kExpected / b.board / b.caller / b.file / written[0]))
        << to.name;
    // The node went into the DORINFO file's name: read back by it.
    const int out_node = std::string_view(to.name) == "DORINFO" ? dorinfo_node(written[0]) : 0;
    const std::string json = out + ".json";
    write_file(path(json), json_of(out, to, out_node));
    compare.push_back(to.name);
    compare.push_back(json);
  }
  RunOptions options;
  options.cwd = dir_.path();
  options.args = compare;
  const RunResult r = testing_support::run_program("/usr/bin/python3", options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRead, ::testing::ValuesIn(board_files()),
                         [](const auto& param_info) {
                           std::string name = param_info.param.board + "_" +
                                              param_info.param.caller + "_" + param_info.param.file;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace

namespace {

// The same kind in and out keeps what the board wrote, but for what the run changes: /K writes
// Synchronet's split sysop name whole and leaves DOOR32.SYS's handle as read, and WWIV's "COM1"
// gets the colon OpenDoors needs.
struct SameKind {
  BoardFile in;
  std::vector<std::string> args;
  const char* expected;  // under boards_expected/<board>/<caller>/<file>/
};

void PrintTo(const SameKind& c, std::ostream* os) {
  *os << c.expected;
}

class BoardSameKind : public Program, public ::testing::WithParamInterface<SameKind> {};

TEST_P(BoardSameKind, KeepsWhatTheBoardWrote) {
  const SameKind& c = GetParam();
  fs::create_directory(path("in"));
  fs::create_directory(path("out"));
  fs::copy_file(kBoards / c.in.board / c.in.caller / c.in.file, path("in") / c.in.file);
  std::vector<std::string> args = {"/Iin", "/Oout"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult r = run(args, {kEpoch});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(names_in(path("out")), std::vector<std::string>{lower(c.in.file)});
  EXPECT_EQ(read_file(path("out") / lower(c.in.file)),
            read_file(kExpected / c.in.board / c.in.caller / c.in.file / c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardSameKind,
    ::testing::Values(
        SameKind{{"sbbs", "c3_modem300_noansi", "dorinfo2.def"},
                 {"/FD", "/D", "/K", "/N2"},
                 "dorinfo2.def-kit"},
        SameKind{{"sbbs", "c2_telnet38400", "door32.sys"}, {"/F3", "/3", "/K"}, "door32.sys-kit"},
        SameKind{{"wwiv", "c2_telnet38400", "door.sys"}, {"/FS", "/S", "/K"}, "door.sys-kit"},
        SameKind{{"wwiv", "c2_telnet38400", "door32.sys"}, {"/F3", "/3", "/K"}, "door32.sys-kit"}));

}  // namespace

namespace {

// Every BBSDEV.DRP written from every board's file and every other kind's fixture, with no
// setting, with and without /X, is taken by the strict readers (bbsdev_strict.py): its required
// lines are filled, its logoff time is ahead, and it fits their 4,095 bytes.
struct Source {
  fs::path file;
  const char* from;
  int node;  // a DORINFO file's, else 0
};

std::vector<Source> every_source() {
  std::vector<Source> sources;
  for (const BoardFile& b : board_files()) {
    const Kind& k = kind_of(b.file);
    const bool dorinfo = std::string_view(k.name) == "DORINFO";
    sources.push_back(
        {kBoards / b.board / b.caller / b.file, k.from, dorinfo ? dorinfo_node(b.file) : 0});
  }
  for (auto [file, from] : {std::pair{"synchronet_doors/tribbs.sys", "/FT"},
                            {"synchronet_doors/sfdoors.dat", "/FP"},
                            {"synchronet_doors/doorfile.sr", "/FR"},
                            {"mystic_remote/door32.sys", "/F3"},
                            {"mystic_local/dorinfo1.def", "/FD"},
                            {"wwiv5_local/chain.txt", "/FW"},
                            // Long names and paths, and 600 minutes.
                            {"long_caller/chain.txt", "/FW"},
                            {"long_caller/door.sys", "/FS"},
                            {"long_caller/door32.sys", "/F3"}}) {
    sources.push_back({kFixtures / file, from, std::string(file).ends_with(".def") ? 1 : 0});
  }
  return sources;
}

// A test's name from its source: the board (or "fixtures"), the caller or fixture, the file.
std::string source_name(const ::testing::TestParamInfo<Source>& info) {
  const fs::path& file = info.param.file;
  std::string name = file.parent_path().parent_path().filename().string() + "_" +
                     file.parent_path().filename().string() + "_" + file.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void PrintTo(const Source& s, std::ostream* os) {
  *os << s.file.parent_path().filename().string() << "/" << s.file.filename().string();
}

class StrictBbsdev : public Program, public ::testing::WithParamInterface<Source> {};

TEST_P(StrictBbsdev, IsTakenByStrictReaders) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const Source& s = GetParam();
  fs::create_directory(path("in"));
  fs::copy_file(s.file, path("in") / s.file.filename());
  for (const char* names : {"/X", "/K"}) {
    SCOPED_TRACE(names);
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    std::vector<std::string> args = {"/Iin", s.from, "/B", "/Oout"};
    if (std::string_view(names) == "/X") args.emplace_back("/X");
    if (s.node != 0) args.push_back("/N" + std::to_string(s.node));
    const RunResult r = run(args, {kEpoch});
    ASSERT_EQ(r.status, 0) << r.err;
    RunOptions options;
    options.cwd = dir_.path();
    options.args = {(kFixtures.parent_path() / "bbsdev_strict.py").string(), "out/BBSDEV.DRP",
                    kEpoch.substr(kEpoch.find('=') + 1)};
    const RunResult strict = testing_support::run_program("/usr/bin/python3", options);
    EXPECT_EQ(strict.status, 0) << strict.out << strict.err << read_file(path("out/BBSDEV.DRP"));
  }
}

INSTANTIATE_TEST_SUITE_P(EverySource, StrictBbsdev, ::testing::ValuesIn(every_source()),
                         source_name);

}  // namespace

namespace {

// Every board's file, written as every layout OpenDoors reads, with and without /X, and with /K
// where /K changes the layout, is read by a model of OpenDoors 6.30 (kit_reader.py: its buffers
// and integer types, its local and ANSI tests) with the caller's name, security level, minutes,
// ANSI and local session in place. CHAIN.TXT without /K is read as WWIV's doors read it.
class KitReads : public Program, public ::testing::WithParamInterface<Source> {};

TEST_P(KitReads, EveryLayoutTheWayDoorKitsReadIt) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const Source& s = GetParam();
  fs::create_directory(path("in"));
  fs::copy_file(s.file, path("in") / s.file.filename());
  std::vector<std::string> json_args = {"/Iin", s.from, "--json"};
  if (s.node != 0) json_args.push_back("/N" + std::to_string(s.node));
  const RunResult source = run(json_args, {kEpoch});
  ASSERT_EQ(source.status, 0) << source.err;
  write_file(path("source.json"), source.out);
  struct Out {
    const char* kind;
    const char* name;
    bool kit;
  };
  for (const Out& o :
       {Out{"/W", "CHAIN.TXT", false}, Out{"/W", "CHAIN.TXT", true}, Out{"/D", "DORINFO", false},
        Out{"/D", "DORINFO", true}, Out{"/C", "CALLINFO.BBS", false},
        Out{"/C", "CALLINFO.BBS", true}, Out{"/S", "DOOR.SYS", false},
        Out{"/3", "DOOR32.SYS", false}, Out{"/T", "TRIBBS.SYS", false},
        Out{"/P", "SFDOORS.DAT", false}, Out{"--to=exitinfo.bbs", "EXITINFO.BBS", false}}) {
    for (const char* choice : {"alias", "real"}) {
      SCOPED_TRACE(std::string(o.kind) + (o.kit ? " /K " : " ") + choice);
      fs::remove_all(path("out"));
      fs::create_directory(path("out"));
      std::vector<std::string> args = {"/Iin", s.from, o.kind, "/Oout"};
      if (std::string_view(choice) == "alias") args.emplace_back("/X");
      if (o.kit) args.emplace_back("/K");
      if (s.node != 0) args.push_back("/N" + std::to_string(s.node));
      const RunResult r = run(args, {kEpoch});
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<std::string> written = names_in(path("out"));
      ASSERT_EQ(written.size(), 1u);
      RunOptions options;
      options.cwd = dir_.path();
      options.args = {(kFixtures.parent_path() / "kit_reader.py").string(),
                      "source.json",
                      (path("in") / s.file.filename()).string(),
                      o.name,
                      "out/" + written[0],
                      choice};
      // Without /K, CHAIN.TXT and CALLINFO.BBS are WWIV's layouts for WWIV's doors.
      const bool wwiv =
          std::string_view(o.name) == "CHAIN.TXT" || std::string_view(o.name) == "CALLINFO.BBS";
      if (wwiv && !o.kit) options.args.emplace_back("wwiv");
      const RunResult kit = testing_support::run_program("/usr/bin/python3", options);
      EXPECT_EQ(kit.status, 0) << kit.out << kit.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySource, KitReads, ::testing::ValuesIn(every_source()), source_name);

}  // namespace
