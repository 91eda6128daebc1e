// End-to-end: --run converts, connects to the board's port where asked, starts the door with the
// caller's socket as the one descriptor beyond the standard three, passes signals on and gives
// back the door's status; every refusal comes before anything is written.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "attacker.h"
#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::write_file;

// A board's port: a listening TCP socket on the loopback address, close-on-exec so that only
// what chainconv connects reaches the door.
class Listener {
 public:
  explicit Listener(bool ipv6 = false, int backlog = 4) {
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (ipv6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&address);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      size = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&address);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *a;
    }
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
          ::listen(fd_, backlog) == 0 &&
          ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  ~Listener() { close(); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool ok() const { return ok_; }
  int port() const { return port_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // What the one connection made sent until it was closed; nothing when none was made.
  std::optional<std::string> received() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return std::nullopt;
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return std::nullopt;
    std::string bytes;
    char buffer[256];
    for (;;) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 5000) != 1) break;
      const ssize_t n = ::read(c, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(c);
    return bytes;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

class Door : public testing_support::Program {
 protected:
  void SetUp() override {
    write_file(path("chain.txt"), join_lines(chain_lines(), "\r\n"));
    // The door where root may run it: in the test's private directory.
    fs::create_directory(path("bin"));
    fs::copy_file(CHAINCONV_DOOR_PROBE, path("bin/door_probe"));
    fs::permissions(path("bin/door_probe"), fs::perms(0755));
  }
  std::string probe() const { return path("bin/door_probe").string(); }
  // chainconv's arguments, then --run -- and the door's command.
  RunResult start(std::vector<std::string> own, const std::vector<std::string>& door,
                  std::vector<std::string> env = {}) {
    own.emplace_back("--run");
    own.emplace_back("--");
    own.insert(own.end(), door.begin(), door.end());
    return run(std::move(own), std::move(env));
  }
  // The files of the run's directory but the input and the door's.
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const std::string& name : testing_support::names_in(dir_.path())) {
      if (name != "chain.txt" && name != "bin") names.push_back(name);
    }
    return names;
  }
};

// For every layout that carries a connection, the door reads the descriptor from the file
// written and reaches the board through it; the door's {fd} is the same one. Nothing else of
// chainconv's is open in the door.
TEST_F(Door, TheDoorTalksToTheBoardThroughTheSocketConnected) {
  struct Case {
    const char* layout;
    const char* file;
    const char* where;
  };
  for (const Case& c :
       {Case{"door32.sys", "door32.sys", "line:2"}, Case{"bbsdev.drp", "BBSDEV.DRP", "line:3"},
        Case{"doordrop.ini", "DOORDROP.INI", "key:COMM_HANDLE"},
        Case{"door32.sys", "door32.sys", "fd:{fd}"}}) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.where);
    Listener board;
    ASSERT_TRUE(board.ok());
    const RunResult r =
        start({"--to=" + std::string(c.layout), "--comm=connect:" + std::to_string(board.port())},
              {probe(), "talk", "9", "{dropfile}", c.where});
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::optional<std::string> got = board.received();
    ASSERT_TRUE(got.has_value());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*got, m, std::regex("door on ([0-9]+)\n"))) << *got;
    const std::string fd = m[1];
    EXPECT_GT(std::stoi(fd), 2);
    EXPECT_EQ(r.out, "fds: 0 1 2 " + fd + "\n");
    // The file says a socket of terminal bytes, where the layout tells the two apart.
    const std::string file = read_file(path(c.file));
    if (std::string(c.layout) == "door32.sys") {
      EXPECT_TRUE(file.starts_with("2\r\n" + fd + "\r\n"));
    } else if (std::string(c.layout) == "bbsdev.drp") {
      EXPECT_TRUE(file.starts_with("1.0\r\nsocket\r\n" + fd + "\r\n"));
    } else {
      EXPECT_NE(file.find("COMM_TYPE=socket\r\nCOMM_HANDLE=" + fd + "\r\n"), std::string::npos);
    }
    fs::remove(path(c.file));
  }
}

