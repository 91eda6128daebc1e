// End-to-end: every input kind under the bad input the CHAIN.TXT reader is tested with. Each is
// found, bounded and refused the same way, and a message names the kind and the file tried.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::cased;
using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::kFixtures;
using testing_support::kWindows;
using testing_support::names_in;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::write_file;
using Names = std::vector<std::string>;

struct Kind {
  const char* name;
  std::vector<std::string> args;  // the switches that read it
  const char* file;               // the name the program looks for
  const char* title;              // the kind in messages
  int fewest;                     // the fewest lines accepted
  std::string text;               // a whole file of the kind, CR LF line ends
};

void PrintTo(const Kind& k, std::ostream* os) {
  *os << k.name;
}

std::vector<Kind> kinds() {
  return {
      {"chain", {"/FW"}, "chain.txt", "CHAIN.TXT", 30, join_lines(chain_lines(), "\r\n")},
      {"doorsys",
       {"/FS"},
       "door.sys",
       "DOOR.SYS",
       20,
       read_file(kFixtures / "synchronet_remote/door.sys")},
      {"door32",
       {"/F3"},
       "door32.sys",
       "DOOR32.SYS",
       10,
       read_file(kFixtures / "synchronet_remote/door32.sys")},
      {"callinfo",
       {"/FC"},
       "callinfo.bbs",
       "CALLINFO.BBS",
       31,
       read_file(kFixtures / "synchronet_remote/callinfo.bbs")},
      {"dorinfo",
       {"/FD"},
       "dorinfo1.def",
       "DORINFO1.DEF",
       12,
       read_file(kFixtures / "mystic_remote/dorinfo1.def")},
      {"bbsdev",
       {"/FB"},
       "BBSDEV.DRP",
       "BBSDEV.DRP",
       19,
       read_file(kFixtures / "bbsdev_socket/BBSDEV.DRP")},
      // The node names the DORINFO file read, and the kind in messages.
      {"dorinfoNode10",
       {"/FD", "/N10"},
       "dorinfoA.def",
       "DORINFOA.DEF",
       12,
       read_file(kFixtures / "mystic_remote/dorinfo1.def")},
  };
}

// The first `count` lines of a text with CR LF line ends.
std::string first_lines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

std::string lines_message(const Kind& k, std::size_t n) {
  return "Not a " + std::string(k.title) + ": '" + k.file + "' has only " + std::to_string(n) +
         (n == 1 ? " line!\n" : " lines!\n");
}

class EveryKind : public Program, public ::testing::WithParamInterface<Kind> {
 protected:
  RunResult convert(std::vector<std::string> extra = {}, int timeout = 10) {
    RunOptions options;
    options.args = GetParam().args;
    options.args.push_back("/W");
    options.args.insert(options.args.end(), extra.begin(), extra.end());
    options.timeout_seconds = timeout;
    return run_with(options);
  }
};

