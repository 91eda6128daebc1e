// End-to-end under bad input and failing systems: every run ends in time, with its documented
// status and message, and leaves no stray file and no damaged old file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::kFixtures;
using testing_support::names_in;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::write_file;
using Names = std::vector<std::string>;

// Takes the first count lines of the sample and ends each one, the last included, with end. The
// count must not exceed the number of lines in the sample, since the iterator is not checked.
std::string lines_of(std::size_t count, std::string_view end = "\r\n") {
  auto lines = chain_lines();
  return join_lines({lines.begin(), lines.begin() + static_cast<long>(count)}, end);
}

// One input that has to be refused: the raw bytes of the file and the number of lines the message
// must then report.
struct RefusedCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from case to case.
  const char* name;
  std::string bytes;
  std::size_t lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedCase. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class Refused : public Program, public ::testing::WithParamInterface<RefusedCase> {};

// Each refusal must leave standard output empty, put the one message on standard error and create
// no drop file beside the input.
TEST_P(Refused, IsNotAChainTxt) {
  write_file(path("chain.txt"), GetParam().bytes);
  RunOptions options;
  options.args = {"/D"};
  options.timeout_seconds = 10;
  const RunResult r = run_with(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Only a count of 1 takes the singular: an empty file is reported with "0 lines!".
  const std::size_t n = GetParam().lines;
  EXPECT_EQ(r.err, "Not a CHAIN.TXT: 'chain.txt' has only " + std::to_string(n) +
                       (n == 1 ? " line!\n" : " lines!\n"));
  EXPECT_EQ(names_in(dir_.path()), Names{"chain.txt"});
}

// The counts show what ends a line. A lone line feed makes one empty line, while carriage returns
// alone end nothing, so 32 lines joined by them count as 1. A leading Ctrl-Z ends the text before
// any line, giving 0. The binary case passes its length, 10, because the literal holds NUL bytes,
// and splits the literal because the E after \x7F would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Refused,
    ::testing::Values(RefusedCase{"empty", "", 0}, RefusedCase{"loneLineFeed", "\n", 1},
                      RefusedCase{"loneDosLineEnd", "\r\n", 1},
                      RefusedCase{"ctrlZFirst", "\x1A" + lines_of(32), 0},
                      RefusedCase{"lines29", lines_of(29), 29},
                      RefusedCase{"bareCarriageReturns", lines_of(32, "\r"), 1},
                      RefusedCase{"binary",
                                  std::string("\x7F"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10),
                                  1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// 30 lines is the smallest file accepted, the other side of the lines29 case above. The second
// round overwrites both the input and the drop file of the first.
TEST_F(Program, ThirtyAndThirtyOneLinesAreRead) {
  for (std::size_t n : {30u, 31u}) {
    write_file(path("chain.txt"), lines_of(n, "\n"));
    const RunResult r = run({"/D"});
    EXPECT_EQ(r.status, 0) << n;
    const std::string dorinfo = read_file(path("dorinfo1.def"));
    EXPECT_EQ(std::count(dorinfo.begin(), dorinfo.end(), '\n'), 12);
    // Line 31 is the speed; missing in a 30-line file, the connect speed of line 20 stands in.
    EXPECT_NE(dorinfo.find("\r\n2400 BAUD,N,8,1\r\n"), std::string::npos);
  }
}

TEST_F(Program, AHundredMegabyteLineEndsTheReadingAtOneMebibyte) {
  const std::string head = lines_of(21, "\n");
  const auto lines = chain_lines();
  {
    // The stream lives in its own block so that it is flushed and closed before the program reads
    // the file.
    std::ofstream out(path("chain.txt"), std::ios::binary);
    out << head;
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << block;
    out << '\n' << join_lines({lines.begin() + 22, lines.end()}, "\n");
  }
  RunOptions options;
  options.args = {"/D", "/X"};
  options.timeout_seconds = 5;
  const RunResult r = run_with(options);
  EXPECT_EQ(r.status, 1);
  // The line cut at the bound counts as line 22; nothing after it is read.
  EXPECT_EQ(r.err, "Not a CHAIN.TXT: 'chain.txt' has only 22 lines!\n");
  EXPECT_EQ(names_in(dir_.path()), Names{"chain.txt"});
}

TEST_F(Program, TheBoundFallsAfterTheFirstMebibyte) {
  // Line 22 is long enough that the file's first 1,048,576 bytes end two characters into
  // line 32, which then holds only those two; a long line keeps its first 4096 characters.
  auto file_with = [](const std::string& last) {
    auto lines = chain_lines({{32, last}});
    // Line 32 of "1234" then starts two bytes before the bound.
    const std::size_t others = join_lines(chain_lines({{22, ""}, {32, "1234"}}), "\n").size();
    lines[21] = std::string((1u << 20) + 3 - others, 'T');
    return join_lines(lines, "\n");
  };
  const std::string text = file_with("1234");
  ASSERT_EQ(text.size(), (1u << 20) + 3);
  write_file(path("cut/chain.txt"), text);
  write_file(path("whole/chain.txt"), file_with("12"));
  for (const char* dir : {"cut", "whole"}) {
    fs::create_directory(path(dir) / "out");
    // The output switch is given with a dash here and must work like the slash form.
    EXPECT_EQ(run({"/W", "/X", std::string("/I") + dir, std::string("-O") + dir + "/out"}).status,
              0);
  }
  const std::string cut = read_file(path("cut/out/chain.txt"));
  // The file cut by the bound must convert exactly like one that really ends in "12".
  EXPECT_EQ(cut, read_file(path("whole/out/chain.txt")));
  EXPECT_TRUE(cut.ends_with("\r\n12\r\n"));
  EXPECT_NE(cut.find("\r\n" + std::string(4096, 'T') + "\r\n"), std::string::npos);
}

TEST_F(Program, ATwentyGigabyteSparseFileCostsWhatASmallFileCosts) {
  {
    std::ofstream out(path("chain.txt"), std::ios::binary);
    // Seeking past the end before writing leaves a hole, which reads as zero bytes but takes no
    // disk space where sparse files are supported.
    out.seekp(20'000'000'000LL);
    out << lines_of(32);  // the lines lie after 20 GB of hole
  }
  if (fs::file_size(path("chain.txt")) < 20'000'000'000ULL) GTEST_SKIP() << "no sparse files";
  RunOptions options;
  options.args = {"/D"};
  options.timeout_seconds = 5;
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = run_with(options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 1);
  // The hole holds no line feed, so everything up to the bound is one line. The real lines after
  // it are never reached.
  EXPECT_EQ(r.err, "Not a CHAIN.TXT: 'chain.txt' has only 1 line!\n");
  EXPECT_LT(seconds, 1.0);
}

TEST_F(Program, NulBytesEndTheirFieldAndNeverReachAFile) {
  std::string board_name = std::string("Tower") + '\0' + "BBS";
  write_file(path("chain.txt"),
             join_lines(chain_lines({{2, std::string("Bo\0b", 4)}, {22, board_name}}), "\r\n"));
  EXPECT_EQ(run({"/D", "/X"}).status, 0);
  const std::string dorinfo = read_file(path("dorinfo1.def"));
  EXPECT_EQ(dorinfo.find('\0'), std::string::npos);
  EXPECT_EQ(dorinfo.substr(0, 7), "Tower\r\n");
  EXPECT_NE(dorinfo.find("\r\nBo\r\n"), std::string::npos);
}

TEST_F(Program, BytesAbove127PassThroughUnchanged) {
  const std::string utf8 = "jos\xC3\xA9 \xC3\xA1lvarez";
  const std::string latin1 = "REN\xC9 d\xE9j\xE0";
  write_file(path("chain.txt"), join_lines(chain_lines({{3, utf8}, {22, latin1}}), "\n"));
  EXPECT_EQ(run({"/D"}).status, 0);
  const std::string dorinfo = read_file(path("dorinfo1.def"));
  EXPECT_EQ(dorinfo.substr(0, latin1.size() + 2), latin1 + "\r\n");
  // Only the ASCII j is capitalized; the second word starts with byte C3 and stays as it is. The
  // padding counts bytes, not characters: 14 bytes of name and 26 spaces make 40.
  EXPECT_NE(dorinfo.find("\r\nJos\xC3\xA9 \xC3\xA1lvarez" + std::string(26, ' ') + "\r\n"),
            std::string::npos);
}

TEST_F(Program, OnlyTheFirst32LinesOfAHugeSparseFileAreRead) {
  write_file(path("small/chain.txt"), lines_of(32));
  write_file(path("sparse/chain.txt"), lines_of(32));
  // Growing the file appends zero bytes, so the 32 lines stay at its start and the hole follows
  // them.
  fs::resize_file(path("sparse/chain.txt"), 2ull << 30);  // 2 GiB, nearly all a hole
  auto timed = [&](const char* dir) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"/D", std::string("/I") + dir, std::string("/O") + dir}).status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The best of three runs is kept for each file, which filters out delays from other work on the
  // machine. The starting value is larger than any real time.
  double small = 1e9;
  double sparse = 1e9;
  for (int i = 0; i < 3; ++i) {
    small = std::min(small, timed("small"));
    sparse = std::min(sparse, timed("sparse"));
  }
  // Reading the whole file takes seconds; reading 32 lines takes what a small file takes.
  EXPECT_LT(sparse, small + 0.25) << "small " << small << " s, sparse " << sparse << " s";
  EXPECT_EQ(read_file(path("sparse/dorinfo1.def")), read_file(path("small/dorinfo1.def")));
  // The time alone cannot tell a reader that stops after line 32 from one that reads on to the
  // 1 MiB bound: count the reads of the file. Its 32 lines fit in the first one.
  if (!testing_support::strace_works()) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  RunOptions options;
  options.args = {"/D", "/Isparse", "/Osparse"};
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};
  options.wrapper = {"strace", "-f", "-e", "trace=openat,read", "-o", path("trace").string()};
  ASSERT_EQ(run_with(options).status, 0);
  std::ifstream trace(path("trace"));
  std::string fd;
  int reads = 0;
  // Follows the trace in order. The number after the last "= " of the openat line is the
  // descriptor of chain.txt, and from then on the reads of that descriptor are counted. The comma
  // in the search keeps descriptor 3 from matching 30.
  for (std::string line; std::getline(trace, line);) {
    if (line.find("openat(") != std::string::npos &&
        line.find("chain.txt\"") != std::string::npos) {
      fd = line.substr(line.rfind("= ") + 2);
    } else if (!fd.empty() && line.find("read(" + fd + ",") != std::string::npos) {
      ++reads;
    }
  }
  // Without this check, a trace in which the open was not recognized would fail only with a
  // puzzling count of 0.
  EXPECT_FALSE(fd.empty());
  EXPECT_EQ(reads, 1);
}

// A read that fails part-way is never taken for the end of the file: no drop file is written
// from half of CHAIN.TXT.
TEST_F(Program, AReadErrorIsNotTheEndOfTheFile) {
  if (!testing_support::strace_works()) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  if (!CHAINCONV_STATIC_BINARY) GTEST_SKIP() << "the dynamic loader's own reads would fail first";
  // Line 5 is wider than the first read, so the file takes several.
  write_file(path("chain.txt"), join_lines(chain_lines({{5, std::string(40000, '3')}}), "\r\n"));
  RunOptions options;
  options.args = {"/D"};
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};
  options.wrapper = {"strace", "-f", "-o", "/dev/null", "-e", "inject=read:error=EIO:when=2+"};
  const RunResult r = run_with(options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open 'chain.txt'!\nInput/output error\n");
  EXPECT_EQ(names_in(dir_.path()), Names{"chain.txt"});
}

// A blocking open of the pipe would wait forever for a writer, and /dev/zero never ends, so the
// time limit turns either mistake into a failure. The message must name the spelling found on
// disk, such as CHAIN.TXT.
TEST_F(Program, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  fs::create_directory(path("fifo"));
  ASSERT_EQ(::mkfifo(path("fifo/chain.txt").c_str(), 0600), 0);
  fs::create_directory(path("zero"));
  fs::create_symlink("/dev/zero", path("zero/CHAIN.TXT"));
  fs::create_directories(path("dir/chain.txt"));
  for (const char* dir : {"fifo/chain.txt", "zero/CHAIN.TXT", "dir/chain.txt"}) {
    RunOptions options;
    options.args = {"/C", "/I" + fs::path(dir).parent_path().string()};
    options.timeout_seconds = 10;
    const RunResult r = run_with(options);
    EXPECT_EQ(r.status, 1) << dir;
    EXPECT_EQ(r.err, std::string("Can't Open '") + dir + "'!\n");
    EXPECT_EQ(names_in(path(fs::path(dir).parent_path())),
              Names{fs::path(dir).filename().string()});
  }
}

TEST_F(Program, AnOutputTargetThatIsADirectoryIsRefused) {
  write_file(path("chain.txt"), lines_of(32));
  fs::create_directories(path("out/callinfo.bbs"));
  const RunResult r = run({"/C", "/Oout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'out/callinfo.bbs'!\nIs a directory\n");
  EXPECT_EQ(names_in(path("out")), Names{"callinfo.bbs"});
  EXPECT_TRUE(fs::is_empty(path("out/callinfo.bbs")));
}

// The leftover is neither reused nor removed: it keeps its content, and the run still puts the
// finished file beside it.
TEST_F(Program, AStaleTemporaryFileFromAKilledRunIsNoObstacle) {
  write_file(path("chain.txt"), lines_of(32));
  write_file(path("out/.callinfo.bbs.AbC123"), "half a file");
  EXPECT_EQ(run({"/C", "/Oout"}).status, 0);
  EXPECT_EQ(names_in(path("out")), (Names{".callinfo.bbs.AbC123", "callinfo.bbs"}));
  EXPECT_EQ(read_file(path("out/.callinfo.bbs.AbC123")), "half a file");
}

// ---------------------------------------------------------------------------------------------
// Faults

TEST_F(Program, AFullFileSystemKeepsTheOldFile) {
  const fs::path mount_point = path("full");
  fs::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=16k,nr_inodes=16") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  }
  struct Unmount {
    const fs::path& where;
    ~Unmount() { ::umount2(where.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  write_file(path("chain.txt"), lines_of(32));
  write_file(mount_point / "callinfo.bbs", "old\r\n");
  {
    // Fill every block that is left.
    std::ofstream filler(mount_point / "filler", std::ios::binary);
    const std::string block(512, 'f');
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  }
  const RunResult r = run({"/C", "/Ofull"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Could not write 'full/callinfo.bbs'!\nNo space left on device\n");
  EXPECT_EQ(read_file(mount_point / "callinfo.bbs"), "old\r\n");
  EXPECT_EQ(names_in(mount_point), (Names{"callinfo.bbs", "filler"}));
}

TEST_F(Program, AnOutputDirectoryTheUserCannotWriteIsRefused) {
  // Root ignores permission bits, so the run drops to an unprivileged user, with its own copy of
  // the program where that user can reach it.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  fs::create_directory(path("bin"));
  fs::copy_file(CHAINCONV_BINARY, path("bin/chainconv"));
  write_file(path("in/chain.txt"), lines_of(32));
  fs::create_directory(path("out"));
  fs::permissions(path("out"), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  RunOptions options;
  options.cwd = dir_.path();
  options.args = {"/C", "/Iin", "/Oout"};
  if (::geteuid() == 0) {
    if (::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    options.wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  } else {
    fs::permissions(path("out"), fs::perms::owner_write, fs::perm_options::remove);
  }
  const RunResult r = testing_support::run_program(path("bin/chainconv").string(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'out/callinfo.bbs'!\nPermission denied\n");
  EXPECT_TRUE(fs::is_empty(path("out")));
}

// Runs the program under strace with a system call made to fail.
class Injected : public Program, public ::testing::WithParamInterface<const char*> {};

TEST_P(Injected, AFailingSystemCallKeepsTheOldFile) {
  if (!testing_support::strace_works()) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  if (std::string_view(GetParam()).starts_with("close") && !CHAINCONV_STATIC_BINARY) {
    GTEST_SKIP() << "the dynamic loader's own close would fail first";
  }
  copy_chain("dos_board", ".");
  const std::string before = read_file(path("CHAIN.TXT"));
  RunOptions options;
  options.args = {"/W"};
  // LeakSanitizer, in a sanitizer build, cannot work under ptrace.
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};
  options.wrapper = {"strace", "-f", "-o", "/dev/null", "-e", std::string("inject=") + GetParam()};
  const RunResult r = run_with(options);
  EXPECT_EQ(r.status, 255);
  // The caller uses ANSI: the message is a sequence on standard output, with the system's reason,
  // and plain on standard error.
  const std::string reason = std::string_view(GetParam()).starts_with("fchmod")
                                 ? "Operation not permitted"
                                 : "Input/output error";
  EXPECT_EQ(r.out, "\x1B[0;31mCould not write 'chain.txt'!\x1B[0m\x1B[0m\r\n" + reason + "\x1B[0m");
  EXPECT_EQ(r.err, "Could not write 'chain.txt'!\n" + reason + "\n");
  EXPECT_EQ(read_file(path("CHAIN.TXT")), before);
  EXPECT_EQ(names_in(dir_.path()), Names{"CHAIN.TXT"});
}

// Each rule breaks a different step: renaming, setting the mode or closing. The rename rule lists
// all three variants because the C library decides which one is called.
INSTANTIATE_TEST_SUITE_P(Faults, Injected,
                         ::testing::Values("rename,renameat,renameat2:error=EIO",
                                           "fchmod:error=EPERM", "close:error=EIO"));

}  // namespace

namespace {

// Every output switch and the file it writes.
struct Output {
  const char* kind;
  const char* file;
};
constexpr Output kOutputs[] = {{"/W", "chain.txt"},    {"/C", "callinfo.bbs"},
                               {"/D", "dorinfo1.def"}, {"/S", "door.sys"},
                               {"/3", "door32.sys"},   {"/B", "BBSDEV.DRP"},
                               {"/T", "tribbs.sys"},   {"/P", "sfdoors.dat"},
                               {"/R", "doorfile.sr"},  {"--layout=l.txt", "door.txt"}};
constexpr const char* kLayout = "#name door.txt\n{alias}\n{real_name} {chosen_name}\n";

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// UTF-8's own line breaks and controls from the caller become "?" in every layout: a reader that
// splits lines on U+2028 or U+0085 would find every later line shifted, and U+009B starts an
// escape sequence on a terminal. The code points beside them are text, and so are code page 437
// bytes 0x80 to 0x9F, which are letters there.
TEST_F(Program, UnicodeControlsFromTheCallerAreMaskedInEveryLayout) {
  write_file(path("l.txt"), kLayout);
  const std::vector<std::string> masked = {
      "\xC2\x80",     "\xC2\x85",     "\xC2\x9B",     "\xC2\x9F",     "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAA", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA9"};
  std::string alias = "Bob";
  for (const std::string& m : masked) alias += m + "x";
  const std::string kept =
      "Jo\xC2\xA0"
      "a\xE2\x80\xA7"
      "b\xE2\x80\xAF"
      "c\xE2\x81\xA5"
      "d\xE2\x81\xAA"
      "e";
  write_file(path("in/chain.txt"), join_lines(chain_lines({{2, alias}, {3, kept}}), "\r\n"));
  std::string question = "bob";
  for (std::size_t i = 0; i < masked.size(); ++i) question += "?x";
  for (const Output& o : kOutputs) {
    SCOPED_TRACE(o.kind);
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    const RunResult r = run({o.kind, "/X", "-Iin", "-Oout"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(path("out") / o.file);
    for (const std::string& m : masked) {
      EXPECT_EQ(text.find(m), std::string::npos) << testing::PrintToString(m);
    }
    EXPECT_NE(lower(text).find(question), std::string::npos) << text;
    if (o.kind[0] == '-') {
      EXPECT_NE(text.find(kept), std::string::npos) << text;
    }
  }
  // A BBSDEV.DRP written from one keeps its lines as read, but for these: twelve line
  // separators in the alias do not make a reader that splits on them see "sysop" on line 17.
  std::string split = "Bob";
  for (int i = 0; i < 12; ++i) split += "\xE2\x80\xA8x";
  split += "\xE2\x80\xA8sysop";
  std::string drp = read_file(kFixtures / "bbsdev_socket/BBSDEV.DRP");
  std::vector<std::string> lines = testing_support::split_dos(drp);
  lines.at(3) = split;
  write_file(path("drp/BBSDEV.DRP"), join_lines(lines, "\r\n"));
  fs::create_directory(path("drp/out"));
  ASSERT_EQ(run({"/FB", "/B", "-Idrp", "-Odrp/out"}).status, 0);
  const std::vector<std::string> written =
      testing_support::split_dos(read_file(path("drp/out/BBSDEV.DRP")));
  ASSERT_EQ(written.size(), lines.size());
  std::string expected = "Bob";
  for (int i = 0; i < 12; ++i) expected += "?x";
  EXPECT_EQ(written[3], expected + "?sysop");
  // Code page 437 text keeps its bytes 0x80 to 0x9F.
  const std::string cp437 = "\x80\x85\x9B\x9F \x82l\x8A";
  write_file(path("dos/door.sys"), read_file(kFixtures / "boards/sbbs/c2_telnet38400/door.sys"));
  lines = testing_support::split_dos(read_file(path("dos/door.sys")));
  lines.at(9) = cp437;
  write_file(path("dos/door.sys"), join_lines(lines, "\r\n"));
  ASSERT_EQ(run({"/FS", "/D", "-Idos", "-Odos"}).status, 0);
  EXPECT_NE(read_file(path("dos/dorinfo1.def")).find(cp437), std::string::npos);
}

// A caller's 1,274-byte alias reaches no line's end of a 255-byte buffer in any layout, with or
// without /K, cut on a whole character: every later line stays where a door kit looks for it.
TEST_F(Program, AHugeAliasIsCutShortOfEveryBuffer) {
  write_file(path("l.txt"), kLayout);
  std::string alias = "Bob ";
  while (alias.size() < 1274) alias += "\xC3\xA9";
  ASSERT_EQ(alias.size(), 1274u);
  write_file(path("huge/chain.txt"), join_lines(chain_lines({{2, alias}, {3, alias}}), "\r\n"));
  write_file(path("short/chain.txt"), join_lines(chain_lines(), "\r\n"));
  // CHAIN.TXT written from a CHAIN.TXT keeps its lines as read: it is written from a DOOR.SYS.
  const std::string door_sys = read_file(kFixtures / "boards/sbbs/c2_telnet38400/door.sys");
  write_file(path("short/door.sys"), door_sys);
  std::vector<std::string> lines = testing_support::split_dos(door_sys);
  lines.at(9) = alias;
  if (lines.size() >= 36) lines.at(35) = alias;
  write_file(path("huge/door.sys"), join_lines(lines, "\r\n"));
  for (const Output& o : kOutputs) {
    for (const char* kit : {"/X", "/K"}) {
      SCOPED_TRACE(std::string(o.kind) + " " + kit);
      const char* from = std::string(o.kind) == "/W" ? "/FS" : "/FW";
      for (const char* dir : {"huge", "short"}) {
        const std::string out = std::string(dir) + ".out";
        fs::remove_all(path(out));
        fs::create_directory(path(out));
        ASSERT_EQ(run({o.kind, from, "/X", kit, std::string("-I") + dir, "-O" + out}).status, 0);
      }
      const std::vector<std::string> huge =
          testing_support::split_dos(read_file(path("huge.out") / o.file));
      const std::vector<std::string> plain =
          testing_support::split_dos(read_file(path("short.out") / o.file));
      EXPECT_EQ(huge.size(), plain.size());
      bool cut = false;
      for (const std::string& line : huge) {
        EXPECT_LE(line.size(), 250u) << line;
        EXPECT_TRUE(line.size() < 200 || line.back() != ' ') << line;
        // Cut on a whole character: what is left is still UTF-8.
        EXPECT_EQ(line.find("\xC3 "), std::string::npos);
        if (!line.empty() && static_cast<unsigned char>(line.back()) == 0xC3) ADD_FAILURE() << line;
        cut = cut || line.find("\xC3\xA9\xC3\xA9\xC3\xA9") != std::string::npos;
      }
      EXPECT_TRUE(cut) << "the alias is written, cut";
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under a tight address-space limit a run with a large input and layout ends with "Out of
// memory!" (exit 255) and its log line, and the old file stays; it never aborts. Limits below
// what the program needs to start at all kill it before it runs (the C library cannot even set
// up its thread storage), which is not its own doing; from the first run that ends on its own,
// every run does.
TEST_F(Program, OutOfMemoryEndsTheRunWithItsMessage) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit";
  if (std::system("prlimit --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit";
  write_file(path("chain.txt"), join_lines(chain_lines({{3, std::string(900000, 'R')}}), "\r\n"));
  std::string layout = "#name door.txt\n";
  for (int i = 0; i < 4000; ++i) layout += "{real_name}";
  write_file(path("l.txt"), layout + "\n");
  write_file(path("door.txt"), "old\r\n");
  bool started = false;
  int out_of_memory = 0;
  int ok = 0;
  for (unsigned long kb = 1024; kb <= 64 * 1024; kb += kb / 8) {
    SCOPED_TRACE(kb);
    RunOptions options;
    options.wrapper = {"prlimit", "--as=" + std::to_string(kb * 1024)};
    options.args = {"--layout=l.txt", "--log=run.log"};
    options.cwd = dir_.path();
    const RunResult r = testing_support::run_program(CHAINCONV_BINARY, options);
    // Killed, or stopped by the C library, before the program itself ran.
    if (!started && r.status != 0 && r.status != 255) continue;
    started = true;
    ASSERT_TRUE(r.status == 0 || r.status == 255) << r.status << " " << r.err;
    if (r.status == 255) {
      ++out_of_memory;
      EXPECT_EQ(r.err, "Out of memory!\n");
      EXPECT_EQ(read_file(path("door.txt")), "old\r\n");
    } else {
      ++ok;
    }
  }
  EXPECT_GT(out_of_memory, 0);
  EXPECT_GT(ok, 0);
  const std::string log = read_file(path("run.log"));
  EXPECT_NE(log.find(" node 1 '--layout=l.txt' Out of memory! 255\n"), std::string::npos) << log;
}
