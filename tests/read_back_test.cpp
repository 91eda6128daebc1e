// End-to-end: --read-back puts what the door changed in its file into the board's own, byte for
// byte only those values, and never raises a caller: not the level or the time, not from a
// shared directory, not from a file cut short or of someone else.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "attacker.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kFixtures;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::write_file;

const fs::path kBoard = kFixtures / "boards/sbbs/c2_telnet38400";

// A door that changes its drop file as door kits do, by the file's own layout: `use` takes ten
// minutes and adds an upload, `raise` adds ten minutes and ten levels, `cut` keeps the first
// lines (or bytes) only, `trim` drops the last, `other` names another caller, `gone` puts a
// directory in its place.
constexpr const char* kDoor = R"(import struct, sys
import os
path, kind, what = sys.argv[1:4]
data = bytearray(open(path, 'rb').read())
if what == 'gone':
    os.remove(path)
    os.mkdir(path)
    sys.exit(0)
if what == 'cut':
    data = data[:200] if kind == 'exitinfo' else b'\r\n'.join(data.split(b'\r\n')[:6])
elif what == 'trim':
    data = data[:-1] if kind == 'exitinfo' else b'\r\n'.join(data.split(b'\r\n')[:-2])
elif kind == 'exitinfo':
    def add(offset, form, n):
        struct.pack_into(form, data, offset, struct.unpack_from(form, data, offset)[0] + n)
    if what == 'use':
        add(435, '<h', -10)
        add(377, '<H', 1)
    if what == 'raise':
        add(435, '<h', 10)
        add(373, '<H', 10)
    if what == 'other':
        data[242:247] = b'Other'  # the user's name, after its length byte at 241
else:
    lines = bytes(data).split(b'\r\n')
    def add(n, d):
        lines[n - 1] = str(int(lines[n - 1]) + d).encode()
    time = {'dorinfo': [(12, 1)], 'door32': [(9, 1)], 'doorsys': [(18, 60), (19, 1)]}[kind]
    level = {'dorinfo': 11, 'door32': 8, 'doorsys': 15}[kind]
    if what == 'use':
        for n, unit in time:
            add(n, -10 * unit)
        if kind == 'doorsys':
            add(28, 1)
    if what == 'raise':
        for n, unit in time:
            add(n, 10 * unit)
        add(level, 10)
    if what == 'other':
        name = {'dorinfo': 7, 'door32': 6, 'doorsys': 10}[kind]
        lines[name - 1] = b'Someone Else'
    data = b'\r\n'.join(lines)
open(path, 'wb').write(data)
)";

struct DoorKind {
  const char* option;  // chainconv's, for the door's file
  const char* name;    // the door's, for its layout
  const char* file;    // the file written
};
constexpr DoorKind kDoorKinds[] = {{"/D", "dorinfo", "dorinfo1.def"},
                                   {"/S", "doorsys", "door.sys"},
                                   {"/3", "door32", "door32.sys"},
                                   {"--to=exitinfo.bbs", "exitinfo", "EXITINFO.BBS"}};

struct BoardKind {
  const char* from;
  const char* file;
};
constexpr BoardKind kBoardKinds[] = {{"--from=door.sys", "door.sys"},
                                     {"--from=exitinfo.bbs", "EXITINFO.BBS"}};

std::string with_line(std::string text, int n, const std::string& line) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) start = text.find("\r\n", start) + 2;
  return text.replace(start, text.find("\r\n", start) - start, line);
}

std::string with_word(std::string bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
  return bytes;
}