TEST_P(EveryKind, AWholeFileIsRead) {
  const Kind& k = GetParam();
  write_file(path(k.file), k.text);
  fs::create_directory(path("out"));
  const RunResult r = convert({"/Oout/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names_in(path("out")), Names{"chain.txt"});
  // More lines than the layout has are fine.
  write_file(path(k.file), k.text + "extra\r\nlines\r\n");
  EXPECT_EQ(convert({"/Oout/"}).status, 0);
}

TEST_P(EveryKind, TooFewLinesAreRefused) {
  const Kind& k = GetParam();
  const auto fewer = static_cast<std::size_t>(k.fewest - 1);
  struct Case {
    std::string bytes;
    std::size_t lines;
  };
  const Case cases[] = {
      {"", 0},
      {"\n", 1},
      {"\r\n", 1},
      {"\x1A" + k.text, 0},
      {first_lines(k.text, fewer), fewer},
      {first_lines(k.text, fewer) + "\x1A" + k.text, fewer},
      {std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       1},
  };
  for (const Case& c : cases) {
    write_file(path(k.file), c.bytes);
    const RunResult r = convert();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");  // a refused file does not switch ANSI mode on
    EXPECT_EQ(r.err, lines_message(k, c.lines));
    EXPECT_EQ(names_in(dir_.path()), Names{k.file});
  }
  // The text's own line ends: bare carriage returns make one line.
  std::string cr = k.text;
  for (std::size_t i; (i = cr.find("\r\n")) != std::string::npos;) cr.erase(i + 1, 1);
  write_file(path(k.file), cr);
  EXPECT_EQ(convert().err, lines_message(k, 1));
}

TEST_P(EveryKind, Utf16IsRefused) {
  const Kind& k = GetParam();
  std::string wide;
  for (char c : k.text) wide += std::string{c, '\0'};
  for (const std::string& bytes : {"\xFF\xFE" + wide, wide}) {
    write_file(path(k.file), bytes);
    const RunResult r = convert();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Not a " + std::string(k.title) + ": '" + k.file + "' is UTF-16 text!\n");
    EXPECT_EQ(names_in(dir_.path()), Names{k.file});
  }
}

TEST_P(EveryKind, AHugeLineOrAHoleEndsTheReadingAtTheBound) {
  const Kind& k = GetParam();
  const auto head_lines = static_cast<std::size_t>(k.fewest - 2);
  {
    std::ofstream out(path(k.file), std::ios::binary);
    out << first_lines(k.text, head_lines);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << block;
    out << "\r\n" << k.text;
  }
  RunResult r = convert({}, 5);
  EXPECT_EQ(r.status, 1);
  // The line cut at the bound counts; nothing after it is read.
  EXPECT_EQ(r.err, lines_message(k, head_lines + 1));

  {
    std::ofstream out(path(k.file), std::ios::binary | std::ios::trunc);
    out.seekp(20'000'000'000LL);
    out << k.text;  // the lines lie after 20 GB of hole
  }
  if (fs::file_size(path(k.file)) < 20'000'000'000ULL) GTEST_SKIP() << "no sparse files";
  const auto start = std::chrono::steady_clock::now();
  r = convert({}, 5);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_EQ(r.err, lines_message(k, 1));
  EXPECT_EQ(names_in(dir_.path()), Names{k.file});
}

TEST_P(EveryKind, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  const Kind& k = GetParam();
  fs::create_directory(path("fifo"));
  ASSERT_EQ(::mkfifo((path("fifo") / k.file).c_str(), 0600), 0);
  fs::create_directory(path("zero"));
  fs::create_symlink("/dev/zero", path("zero") / testing_support::upper(k.file));
  fs::create_directories(path("dir") / k.file);
  for (const std::string& file :
       {std::string("fifo/") + k.file, "zero/" + testing_support::upper(k.file),
        std::string("dir/") + k.file}) {
    const RunResult r = convert({"/I" + fs::path(file).parent_path().string()});
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_EQ(r.err, "Can't Open '" + file + "'!\n");
  }
  const RunResult r = convert({"/Inowhere"});
  EXPECT_EQ(r.err, "Can't Open 'nowhere/" + std::string(k.file) + "'!\n");
  EXPECT_EQ(names_in(dir_.path()), (Names{"dir", "fifo", "zero"}));
}

// A read that fails part-way is never taken for the end of the file.
TEST_P(EveryKind, AReadErrorIsNotTheEndOfTheFile) {
  if (!testing_support::strace_works()) GTEST_SKIP() << "strace cannot trace here";
  if (!CHAINCONV_STATIC_BINARY) GTEST_SKIP() << "the dynamic loader's own reads would fail first";
  const Kind& k = GetParam();
  // A first line wider than the first read, so the file takes several.
  write_file(path(k.file), std::string(40000, '1') + k.text);
  RunOptions options;
  options.args = GetParam().args;
  options.args.push_back("/W");
  options.wrapper = {"strace", "-f", "-o", "/dev/null", "-e", "inject=read:error=EIO:when=2+"};
  const RunResult r = run_with(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open '" + std::string(k.file) + "'!\nInput/output error\n");
  EXPECT_EQ(names_in(dir_.path()), Names{k.file});
}

// BBSDEV.DRP is UTF-8 without a byte order mark, of major version 1: anything else is refused,
// in a conversion and in explaining alike, and nothing is written.
TEST_F(Program, ABbsdevDrpOfAnotherKindIsRefused) {
  const std::string good = read_file(kFixtures / "bbsdev_socket/BBSDEV.DRP");
  std::string cp437 = good;
  cp437.replace(cp437.find("Zo\xC3\xAB"), 4, "Zo\x89");
  const std::string not_utf8 = "Not a BBSDEV.DRP: 'BBSDEV.DRP' is not UTF-8 text!\n";
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBF" + good, not_utf8},
      {cp437, not_utf8},
      {"\xC0\xAF" + good, not_utf8},  // an overlong "/"
      {"2.0" + good.substr(3), "Not a BBSDEV.DRP: 'BBSDEV.DRP' is version 2.0!\n"},
      {"10.1  " + good.substr(3), "Not a BBSDEV.DRP: 'BBSDEV.DRP' is version 10.1!\n"},
      {"0" + good.substr(3), "Not a BBSDEV.DRP: 'BBSDEV.DRP' is version 0!\n"},
  };
  for (const auto& [bytes, message] : cases) {
    write_file(path("BBSDEV.DRP"), bytes);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"/FB", "/W"}, {"/FB", "--json"}, {"/FB", "--explain"}}) {
      const RunResult r = run(args);
      EXPECT_EQ(r.status, 1) << message;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, message);
    }
  }
  EXPECT_EQ(names_in(dir_.path()), Names{"BBSDEV.DRP"});
  // A later minor version, or none at all, is read.
  for (const char* version : {"1.7", "1", "one"}) {
    write_file(path("BBSDEV.DRP"), version + good.substr(3));
    EXPECT_EQ(run({"/FB", "/W"}).status, 0) << version;
  }
}

