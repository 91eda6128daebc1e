// End-to-end on Windows: drive letters and upper-cased directories, a directory with non-ASCII
// letters, a path past the old 260-character limit, read-only targets, a target another program
// holds open, settings in the OEM code page, and a door started with the caller's socket.
#include <gtest/gtest.h>
#include <winsock2.h>
// After Winsock.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kErrEnd;
using testing_support::kFixtures;
using testing_support::listed;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::upper;
using testing_support::write_file;
using Names = std::vector<std::string>;

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string utf8(const std::u8string& s) {
  return std::string(s.begin(), s.end());
}

// The path as the program sees it: absolute, with backslashes, in UTF-8.
std::string windows_path(const fs::path& p) {
  return utf8(fs::absolute(p).make_preferred().u8string());
}

TEST_F(Program, DirectoriesAreUpperCasedAndJoinedWithABackslash) {
  copy_chain("dos_board", "node1");
  fs::create_directory(path("doors"));
  const std::string node = windows_path(path("node1"));
  const std::string doors = windows_path(path("doors"));
  // Given in lower case, with one trailing backslash, as a DOS board would.
  RunResult r = run({"/c", "/i" + lower(node) + "\\", "/o" + lower(doors)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(listed(path("doors")), Names{"CALLINFO.BBS"});
  EXPECT_EQ(read_file(path("doors") / "CALLINFO.BBS"),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  // An existing file in another case is the same file.
  write_file(path("doors") / "dorinfo1.def", "old");
  EXPECT_EQ(run({"/D", "/X", "/I" + node, "/O" + doors + "\\"}).status, 0);
  EXPECT_EQ(listed(path("doors")), (Names{"CALLINFO.BBS", "DORINFO1.DEF"}));
  EXPECT_EQ(read_file(path("doors") / "DORINFO1.DEF"),
            read_file(kFixtures / "dos_board/expected/dorinfo1.def-alias"));
  // Messages show the path as built from the arguments.
  r = run({"/C", "/i" + lower(node) + "\\missing\\"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open '" + upper(node) + "\\MISSING\\CHAIN.TXT'!" + kErrEnd);
  EXPECT_EQ(r.err.find("\\\\?\\"), std::string::npos);
}

TEST_F(Program, TheRootOfADrive) {
  copy_chain("dos_board", "node1");
  const std::string drive = windows_path(path("node1")).substr(0, 2);  // "C:"
  const fs::path target = drive + "\\DORINFO1.DEF";
  if (fs::exists(target)) GTEST_SKIP() << target << " exists already: it is not touched";
  const RunResult r = run({"/D", "/I" + windows_path(path("node1")), "/O" + drive + "\\"});
  if (r.status == 1 && r.err.find("Could not open") != std::string::npos) {
    GTEST_SKIP() << "the root of " << drive << " cannot be written here";
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(target));
  std::error_code ec;
  fs::remove(target, ec);
}

TEST_F(Program, ADirectoryWithLettersBeyondAscii) {
  const fs::path dir = dir_.path() / fs::path(std::u8string(u8"N\u00f6d\u00e9 \u6771\u4eac"));
  fs::create_directory(dir);
  fs::copy_file(kFixtures / "dos_board" / "CHAIN.TXT", dir / "CHAIN.TXT");
  const std::string d = windows_path(dir);
  RunResult r = run({"/C", "/I" + d, "/O" + d});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "CALLINFO.BBS"),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  r = run({"/W", "/I" + d + "\\none"});
  EXPECT_EQ(r.status, 1);
  // Only the letters a to z change case; the others arrive as UTF-8, whole.
  EXPECT_EQ(r.err, "Can't Open '" + upper(d) + "\\NONE\\CHAIN.TXT'!" + kErrEnd);
}

TEST_F(Program, APathLongerThan260Characters) {
  fs::path dir = fs::absolute(dir_.path());
  while (dir.native().size() < 300) dir /= std::string(40, 'd');
  // The test makes the directories through the long-path form itself.
  const fs::path long_dir = L"\\\\?\\" + dir.make_preferred().native();
  fs::create_directories(long_dir);
  fs::copy_file(kFixtures / "dos_board" / "CHAIN.TXT", long_dir / "CHAIN.TXT");
  const std::string d = utf8(dir.u8string());
  ASSERT_GT(d.size(), 260u);
  for (const char* kind : {"/C", "/S", "/W"}) {
    const RunResult r = run({kind, "/I" + d, "/O" + d});
    EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
  }
  EXPECT_EQ(read_file(long_dir / "CALLINFO.BBS"),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  EXPECT_EQ(read_file(long_dir / "CHAIN.TXT"),
            read_file(kFixtures / "dos_board/expected/chain.txt"));
  EXPECT_TRUE(fs::exists(long_dir / "DOOR.SYS"));
  const RunResult r = run({"/D", "/I" + d + "\\none"});
  EXPECT_EQ(r.err, "Can't Open '" + upper(d) + "\\NONE\\CHAIN.TXT'!" + kErrEnd);
}

TEST_F(Program, AReadOnlyFileIsNotReplaced) {
  copy_chain("wwiv5_local", ".");  // its caller does not use ANSI: the message is on stderr
  write_file(path("CALLINFO.BBS"), "old");
  ::SetFileAttributesW(path("CALLINFO.BBS").c_str(), FILE_ATTRIBUTE_READONLY);
  const RunResult r = run({"/C"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'CALLINFO.BBS'!" + kErrEnd + "Permission denied" + kErrEnd);
  ::SetFileAttributesW(path("CALLINFO.BBS").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file(path("CALLINFO.BBS")), "old");
  EXPECT_EQ(listed(dir_.path()), (Names{"CALLINFO.BBS", "CHAIN.TXT"}));
}

TEST_F(Program, ATargetHeldOpenIsRetriedThenLeftWhole) {
  copy_chain("dos_board", ".");
  write_file(path("DORINFO1.DEF"), "old");
  // A door that still reads the old file, without letting it be deleted or renamed over.
  const HANDLE held =
      ::CreateFileW(path("DORINFO1.DEF").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = run({"/D"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::CloseHandle(held);
  EXPECT_EQ(r.status, 255);
  // The caller uses ANSI: the message is a sequence on standard output, with the system's
  // reason, and plain on standard error.
  EXPECT_EQ(r.out,
            "\x1B[0;31mCould not write 'DORINFO1.DEF'!\x1B[0m\x1B[0m\r\nPermission denied\x1B[0m");
  EXPECT_EQ(r.err, "Could not write 'DORINFO1.DEF'!\r\nPermission denied\r\n");
  EXPECT_GE(seconds, 0.8);  // about a second of retries before it gave up
  EXPECT_EQ(read_file(path("DORINFO1.DEF")), "old");
  EXPECT_EQ(listed(dir_.path()), (Names{"CHAIN.TXT", "DORINFO1.DEF"}));
  // Once it is closed, the same run succeeds.
  EXPECT_EQ(run({"/D"}).status, 0);
}

TEST_F(Program, SettingsAreWrittenInTheOemCodePage) {
  copy_chain("dos_board", ".");
  if (::GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page here is " << ::GetOEMCP();
  RunResult r = run({"/D"}, {"CHAINCONV_CITY=Z\xC3\xBCrich"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(path("DORINFO1.DEF")).find("\r\nZ\x81rich\r\n"), std::string::npos);
  // A character the code page lacks is refused, naming the code page; a control character is
  // reported first.
  r = run({"/D"}, {"CHAINCONV_CITY=\xE6\x9D\xB1\xE4\xBA\xAC"});  // Tokyo in kanji
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "CHAINCONV_CITY holds a character that code page 437 lacks!" + kErrEnd);
  r = run({"/D"}, {"CHAINCONV_CITY=\xE6\x9D\xB1\t"});
  EXPECT_EQ(r.err, "CHAINCONV_CITY must not contain control characters!" + kErrEnd);
}

// A board's port on the loopback address, and what the one connection made to it sent.
class Listener {
 public:
  Listener() {
    WSADATA data;
    ok_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    // Not inheritable, so that only what chainconv connects reaches the door.
    s_ = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int size = sizeof a;
    ok_ = ok_ && s_ != INVALID_SOCKET && ::bind(s_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
          ::listen(s_, 4) == 0 && ::getsockname(s_, reinterpret_cast<sockaddr*>(&a), &size) == 0;
    port_ = ::ntohs(a.sin_port);
  }
  ~Listener() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool ok() const { return ok_; }
  int port() const { return port_; }
  std::string received() {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s_, &ready);
    timeval limit{5, 0};
    if (::select(0, &ready, nullptr, nullptr, &limit) != 1) return "(no connection)";
    const SOCKET c = ::accept(s_, nullptr, nullptr);
    std::string bytes;
    char buffer[256];
    for (int n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;) bytes.append(buffer, n);
    ::closesocket(c);
    return bytes;
  }

 private:
  SOCKET s_ = INVALID_SOCKET;
  int port_ = 0;
  bool ok_ = false;
};

// chainconv connects to the board's port, writes the socket's handle into the drop file, and
// the door inherits it: the door reads the handle there and reaches the board through it.
TEST_F(Program, TheDoorTalksToTheBoardThroughTheSocketConnected) {
  copy_chain("dos_board", ".");
  const std::string probe = windows_path(CHAINCONV_DOOR_PROBE);
  struct Case {
    const char* layout;
    const char* where;
  };
  for (const Case& c : {Case{"door32.sys", "line:2"}, Case{"bbsdev.drp", "line:3"},
                        Case{"doordrop.ini", "key:COMM_HANDLE"}, Case{"door32.sys", "fd:{fd}"}}) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.where);
    Listener board;
    ASSERT_TRUE(board.ok());
    const RunResult r =
        run({"--to=" + std::string(c.layout), "--comm=connect:" + std::to_string(board.port()),
             "--run", "--", probe, "talk", "9", "{dropfile}", c.where});
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string got = board.received();
    EXPECT_TRUE(got.starts_with("door on ") && got.ends_with("\n")) << got;
    EXPECT_NE(got, "door on 0\n");
  }
}

// The door inherits its standard handles and the caller's, and no other handle chainconv has:
// here one the test gives chainconv as a board might.
TEST_F(Program, NoOtherHandleReachesTheDoor) {
  copy_chain("dos_board", ".");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE stray = ::CreateFileW(path("stray").c_str(), GENERIC_WRITE, 0, &inherit,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(stray, INVALID_HANDLE_VALUE);
  const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(stray));
  const std::string probe = windows_path(CHAINCONV_DOOR_PROBE);
  // chainconv itself has it; the door does not.
  RunResult r = run({"/3", "--comm=serial:" + value, "--run", "--", probe, "has", value});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "open\r\n");
  r = run({"/3", "--run", "--", probe, "has", value});
  EXPECT_EQ(r.status, 0) << r.err;
  ::CloseHandle(stray);
  // What reached the file came through the caller's handle alone.
  EXPECT_EQ(read_file(path("stray")), "door\n");
}

// Whether this runs under wine, whose cmd.exe is not Windows' own.
bool under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A batch file runs through cmd.exe with each argument whole, in its quotes: none becomes a
// command, and no variable is expanded in one.
TEST_F(Program, ABatchDoorGetsItsArgumentsWhole) {
  copy_chain("dos_board", ".");
  write_file(path("door.cmd"),
             "@echo off\r\necho [%1]\r\necho [%2]\r\necho [%3]\r\necho [%4]\r\nexit /b 5\r\n");
  const RunResult r = run({"/D", "/N4", "--run", "--", windows_path(path("door.cmd")), "a b",
                           "x&echo pwned", "%PATH%", "{dropfile}"},
                          {"PATH=C:\\windows\\system32"});
  EXPECT_EQ(r.status, 5) << r.err;
  if (under_wine()) {
    // Wine's cmd.exe expands a variable in what a batch file's %3 gives, which Windows' own
    // does not; what a "%" in an argument becomes is checked only on Windows.
    EXPECT_TRUE(r.out.starts_with("[\"a b\"]\r\n[\"x&echo pwned\"]\r\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\r\n[\"DORINFO4.DEF\"]\r\n")) << r.out;
  } else {
    EXPECT_EQ(r.out, "[\"a b\"]\r\n[\"x&echo pwned\"]\r\n[\"%PATH%\"]\r\n[\"DORINFO4.DEF\"]\r\n");
  }
}

// The time a door took goes back into the board's DOOR.SYS, and nothing else of it changes.
TEST_F(Program, WhatTheDoorTookIsReadBack) {
  const fs::path board = kFixtures / "boards/sbbs/c2_telnet38400/door.sys";
  fs::create_directory(path("board"));
  fs::create_directory(path("door"));
  fs::copy_file(board, path("board/DOOR.SYS"));
  const RunResult r =
      run({"--from=door.sys", "-Iboard", "-Odoor", "/3", "--read-back", "--run", "--",
           windows_path(CHAINCONV_DOOR_PROBE), "edit", "{dropfile}", "9", "-10"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = read_file(board);
  expected.replace(expected.find("\r\n3540\r\n59\r\n"), 12, "\r\n2940\r\n49\r\n");
  EXPECT_EQ(read_file(path("board/DOOR.SYS")), expected);
}

TEST_F(Program, ADoorThatCannotStartOrADeadSocketIsReported) {
  copy_chain("dos_board", ".");
  RunResult r = run({"/D", "--run", "--", "nosuchdoor", "{dropfile}"});
  EXPECT_EQ(r.status, 127);
  EXPECT_EQ(r.err, "Could not start 'nosuchdoor'!" + kErrEnd + "not found in PATH" + kErrEnd);
  EXPECT_EQ(listed(dir_.path()), (Names{"CHAIN.TXT", "DORINFO1.DEF"}));
  r = run({"/3", "--comm=socket:77", "--run", "--", "nosuchdoor"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "socket 77 is not an open socket!" + kErrEnd);
  EXPECT_EQ(listed(dir_.path()), (Names{"CHAIN.TXT", "DORINFO1.DEF"}));
}

}  // namespace