class ReadBack : public testing_support::Program {
 protected:
  void SetUp() override {
    fs::create_directory(path("board"));
    fs::create_directory(path("door"));
    write_file(path("door.py"), kDoor);
  }
  void board(const BoardKind& b) {
    fs::copy_file(kBoard / b.file, path("board") / b.file, fs::copy_options::overwrite_existing);
  }
  RunResult start(const BoardKind& b, const DoorKind& d, const std::string& what) {
    return run({b.from, "-Iboard", "-Odoor", d.option, "--log=door.log", "--read-back", "--run",
                "--", "/usr/bin/python3", path("door.py").string(), "{dropfile}", d.name, what});
  }
  // The log's line for the last run, from its read-back field on.
  std::string logged() {
    const std::string log = read_file(path("door.log"));
    const std::size_t last = log.rfind('\n', log.size() - 2);
    const std::string line = log.substr(last == std::string::npos ? 0 : last + 1);
    std::size_t field = line.find("not read back");
    if (field == std::string::npos) field = line.find("read back");
    return field == std::string::npos ? line : line.substr(field);
  }
};

// Ten minutes used and an upload made in the door's file reach the board's file, and nothing
// else of it changes; a layout without uploads gives only the time.
TEST_F(ReadBack, WhatTheDoorUsedGoesBackIntoTheBoardsFile) {
  const std::string door_sys = read_file(kBoard / "door.sys");
  const std::string exitinfo = read_file(kBoard / "EXITINFO.BBS");
  for (const BoardKind& b : kBoardKinds) {
    for (const DoorKind& d : kDoorKinds) {
      SCOPED_TRACE(std::string(b.file) + " through " + d.file);
      board(b);
      const RunResult r = start(b, d, "use");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const bool uploads = std::string(d.name) == "doorsys" || std::string(d.name) == "exitinfo";
      const std::string board = read_file(path("board") / b.file);
      if (std::string(b.file) == "door.sys") {
        // 59 minutes (3540 seconds) less 10; 3 uploads and one more.
        std::string expected = with_line(with_line(door_sys, 18, "2940"), 19, "49");
        if (uploads) expected = with_line(expected, 28, "4");
        EXPECT_EQ(board, expected);
        EXPECT_EQ(logged(), std::string("read back: time 49 (was 59)") +
                                (uploads ? ", uploads 4 (was 3)" : "") + " 0\n");
      } else {
        // 60 minutes at offset 435 less 10; 3 uploads at 377 and one more.
        std::string expected = with_word(exitinfo, 435, 50);
        if (uploads) expected = with_word(expected, 377, 4);
        EXPECT_EQ(board, expected);
        EXPECT_EQ(logged(), std::string("read back: time 50 (was 60)") +
                                (uploads ? ", uploads 4 (was 3)" : "") + " 0\n");
      }
    }
  }
}