// Without /I, /FB reads the file a board announces in BBSDEV_DRP, under the same rules.
TEST_F(Program, BbsdevDrpIsFoundWhereTheBoardSaysSo) {
  const std::string good = read_file(kFixtures / "bbsdev_socket/BBSDEV.DRP");
  write_file(path("node7/bbsdev.drp"), good);
  fs::create_directory(path("out"));
  RunResult r = run({"/FB", "/W", "/Oout"}, {"BBSDEV_DRP=node7/bbsdev.drp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names_in(path("out")), Names{"chain.txt"});
  r = run({"/FB", "--json"}, {"BBSDEV_DRP=" + path("node7/bbsdev.drp").string()});
  EXPECT_NE(r.out.find("\"kind\":\"BBSDEV.DRP\""), std::string::npos) << r.err;
  // /I wins, and another kind ignores it.
  r = run({"/FB", "/W", "/Inowhere"}, {"BBSDEV_DRP=node7/bbsdev.drp"});
  EXPECT_EQ(r.err, "Can't Open 'nowhere/BBSDEV.DRP'!\n");
  r = run({"/FS", "/W"}, {"BBSDEV_DRP=node7/bbsdev.drp"});
  EXPECT_EQ(r.err, "Can't Open 'door.sys'!\n");
  // Its name in any case.
  r = run({"/FB", "/W", "/Oout"}, {"BBSDEV_DRP=node7/BbsDev.drp"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A file of another name is not read, nor a directory.
  for (const char* other : {"node7/missing.drp", "node7/bbsdev.drp/", "node7/xbbsdev.drp"}) {
    r = run({"/FB", "--json"}, {std::string("BBSDEV_DRP=") + other});
    EXPECT_EQ(r.status, 1) << other;
    EXPECT_EQ(r.out, "") << other;
    EXPECT_EQ(r.err, "BBSDEV_DRP must name a BBSDEV.DRP!\n") << other;
  }
  // An empty one is not set.
  r = run({"/FB", "/W"}, {"BBSDEV_DRP="});
  EXPECT_EQ(r.err, "Can't Open 'BBSDEV.DRP'!\n");
}

// DOORDROP.INI by name: written as DOORDROP.INI in upper case, every other spelling replaced;
// read by --from, from the file a board announces in DOORDROP_INI too.
TEST_F(Program, DoordropIniByName) {
  const std::vector<std::string> env = {"SOURCE_DATE_EPOCH=1797897600", "TZ=UTC"};
  write_file(path("in/chain.txt"), read_file(kFixtures / "wwiv5_telnet/chain.txt"));
  if (!kWindows) write_file(path("out/doordrop.ini"), "stale");
  RunResult r = run({"--to=doordrop.ini", "/Iin", "/Oout"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const Names names = kWindows ? Names{"DOORDROP.INI"} : Names{"DOORDROP.INI", "doordrop.ini"};
  EXPECT_EQ(names_in(path("out")), names);
  const std::string ini = read_file(path("out/DOORDROP.INI"));
  for (const std::string& name : names) EXPECT_EQ(read_file(path("out") / name), ini) << name;
  EXPECT_TRUE(ini.starts_with("[file]\r\nFILE_TIME=2026-12-22T00:00:00+00:00\r\n")) << ini;
  EXPECT_TRUE(ini.ends_with("\r\n"));
  EXPECT_EQ(ini.find("PASSWORD"), std::string::npos);

  // Read back by name, and converted: the same caller in DOOR.SYS.
  fs::remove(path("out/doordrop.ini"));
  r = run({"--from=DOORDROP.INI", "/S", "/Iout", "/Oout"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"/S", "/Iin", "/Oin"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto via = testing_support::split_dos(read_file(path("out") / cased("door.sys")));
  const auto direct = testing_support::split_dos(read_file(path("in") / cased("door.sys")));
  ASSERT_EQ(via.size(), direct.size());
  // The name, the node, the security level, the time left and the screen go through it.
  for (int line : {4, 10, 15, 18, 19, 21}) {
    EXPECT_EQ(via[static_cast<std::size_t>(line - 1)], direct[static_cast<std::size_t>(line - 1)])
        << "line " << line;
  }
  r = run({"--from=doordrop.ini", "--json", "/Iout"}, env);
  EXPECT_NE(r.out.find("\"kind\":\"DOORDROP.INI\""), std::string::npos) << r.out << r.err;

  // The file a board announces, by any name ending in .INI; without /I only.
  write_file(path("node7/door.ini"), ini);
  r = run({"--from=doordrop.ini", "/W", "/Onode7"}, {"DOORDROP_INI=node7/door.ini"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* other : {"node7/door.txt", "node7/ini", "node7/.ini2"}) {
    r = run({"--from=doordrop.ini", "/W"}, {std::string("DOORDROP_INI=") + other});
    EXPECT_EQ(r.status, 1) << other;
    EXPECT_EQ(r.err, "DOORDROP_INI must name a .INI file!\n") << other;
  }
  // A missing input beside it: the hint names it by its option.
  fs::remove(path("out") / cased("door.sys"));
  r = run({"/FS", "/W", "/Iout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("read it with --from=doordrop.ini."), std::string::npos) << r.err;
}

// The binary records by name: written in lower case, every spelling replaced; read from a
// board's file whatever its case; explained field by field at its offsets; a short one refused
// with nothing written.
TEST_F(Program, BinaryRecordsByName) {
  write_file(path("in/chain.txt"), read_file(kFixtures / "wwiv5_telnet/chain.txt"));
  if (!kWindows) write_file(path("out/EXITINFO.BBS"), "stale");
  RunResult r = run({"--to=exitinfo.bbs", "/Iin", "/Oout"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Names names = kWindows ? Names{"EXITINFO.BBS"} : Names{"EXITINFO.BBS", "exitinfo.bbs"};
  EXPECT_EQ(names_in(path("out")), names);
  const std::string record = read_file(path("out") / cased("exitinfo.bbs"));
  EXPECT_EQ(record.size(), 903u);
  for (const std::string& name : names) EXPECT_EQ(read_file(path("out") / name), record) << name;

  // Synchronet's own EXITINFO.BBS and PCBOARD.SYS, explained.
  const fs::path sbbs = kFixtures / "boards/sbbs/c2_telnet38400";
  write_file(path("sbbs/EXITINFO.BBS"), read_file(sbbs / "EXITINFO.BBS"));
  write_file(path("sbbs/PCBOARD.SYS"), read_file(sbbs / "PCBOARD.SYS"));
  r = run({"--from=exitinfo.bbs", "--explain", "/Isbbs"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string head = "EXITINFO.BBS '" + std::string(kWindows ? "sbbs\\" : "sbbs/");
  EXPECT_TRUE(r.out.starts_with(head)) << r.out;
  EXPECT_NE(r.out.find(": 903 bytes, QuickBBS 2.75\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n    0  baud rate           38400  (00 96)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n  241  user name           Dark Knight\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n  303  password            ********\n"), std::string::npos);
  EXPECT_EQ(r.out.find("PASSWORD"), std::string::npos);
  r = run({"--from=pcboard.sys", "--json", "/Isbbs"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\":\"PCBOARD.SYS\",\"path\":"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"bytes\":144,\"form\":\"PCBoard 14.5\","), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"seconds_left\":3540,"), std::string::npos) << r.out;

  // Beside a missing input, named by its option with its article.
  write_file(path("alone/EXITINFO.BBS"), read_file(sbbs / "EXITINFO.BBS"));
  r = run({"/D", "/Ialone"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("There is an EXITINFO.BBS: read it with --from=exitinfo.bbs."),
            std::string::npos)
      << r.err;
  // Too short: refused, nothing written, the old file kept.
  write_file(path("short/exitinfo.bbs"), std::string(451, '\0'));
  write_file(path("out2/door.sys"), "old");
  r = run({"--from=exitinfo.bbs", "/S", "/Ishort", "/Oout2"});
  EXPECT_EQ(r.status, 1);
  const std::string quoted = kWindows ? "'short\\exitinfo.bbs'" : "'short/exitinfo.bbs'";
  EXPECT_EQ(r.err, "Not an EXITINFO.BBS: " + quoted + " has only 451 bytes of the 452 it needs!\n");
  EXPECT_EQ(read_file(path("out2/door.sys")), "old");
  EXPECT_EQ(names_in(path("out2")), Names{"door.sys"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kinds()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

namespace {

// WWIV 5 writes its name and version on DOOR32.SYS line 4 and the time left on line 9 in seconds.
// Every path that writes a DOOR32.SYS of WWIV's form writes seconds too, so the minutes come back
// from each: a WWIV file as it is, a WWIV file to itself (also with the time capped), a
// CHAINCONV_BBS of WWIV's form, and a BBSDEV.DRP whose line 14 has it. A bare "WWIV" is minutes.
TEST_F(Program, WwivsDoor32SysCountsSeconds) {
  const fs::path wwiv = kFixtures / "boards/wwiv/c2_telnet38400/door32.sys";
  const auto minutes_in_dorinfo = [&](const std::string& dir) {
    fs::remove_all(path("dorinfo"));
    fs::create_directory(path("dorinfo"));
    const RunResult r = run({"/F3", "/D", "-I" + dir, "-Odorinfo"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> names = names_in(path("dorinfo"));
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return std::string();
    const std::vector<std::string> lines =
        testing_support::split_dos(read_file(path("dorinfo") / names[0]));
    return lines.size() > 11 ? lines[11] : std::string("(short)");
  };
  write_file(path("wwiv/door32.sys"), read_file(wwiv));
  EXPECT_EQ(minutes_in_dorinfo("wwiv"), "58");  // 3480 seconds
  const RunResult explained = run({"/F3", "-Iwwiv", "--explain"});
  EXPECT_NE(explained.out.find("  9  minutes left (seconds on WWIV) 3480\n"), std::string::npos)
      << explained.out;
  EXPECT_NE(explained.out.find("\n line 9: seconds, as WWIV writes it with its version on line 4; "
                               "read as whole minutes\n"),
            std::string::npos)
      << explained.out;
  struct Path {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* line9;
    const char* minutes;
  };
  write_file(path("drp/BBSDEV.DRP"), [] {
    std::vector<std::string> lines =
        testing_support::split_dos(read_file(kFixtures / "bbsdev_socket/BBSDEV.DRP"));
    lines.at(13) = "WWIV 5.7.0";
    lines.at(10) = "";  // no logoff time: the time left is the clock's
    return join_lines(lines, "\r\n");
  }());
  write_file(path("chain/chain.txt"), join_lines(chain_lines({{16, "3540"}}), "\r\n"));
  for (const Path& p :
       {Path{"to itself", {"/F3", "/3", "-Iwwiv"}, {}, "3480", "58"},
        Path{"capped", {"/F3", "/3", "-Iwwiv", "--max-minutes=20"}, {}, "1200", "20"},
        Path{"a setting", {"/3", "-Ichain"}, {"CHAINCONV_BBS=WWIV 5.9.0."}, "3540", "59"},
        Path{"bare WWIV", {"/3", "-Ichain"}, {"CHAINCONV_BBS=WWIV"}, "59", "59"},
        Path{"BBSDEV.DRP", {"/FB", "/3", "-Idrp"}, {}, nullptr, nullptr}}) {
    SCOPED_TRACE(p.what);
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    std::vector<std::string> args = p.args;
    args.emplace_back("-Oout");
    const RunResult r = run(args, p.env);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines =
        testing_support::split_dos(read_file(path("out/door32.sys")));
    if (p.line9 == nullptr) {
      // BBSDEV.DRP's own time: whatever it is, line 9 is 60 times DORINFO's minutes.
      EXPECT_EQ(lines.at(3), "WWIV 5.7.0");
      EXPECT_EQ(std::stoll(lines.at(8)), 60 * std::stoll(minutes_in_dorinfo("out")));
      continue;
    }
    EXPECT_EQ(lines.at(8), p.line9);
    EXPECT_EQ(minutes_in_dorinfo("out"), p.minutes);
  }
}

}  // namespace

namespace {

// A birth date the input carries goes to every birth date line as read, mm/dd/yy; the age comes
// from it in every output, --json too. WWIV and Synchronet write it on CALLINFO.BBS line 30.
TEST_F(Program, ABirthDateIsCarriedAsRead) {
  const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=1798156800"};  // 2026-12-25
  const fs::path board = kFixtures / "boards/wwiv/c2_telnet38400";          // born 09/26/1965
  write_file(path("callinfo/callinfo.bbs"), read_file(board / "callinfo.bbs"));
  write_file(path("doorsys/door.sys"), read_file(board / "door.sys"));
  write_file(path("long/chain.txt"), read_file(kFixtures / "long_caller/chain.txt"));
  struct Case {
    std::vector<std::string> args;
    const char* file;
    std::size_t line;
    const char* text;
  };
  for (const Case& c : {Case{{"/FC", "/S", "-Icallinfo"}, "door.sys", 32, "09/26/65"},
                        Case{{"/FC", "/T", "-Icallinfo"}, "tribbs.sys", 10, "09/26/65"},
                        Case{{"/FS", "/T", "-Idoorsys"}, "tribbs.sys", 10, "09/26/65"},
                        Case{{"/FS", "/C", "-Idoorsys"}, "callinfo.bbs", 30, "09/26/65"},
                        Case{{"/FC", "/W", "-Icallinfo"}, "chain.txt", 5, "61"},
                        // Only the age: the birth date is made from it.
                        Case{{"/FW", "/S", "-Ichain"}, "door.sys", 32, "12/25/65"},
                        // A last logon of 12/20/2026 fits the 8 bytes door kits copy it into.
                        Case{{"/FW", "/S", "-Ilong"}, "door.sys", 17, "12/20/26"}}) {
    SCOPED_TRACE(c.args.at(0) + " " + c.args.at(1));
    write_file(path("chain/chain.txt"), join_lines(chain_lines({{5, "61"}}), "\r\n"));
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    std::vector<std::string> args = c.args;
    args.emplace_back("-Oout");
    const RunResult r = run(args, epoch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing_support::split_dos(read_file(path("out") / c.file)).at(c.line - 1), c.text);
  }
  const RunResult r = run({"/FC", "-Icallinfo", "--json"}, epoch);
  EXPECT_NE(r.out.find("\"age\":61,"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// --explain warns of every line over a door kit's limit in the file it reads, naming the kit:
// the long caller's CHAIN.TXT, DOOR.SYS and DOOR32.SYS.
TEST_F(Program, ExplainNamesEveryKitLimit) {
  const std::string shifts = "; OpenDoors reads ";
  const std::string buffer80 = " bytes; door kits read 77 of it into an 80-byte buffer";
  struct Case {
    const char* file;
    const char* from;
    std::vector<std::string> warnings;
  };
  for (const Case& c : std::vector<Case>{
           {"chain.txt",
            "/FW",
            {" line 2: 39 bytes" + shifts + "32, and a 33rd shifts every later field",
             " line 4: 10 bytes" + shifts + "9, and a 10th shifts every later field",
             " line 16: over 32767 seconds; OpenDoors keeps 16 bits and reads it negative",
             " line 18: 82" + buffer80, " line 22: 82" + buffer80,
             " line 23: 14 bytes" + shifts + "12, and a 13th shifts every later field"}},
           {"door.sys",
            "/FS",
            {" line 17: 10 bytes; OpenDoors copies 8 into 9 bytes, and more overwrite the next "
             "field",
             " line 33: 82" + buffer80}},
           {"door32.sys",
            "/F3",
            {" line 7: 36 bytes" + shifts + "32, and a 33rd shifts every later field"}}}) {
    SCOPED_TRACE(c.file);
    write_file(path("long") / c.file, read_file(kFixtures / "long_caller" / c.file));
    const RunResult r = run({c.from, "-Ilong", "--explain"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& w : c.warnings) {
      EXPECT_NE(r.out.find("\n" + w + "\n"), std::string::npos) << w << "\n" << r.out;
    }
  }
}

}  // namespace

namespace {

// BBSDEV.DRP's character set decides the other layouts' text, case-blind, and an empty one is
// IBM437; --cp437 leaves text that already is code page 437 alone.

TEST_F(Program, TheCharsetDecidesTheTextOfOtherLayouts) {
  std::vector<std::string> lines =
      testing_support::split_dos(read_file(kFixtures / "bbsdev_socket/BBSDEV.DRP"));
  lines.at(3) = "Jos\xC3\xA9";
  for (auto [charset, name] : {std::pair{"ibm437", "Jos\x82"},
                               {"CP437", "Jos\x82"},
                               {"", "Jos\x82"},
                               {"UTF-8", "Jos\xC3\xA9"}}) {
    SCOPED_TRACE(charset);
    lines.at(11) = charset;
    write_file(path("drp/BBSDEV.DRP"), join_lines(lines, "\r\n"));
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    const RunResult r = run({"/FB", "/3", "/X", "-Idrp", "-Oout"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing_support::split_dos(read_file(path("out/door32.sys"))).at(6), name);
  }
  // Code page 437 text as it is: not taken for UTF-8 and mangled.
  write_file(path("cp/chain.txt"), join_lines(chain_lines({{2, "Jos\x82"}}), "\r\n"));
  fs::remove_all(path("out"));
  fs::create_directory(path("out"));
  ASSERT_EQ(run({"/3", "/X", "--cp437", "-Icp", "-Oout"}).status, 0);
  EXPECT_EQ(testing_support::split_dos(read_file(path("out/door32.sys"))).at(6), "Jos\x82");
}

}  // namespace

namespace {

// SFDOORS.DAT's logon time: line 8's seconds when it holds a number, else line 15's minutes, a
// value past the day's last minute (1439) taken as seconds. Line 14 is the minutes left, as
// line 7, never below 0.
TEST_F(Program, SfdoorsTimes) {
  std::vector<std::string> lines =
      testing_support::split_dos(read_file(kFixtures / "synchronet_doors/sfdoors.dat"));
  for (auto [line8, line15, logon] : {std::tuple{"100", "5", "100"},
                                      {"", "1439", "86340"},
                                      {"", "1440", "1440"},
                                      {"", "2", "120"}}) {
    SCOPED_TRACE(std::string(line8) + "/" + line15);
    lines.at(7) = line8;
    lines.at(14) = line15;
    write_file(path("sf/sfdoors.dat"), join_lines(lines, "\r\n"));
    const RunResult r = run({"/FP", "-Isf", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"logon_time\":" + std::string(logon) + ","), std::string::npos) << r.out;
  }
  for (auto [seconds, minutes] : {std::pair{"3540", "59"}, {"-60", "0"}, {"120.9", "2"}}) {
    SCOPED_TRACE(seconds);
    write_file(path("chain/chain.txt"), join_lines(chain_lines({{16, seconds}}), "\r\n"));
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    ASSERT_EQ(run({"/P", "-Ichain", "-Oout"}).status, 0);
    const std::vector<std::string> sf =
        testing_support::split_dos(read_file(path("out/sfdoors.dat")));
    EXPECT_EQ(sf.at(6), minutes);
    EXPECT_EQ(sf.at(13), minutes);
  }
}

}  // namespace

namespace {

// Edges of the rules the mutation check found untested: a #name only on a layout's first line, Z
// in a name, DOORFILE.SR's COM port "0 " as a local session, BBSDEV.DRP's logoff time held at the
// last second of year 9999.
TEST_F(Program, EdgesOfLayoutRules) {
  write_file(path("in/chain.txt"), join_lines(chain_lines({{16, "999999999999999999"}}), "\r\n"));
  fs::create_directory(path("out"));
  write_file(path("first.txt"), "#name Zed.Txt\n{alias}\n");
  write_file(path("second.txt"), "{alias}\n#name other.txt\n");
  ASSERT_EQ(run({"-Iin", "-Oout", "--layout=first.txt"}).status, 0);
  ASSERT_EQ(run({"-Iin", "-Oout", "--layout=second.txt"}).status, 0);
  EXPECT_EQ(names_in(path("out")), (Names{"door.txt", "zed.txt"}));
  ASSERT_EQ(run({"/B", "-Iin", "-Oout"}).status, 0);
  EXPECT_EQ(testing_support::split_dos(read_file(path("out/BBSDEV.DRP"))).at(10),
            "9999-12-31T23:59:59Z");
  write_file(path("sr/doorfile.sr"), "Bob\r\n1 \r\n1\r\n25\r\n38400\r\n0 \r\n30\r\nBob Smith\r\n");
  const RunResult r = run({"/FR", "-Isr", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"local\":true,"), std::string::npos) << r.out;
}

}  // namespace