TEST_F(Door, AnIpv6PortIsConnectedTo) {
  Listener board(true);
  if (!board.ok()) GTEST_SKIP() << "no IPv6 loopback here";
  const RunResult r = start({"/3", "--comm=connect:[::1]:" + std::to_string(board.port())},
                            {probe(), "talk", "0", "door32.sys", "line:2"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::optional<std::string> got = board.received();
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->starts_with("door on ")) << *got;
}

// A socket the board handed over, or one the input names, is the door's as it is: inherited,
// checked to be open, and no other descriptor joins it.
TEST_F(Door, ASocketTheBoardHandedOverReachesTheDoor) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::fcntl(pair[0], F_SETFD, FD_CLOEXEC);
  const std::string fd = std::to_string(pair[1]);
  for (const auto& [own, where] :
       {std::pair<std::vector<std::string>, std::string>{{"/3", "--comm=socket:" + fd}, "line:2"},
        {{"--from=door32.sys", "--to=door.sys"}, "fd:{fd}"}}) {
    write_file(path("door32.sys"), "2\r\n" + fd +
                                       "\r\n38400\r\nMystic\r\n1\r\nJoe\r\nJoe\r\n"
                                       "10\r\n60\r\n1\r\n1\r\n");
    testing_support::RunOptions options;
    options.args = own;
    for (const char* arg : {"--run", "--"}) options.args.emplace_back(arg);
    for (const std::string& arg :
         {probe(), std::string("talk"), std::string("0"), std::string("door32.sys"), where}) {
      options.args.push_back(arg);
    }
    options.inherit = {pair[1]};
    const RunResult r = run_with(options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "fds: 0 1 2 " + fd + "\n");
    char buffer[64] = {};
    const ssize_t n = ::recv(pair[0], buffer, sizeof buffer - 1, MSG_DONTWAIT);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "door on " + fd + "\n");
  }
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST_F(Door, TheDoorsStatusIsTheRunsStatus) {
  for (const auto& [door, status] : {std::pair<std::vector<std::string>, int>{{"args"}, 0},
                                     {{"talk", "3", "door32.sys", "fd:1"}, 3},
                                     {{"talk", "255", "door32.sys", "fd:1"}, 255},
                                     {{"die", std::to_string(SIGTERM)}, 128 + SIGTERM},
                                     {{"die", std::to_string(SIGKILL)}, 128 + SIGKILL}}) {
    std::vector<std::string> command = {probe()};
    command.insert(command.end(), door.begin(), door.end());
    const RunResult r = start({"/3"}, command);
    EXPECT_EQ(r.status, status) << door[0] << r.err;
    EXPECT_EQ(r.err, "");
  }
}