// A time cut by --max-minutes costs the caller only what the door used of it; the log's line
// has the read-back field before the status.
TEST_F(ReadBack, ACappedTimeCostsOnlyWhatWasUsed) {
  board(kBoardKinds[0]);
  const RunResult r = run({"--from=door.sys", "-Iboard", "-Odoor", "/3", "--max-minutes=30",
                           "--log=door.log", "--read-back", "--run", "--", "/usr/bin/python3",
                           path("door.py").string(), "{dropfile}", "door32", "use"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The door was given 30 minutes and left 20.
  EXPECT_NE(read_file(path("door/door32.sys")).find("\r\n20\r\n"), std::string::npos);
  EXPECT_EQ(read_file(path("board/door.sys")),
            with_line(with_line(read_file(kBoard / "door.sys"), 18, "2940"), 19, "49"));
  const std::regex line(
      "\\S+ node 1 '--from=door.sys' '-Iboard' '-Odoor' '/3' '--max-minutes=30' "
      "'--read-back' ran '/usr/bin/python3' ok 'door/door32.sys' read back: time 49 \\(was "
      "59\\) 0\n");
  EXPECT_TRUE(std::regex_match(read_file(path("door.log")), line)) << read_file(path("door.log"));
}

// A door's file that gives more time or a higher level raises nothing.
TEST_F(ReadBack, NothingIsRaised) {
  for (const BoardKind& b : kBoardKinds) {
    for (const DoorKind& d : kDoorKinds) {
      SCOPED_TRACE(std::string(b.file) + " through " + d.file);
      board(b);
      const RunResult r = start(b, d, "raise");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(read_file(path("board") / b.file), read_file(kBoard / b.file));
      EXPECT_EQ(logged(), "read back: nothing changed 0\n");
    }
  }
}

// A door's file cut short, or one of another caller put in its place, is not read back, and the
// log says why; so is one in a directory others can change.
TEST_F(ReadBack, AFileCutShortOfAnotherCallerOrInASharedDirectoryIsNotReadBack) {
  for (const BoardKind& b : kBoardKinds) {
    for (const DoorKind& d : kDoorKinds) {
      SCOPED_TRACE(std::string(b.file) + " through " + d.file);
      const std::string kind =
          std::string(d.file) == "dorinfo1.def" ? "DORINFO1.DEF" : testing_support::upper(d.file);
      for (const auto& [what, why] :
           {std::pair{"cut", "the door's " + kind + " is shorter than written"},
            {"trim", "the door's " + kind + " is shorter than written"},
            {"other", "the door's " + kind + " names another caller"},
            {"gone", "the door's " + kind + " could not be read"}}) {
        board(b);
        const RunResult r = start(b, d, what);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(path("board") / b.file), read_file(kBoard / b.file)) << what;
        EXPECT_EQ(logged(), "not read back: " + why + " 0\n");
        fs::remove_all(path("door"));
        fs::create_directory(path("door"));
      }
    }
  }
  fs::permissions(path("door"), fs::perms::all);
  board(kBoardKinds[0]);
  const RunResult r = start(kBoardKinds[0], kDoorKinds[1], "use");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(path("board/door.sys")), read_file(kBoard / "door.sys"));
  EXPECT_EQ(logged(), "not read back: the door's directory is shared 0\n");
}

TEST_F(ReadBack, OnlyWithRun) {
  board(kBoardKinds[0]);
  const RunResult r = run({"--from=door.sys", "-Iboard", "-Odoor", "/S", "--read-back"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "--read-back needs --run!\n");
  EXPECT_TRUE(fs::is_empty(path("door")));
}

}  // namespace

namespace {

using testing_support::Attacker;
using testing_support::kAttacker;
using testing_support::kAttackerGroup;

// The board's file is replaced as any output is: where another user may change its directory,
// a link put at its name while the door ran is not written through.
class ReadBackAttacker : public Attacker {};

TEST_F(ReadBackAttacker, ALinkPutAtTheBoardsFileIsNotWrittenThrough) {
  fs::create_directory(path("board"));
  ASSERT_EQ(::chown(path("board").c_str(), kAttacker, kAttackerGroup), 0);
  fs::copy_file(kBoard / "door.sys", path("board/door.sys"));
  fs::create_directory(path("door"));
  fs::create_directory(path("private"));
  ASSERT_EQ(::chmod(path("private").c_str(), 0700), 0);
  write_file(path("private/secret"), "root's\n");
  write_file(path("door.py"), kDoor);
  // The door takes ten minutes; meanwhile the attacker puts a link at the board's file.
  const std::string attack =
      "/usr/bin/python3 door.py \"$0\" doorsys use && setpriv --reuid=4242 --regid=4343 "
      "--clear-groups sh -c 'rm -f board/door.sys && ln -s " +
      path("private/secret").string() + " board/door.sys'";
  const RunResult r =
      convert({"--from=door.sys", "-Iboard", "-Odoor", "/S", "--log=door.log", "--read-back",
               "--run", "--", "/bin/sh", "-c", attack, "{dropfile}"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Could not open 'board/door.sys'!\n");
  EXPECT_EQ(read_file(path("private/secret")), "root's\n");
  EXPECT_NE(
      read_file(path("door.log")).find(" not read back: Could not open 'board/door.sys'! 0\n"),
      std::string::npos)
      << read_file(path("door.log"));
}

}  // namespace