// The arguments reach the door as given, none split or joined, the placeholders filled in.
TEST_F(Door, TheDoorGetsItsArgumentsAsGivenWithThePlaceholdersFilledIn) {
  fs::create_directory(path("node7"));
  const std::string out = path("node7").string();
  RunResult r = start({"/3", "/N7", "-O" + out, "--comm=serial:1"},
                      {probe(), "args", "a b", "", "*", "{{fd}}", "{node}", "x}y", "{fd}:{node}",
                       "--", "{dropfile}", "$HOME;`id`"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[a b]\n[]\n[*]\n[{fd}]\n[7]\n[x}y]\n[1:7]\n[--]\n[" + out +
                       "/door32.sys]\n[$HOME;`id`]\n");
  // A DOS door's path, where --dos-path maps the directory.
  r = start({"/3", "-O" + out, "--dos-path=" + dir_.path().string() + "=D:\\BBS"},
            {probe(), "args", "{dropfile}"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[D:\\BBS\\NODE7\\DOOR32.SYS]\n");
}

// Every refusal is a message and exit 1 before anything is written, and the door never runs.
TEST_F(Door, WhatCannotStartADoorIsRefusedBeforeAnythingIsWritten) {
  Listener unused;
  ASSERT_TRUE(unused.ok());
  const std::string refused_port = std::to_string(unused.port());
  unused.close();
  const std::string marker = path("ran").string();
  const std::vector<std::string> door = {probe(), "wait", marker};
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string bad_comm = "--comm must be stdio, socket:N, serial:N or connect:PORT!\n";
  const std::string timeout = "--connect-timeout must be a number from 1 to 600!\n";
  std::vector<Case> cases = {
      {{"/3", "--run"}, "--run needs -- and the door's command!\n"},
      {{"/3", "--run", "--"}, "--run needs -- and the door's command!\n"},
      {{"/3", "--run", "/N2", probe()}, "--run needs -- and the door's command!\n"},
      {{"/3", "--comm=connect:2323"}, "--comm=connect needs --run!\n"},
      {{"/3", "--explain", "--run", "--", probe()},
       "--run cannot be given with --explain or --json!\n"},
      {{"/3", "--run", "--", probe(), "{fd}"}, "{fd} needs a connection: give --comm!\n"},
      {{"/3", "--comm=stdio", "--run", "--", probe(), "x{fd}"},
       "{fd} needs a connection: give --comm!\n"},
      {{"/3", "--run", "--", probe(), "{nope}"},
       "Unknown placeholder '{nope}' in the door's command!\n"},
      {{"/3", "--run", "--", probe(), "{FD}"},
       "Unknown placeholder '{FD}' in the door's command!\n"},
      {{"/3", "--run", "--", probe(), "a{fd"},
       "Unknown placeholder '{fd' in the door's command!\n"},
      {{"/3", "--comm=socket:77", "--run", "--", probe()}, "socket 77 is not an open socket!\n"},
      {{"/3", "--comm=socket:0", "--run", "--", probe()}, "socket 0 is not an open socket!\n"},
      {{"/3", "--comm=connect:" + refused_port, "--run", "--", probe()},
       "Could not connect to 127.0.0.1:" + refused_port + "!\nConnection refused\n"},
  };
  for (const char* comm : {"connect:0", "connect:65536", "connect:", "connect:localhost:23",
                           "connect:[::1]", "connect:1.2.3:23", "connect:::1:23",
                           "connect:[127.0.0.1]:23", "connect:+23", "connect:127.0.0.1:"}) {
    cases.push_back({{"/3", "--comm=" + std::string(comm), "--run", "--", probe()}, bad_comm});
  }
  for (const char* seconds : {"0", "601", "x", "", "-1", "0010000"}) {
    cases.push_back(
        {{"/3", "--connect-timeout=" + std::string(seconds), "--run", "--", probe()}, timeout});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    if (c.args.back() == probe()) c.args.insert(c.args.end(), door.begin() + 1, door.end());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(written(), std::vector<std::string>{});
  }
  // A socket the input names, closed by now.
  write_file(path("door32.sys"),
             "2\r\n77\r\n38400\r\nMystic\r\n1\r\nJoe\r\nJoe\r\n10\r\n60\r\n1\r\n1\r\n");
  const RunResult r = start({"--from=door32.sys", "/D"}, door);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "socket 77 is not an open socket!\n");
  EXPECT_EQ(written(), std::vector<std::string>{"door32.sys"});
}

// A port that takes no connection is given up at the time-out, not waited on.
TEST_F(Door, AConnectionThatHangsTimesOut) {
  Listener full(false, 0);
  ASSERT_TRUE(full.ok());
  // Connections nobody accepts fill the queue; the next one's handshake is never answered.
  std::vector<int> waiting;
  for (int i = 0; i < 8; ++i) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(full.port()));
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    waiting.push_back(s);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto begun = std::chrono::steady_clock::now();
  const RunResult r =
      start({"/3", "--comm=connect:" + std::to_string(full.port()), "--connect-timeout=1"},
            {probe(), "args"});
  const auto took = std::chrono::steady_clock::now() - begun;
  for (int s : waiting) ::close(s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not connect to 127.0.0.1:" + std::to_string(full.port()) +
                       "!\nConnection timed out\n");
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(written(), std::vector<std::string>{});
}

// A program that is not there or cannot be run gives the shell's status; the file stays.
TEST_F(Door, ADoorThatCannotStartGivesTheShellsStatus) {
  write_file(path("bin/plain"), "#!/bin/sh\nexit 0\n");
  fs::permissions(path("bin/plain"), fs::perms(0644));
  write_file(path("bin/noshell"), "#!/nonexistent/sh\nexit 0\n");
  fs::permissions(path("bin/noshell"), fs::perms(0755));
  struct Case {
    std::string program;
    std::vector<std::string> env;
    int status;
    std::string reason;
  };
  const std::string bin = path("bin").string();
  for (const Case& c :
       {Case{"nosuchdoor", {"PATH=" + bin}, 127, "not found in PATH"},
        Case{bin + "/none", {}, 127, "No such file or directory"},
        Case{bin + "/plain", {}, 126, "Permission denied"},
        Case{"plain", {"PATH=" + bin}, 126, "Permission denied"},
        Case{bin, {}, 126, "Is a directory"}, Case{bin + "/", {}, 126, "Is a directory"},
        Case{bin + "/noshell", {}, 127, "No such file or directory"}}) {
    SCOPED_TRACE(c.program);
    const RunResult r = start({"/3"}, {c.program, "{dropfile}"}, c.env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "Could not start '" + c.program + "'!\n" + c.reason + "\n");
    EXPECT_EQ(written(), std::vector<std::string>{"door32.sys"});
    fs::remove(path("door32.sys"));
  }
  // A bare name is found in PATH, the first directory that has it; without PATH, in the
  // system's own.
  RunResult r = start({"/3"}, {"door_probe", "args", "found"}, {"PATH=/nonexistent::" + bin});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[found]\n");
  r = start({"/3"}, {"true"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// The signals that end a door, sent to chainconv, end the door; chainconv gives its status.
TEST_F(Door, SignalsArePassedOnToTheDoor) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const std::string marker = path("started").string();
    fs::remove(marker);
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      const std::string p = probe();
      const char* argv[] = {CHAINCONV_BINARY, "/3",   "--run",        "--",
                            p.c_str(),        "wait", marker.c_str(), nullptr};
      char* envp[] = {nullptr};
      ::execve(argv[0], const_cast<char* const*>(argv), envp);
      ::_exit(121);
    }
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fs::exists(marker));
    ::kill(pid, signal);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the door was not ended";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "chainconv itself was killed";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  }
}

// A board that leaves SIGCHLD ignored, which throws a child's status away, still gets the
// door's; the door inherits the board's setting.
TEST_F(Door, AnIgnoredSigchldKeepsTheDoorsStatus) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGCHLD, SIG_IGN);
    if (::chdir(dir_.path().c_str()) != 0) ::_exit(120);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    const std::string p = probe();
    const char* argv[] = {CHAINCONV_BINARY, "/3", "--run",      "--",   p.c_str(),
                          "talk",           "7",  "door32.sys", "fd:1", nullptr};
    char* envp[] = {nullptr};
    ::execve(argv[0], const_cast<char* const*>(argv), envp);
    ::_exit(121);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// The log gets one line at the door's end, with chainconv's own arguments and not the door's.
TEST_F(Door, TheLogLineNamesTheDoorAndItsStatus) {
  Listener board;
  ASSERT_TRUE(board.ok());
  const std::string port = std::to_string(board.port());
  RunResult r = start({"/3", "--comm=connect:" + port, "--log=door.log"},
                      {probe(), "talk", "4", "{dropfile}", "line:2", "secret"});
  EXPECT_EQ(r.status, 4);
  r = start({"/3", "--log=door.log"}, {"nosuchdoor"}, {"PATH=/nonexistent"});
  EXPECT_EQ(r.status, 127);
  const std::string log = read_file(path("door.log"));
  const std::regex line(
      "[0-9-]+T[0-9:]+[+-][0-9:]+ node 1 '/3' '--comm=connect:" + port + "' ran '" + probe() +
      "' ok 'door32.sys' 4\n"
      "[0-9-]+T[0-9:]+[+-][0-9:]+ node 1 '/3' Could not start 'nosuchdoor'! \\(not found in "
      "PATH\\) 127\n");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
}

}  // namespace

namespace {

using testing_support::Attacker;
using testing_support::kAttacker;
using testing_support::kAttackerGroup;

// The door's program decides what root runs: it is started only when nobody but root could have
// changed it or what its path leads to. A bare name skips the directories of PATH others can
// change. The attacker's door leaves a mark; root's prints its name.
class DoorTrust : public Attacker {
 protected:
  void directory(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    fs::create_directories(path(name));
    ASSERT_EQ(::chown(path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  void door(const std::string& name, const std::string& says, mode_t mode = 0755) {
    write_file(path(name), "#!/bin/sh\necho " + says + "\n: >'" + path("ran").string() + "'\n");
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  RunResult start(const std::string& program, std::vector<std::string> env = {}) {
    testing_support::RunOptions options;
    options.cwd = dir_.path();
    options.args = {"-Iin", "-Oout", "/3", "--run", "--", program};
    options.env = std::move(env);
    return testing_support::run_program(path("bin/chainconv").string(), options);
  }
  bool ran() const { return fs::exists(path("ran")); }
};

TEST_F(DoorTrust, AProgramOthersCouldChangeIsNeverStarted) {
  fs::create_directory(path("out"));
  directory("evil", kAttacker, kAttackerGroup, 0755);
  directory("evil/private", 0, 0, 0700);
  directory("group", 0, kAttackerGroup, 0775);
  directory("sticky", kAttacker, kAttackerGroup, 01777);
  directory("private", 0, 0, 0700);
  struct Case {
    const char* program;
    uid_t uid;
    mode_t mode;
  };
  for (const Case& c : {Case{"evil/door", 0, 0755},          // a directory of theirs
                        Case{"evil/private/door", 0, 0755},  // below one of theirs
                        Case{"group/door", 0, 0755},         // their group may write it
                        Case{"sticky/door", 0, 0755},        // their sticky directory
                        Case{"private/theirs", kAttacker, 0755}, Case{"private/group", 0, 0775},
                        Case{"private/others", 0, 0757}}) {
    SCOPED_TRACE(c.program);
    door(c.program, "root");
    ASSERT_EQ(::chown(path(c.program).c_str(), c.uid, 0), 0);
    ASSERT_EQ(::chmod(path(c.program).c_str(), c.mode), 0);
    const RunResult r = start(c.program);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Door program '" + std::string(c.program) + "' can be changed by others!\n");
    EXPECT_FALSE(ran());
    EXPECT_TRUE(fs::is_empty(path("out")));
  }
  // An access list that lets the attacker write root's 0755 program.
  door("private/listed", "root");
  if (std::system(
          ("setfacl -m u:4242:rwx " + path("private/listed").string() + " 2>/dev/null").c_str()) ==
      0) {
    EXPECT_EQ(start("private/listed").err,
              "Door program 'private/listed' can be changed by others!\n");
    EXPECT_FALSE(ran());
  }
  // The attacker's link to root's own program is not followed; root's link in a private
  // directory is, and so is a program of more than one name.
  door("private/door", "root");
  attacker_runs("/bin/ln", {"-s", path("private/door").string(), "evil/link"});
  EXPECT_EQ(start("evil/link").err, "Door program 'evil/link' can be changed by others!\n");
  EXPECT_FALSE(ran());
  fs::create_symlink(path("private/door"), path("private/link"));
  ASSERT_EQ(::link(path("private/door").c_str(), path("private/second").c_str()), 0);
  for (const char* program : {"private/link", "private/second", "private/door"}) {
    const RunResult r = start(program);
    EXPECT_EQ(r.status, 0) << program << r.err;
    EXPECT_EQ(r.out, "root\n") << program;
  }
}

TEST_F(DoorTrust, PathSkipsTheDirectoriesOthersCanChange) {
  fs::create_directory(path("out"));
  directory("evil", kAttacker, kAttackerGroup, 0755);
  directory("group", 0, kAttackerGroup, 0775);
  directory("private", 0, 0, 0755);
  door("evil/door", "evil");
  door("group/door", "group");
  door("private/door", "root");
  const std::string evil = path("evil").string();
  const std::string group = path("group").string();
  RunResult r = start("door", {"PATH=" + evil + ":" + group + ":" + path("private").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "root\n");
  fs::remove(path("ran"));
  // Found only where others can change it: not found, and the drop file stays.
  r = start("door", {"PATH=" + evil + ":" + group});
  EXPECT_EQ(r.status, 127);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Could not start 'door'!\nnot found in PATH (skipped, as others can change "
            "them: " +
                evil + " " + group + ")\n");
  EXPECT_FALSE(ran());
  EXPECT_EQ(testing_support::names_in(path("out")), std::vector<std::string>{"door32.sys"});
  // The current directory, as an empty entry names it, counts as any other.
  r = start("door", {"PATH=:/nonexistent"});
  EXPECT_EQ(r.status, 127);
  // A private directory's program of the attacker's is refused, not passed over.
  directory("theirs", 0, 0, 0755);
  door("theirs/door", "evil");
  ASSERT_EQ(::chown(path("theirs/door").c_str(), kAttacker, kAttackerGroup), 0);
  r = start("door", {"PATH=" + path("theirs").string() + ":" + path("private").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Door program '" + path("theirs/door").string() + "' can be changed by others!\n");
  EXPECT_FALSE(ran());
}

}  // namespace
