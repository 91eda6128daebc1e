// The door's command: its placeholders checked and filled in, the caller's handle a connection
// names, the command line read for --run, and the Windows quoting that carries each argument
// whole.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "converter/command_line.h"
#include "converter/door.h"
#include "doorutil/win_quote.h"

namespace {

using converter::DoorFacts;
using doorutil::FailureKind;

// Doubled braces stand for one, read from the left: in "{{{fd}}}" the first pair gives "{", then
// {fd} gives 7, and the last pair gives "}", so the result is "{7}". A lone "}" is kept as it is,
// unlike in a described layout, which refuses it.
TEST(DoorCommand, PlaceholdersAreFilledInTheArgumentsOnly) {
  const DoorFacts facts{"7", "/bbs/node 3/DOOR.SYS", 12};
  struct Case {
    std::string arg;
    std::string filled;
  };
  for (const Case& c : {Case{"{fd}", "7"},
                        {"{dropfile}", "/bbs/node 3/DOOR.SYS"},
                        {"{node}", "12"},
                        {"-N{node}:{fd}", "-N12:7"},
                        {"{{fd}}", "{fd}"},
                        {"{{{fd}}}", "{7}"},
                        {"}", "}"},
                        {"a}b", "a}b"},
                        {"}}", "}"},
                        {"{{", "{"},
                        {"", ""},
                        {"plain", "plain"}}) {
    SCOPED_TRACE(c.arg);
    // The first word is the program's name. It holds a valid placeholder on purpose, to show that
    // it comes through unfilled.
    const std::vector<std::string> door = {"{node}", c.arg};
    EXPECT_FALSE(converter::check_placeholders(door).has_value());
    EXPECT_EQ(converter::door_command(door, facts), (std::vector<std::string>{"{node}", c.filled}));
  }
}

// The first bad placeholder is the one reported, so "{bad2}" in the next argument must not appear.
// An unclosed one is shown from its brace to the end of the argument. In "{{{x}" the first two
// braces are a literal one, which leaves "{x}". Case and spaces count, so "{FD}" and "{ fd}" are
// unknown.
TEST(DoorCommand, AnUnknownPlaceholderIsNamedAsWritten) {
  for (const auto& [arg, shown] : {std::pair{"{nope}", "{nope}"},
                                   {"x{FD}y", "{FD}"},
                                   {"{fd", "{fd"},
                                   {"{}", "{}"},
                                   {"{ fd}", "{ fd}"},
                                   {"{{{x}", "{x}"},
                                   {"{dropfile}{node", "{node"}}) {
    SCOPED_TRACE(arg);
    const std::vector<std::string> door = {"door", "ok", arg, "{bad2}"};
    const auto failure = converter::check_placeholders(door);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, FailureKind::kBadPlaceholder);
    EXPECT_EQ(failure->subject, shown);
  }
  // The program's own name is not read for placeholders.
  EXPECT_FALSE(converter::check_placeholders(std::vector<std::string>{"{door}"}).has_value());
}

// The second command has {fd} only as the program's name and in doubled braces, and neither is
// filled in, so no handle is wanted.
TEST(DoorCommand, OnlyAnArgumentWithFdWantsAHandle) {
  EXPECT_TRUE(converter::wants_fd(std::vector<std::string>{"d", "x", "--sock={fd}"}));
  EXPECT_FALSE(converter::wants_fd(std::vector<std::string>{"{fd}", "{{fd}}", "{dropfile}"}));
}

// caller_handle answers for sockets and both serial types, caller_socket for sockets alone. An
// empty parameter or -1 gives no handle even when the type is a socket, and fossil gives none
// although its parameter is a number.
TEST(DoorCommand, TheCallersHandleIsASocketsOrSerialLinesNumber) {
  using doorutil::Connection;
  struct Case {
    Connection c;
    std::optional<std::string> handle;
    std::optional<std::string> socket;
  };
  for (const Case& c : {Case{{"socket", "5", "2", "5"}, "5", "5"},
                        Case{{"serial", "3", "0", "0"}, "3", std::nullopt},
                        Case{{"winserial", "9", "1", "9"}, "9", std::nullopt},
                        Case{{"stdio", "", "0", "0"}, std::nullopt, std::nullopt},
                        Case{{"local", "", "0", "0"}, std::nullopt, std::nullopt},
                        Case{{"fossil", "1", "0", "0"}, std::nullopt, std::nullopt},
                        Case{{"socket", "", "2", ""}, std::nullopt, std::nullopt},
                        Case{{"socket", "-1", "2", "-1"}, std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(c.c.type + ":" + c.c.parameter);
    EXPECT_EQ(converter::caller_handle(c.c), c.handle);
    EXPECT_EQ(converter::caller_socket(c.c), c.socket);
  }
}

// The door's command is everything after the "--" that follows --run; chainconv reads only
// what comes before it.
TEST(DoorCommand, TheCommandLineSplitsAtTheDashesAfterRun) {
  const auto parse = [](std::vector<std::string_view> args) {
    return converter::parse_command_line(args);
  };
  // The door's words repeat chainconv's own switches, to show that they are passed on unread: the
  // node stays 3 despite "/N9", and the bad --comm causes no failure. own counts the words before
  // the separating "--", here "/D", "--run" and "/N3".
  auto c = parse({"/D", "--run", "/N3", "--", "door", "/N9", "--", "--run", "--comm=bad"});
  EXPECT_FALSE(c.failure.has_value());
  EXPECT_TRUE(c.config.run);
  EXPECT_EQ(c.config.node, 3);
  EXPECT_EQ(c.own, 3u);
  EXPECT_EQ(c.config.door, (std::vector<std::string>{"door", "/N9", "--", "--run", "--comm=bad"}));
  // A "--" before --run is no door's.
  c = parse({"--", "/D", "--run", "--", "door"});
  EXPECT_EQ(c.config.door, std::vector<std::string>{"door"});
  // The early "--" is counted among chainconv's own words, with "/D" and "--run".
  EXPECT_EQ(c.own, 3u);
  // Without --run nothing is a door's, and a door is never run.
  c = parse({"/D", "--", "x"});
  EXPECT_FALSE(c.config.run);
  // With no --run the "--" separates nothing, so all three words are chainconv's own and parsing
  // ends in a failure.
  EXPECT_EQ(c.own, 3u);
  ASSERT_TRUE(c.failure.has_value());
  EXPECT_EQ(c.failure->kind, FailureKind::kSwitchNotFound);
  // The command is absent in three ways: no "--" at all, a "--" with nothing after it, and a word
  // after --run without the "--" that would make it the door's.
  for (const auto& args : {std::vector<std::string_view>{"/D", "--run"},
                           std::vector<std::string_view>{"/D", "--run", "--"},
                           std::vector<std::string_view>{"/D", "--run", "door"}}) {
    c = parse(args);
    ASSERT_TRUE(c.failure.has_value());
    EXPECT_EQ(c.failure->kind, FailureKind::kRunNeedsCommand);
  }
}

// A port alone means 127.0.0.1. An IPv6 address needs brackets, since its own colons could not
// otherwise be told from the one before the port.
TEST(DoorCommand, ConnectTakesAPortAndAnAddressLiteral) {
  struct Case {
    std::string_view value;
    std::string address;
    bool ipv6;
    int port;
  };
  for (const Case& c :
       {Case{"connect:2323", "127.0.0.1", false, 2323}, Case{"connect:1", "127.0.0.1", false, 1},
        Case{"connect:65535", "127.0.0.1", false, 65535},
        Case{"connect:10.0.0.5:23", "10.0.0.5", false, 23},
        Case{"connect:[::1]:2323", "::1", true, 2323},
        Case{"connect:[fe80::1:2]:7", "fe80::1:2", true, 7}}) {
    SCOPED_TRACE(c.value);
    const auto to = converter::connect_value(c.value);
    ASSERT_TRUE(to.has_value());
    EXPECT_EQ(to->address, c.address);
    EXPECT_EQ(to->ipv6, c.ipv6);
    EXPECT_EQ(to->port, c.port);
  }
  // The brackets are not stored with the address, so shown() puts them back; a port given alone is
  // shown with the address filled in for it.
  EXPECT_EQ(converter::connect_value("connect:[::1]:2323")->shown(), "[::1]:2323");
  EXPECT_EQ(converter::connect_value("connect:2323")->shown(), "127.0.0.1:2323");
  // Ports run from 1 to 65535 and must be digits to the very end, so a sign, a trailing space or a
  // trailing letter is refused. Host names are refused too, being no address literals, and so is
  // an IPv4 address in brackets or one with fewer than four parts.
  for (std::string_view bad :
       {"connect:0", "connect:65536", "connect:", "connect:x", "connect:localhost:23",
        "connect:[::1]", "connect:::1:23", "connect:[]:23", "connect:[1.2.3.4]:23",
        "connect:1.2.3:23", "connect:23 ", "connect:+23", "connect:002323x", "socket:5"}) {
    EXPECT_FALSE(converter::connect_value(bad).has_value()) << bad;
  }
}

// The C runtime splits a command line back into the arguments given.
TEST(WindowsQuoting, EachArgumentComesBackWholeFromTheRuntime) {
  struct Case {
    std::string_view arg;
    std::string_view quoted;
  };
  // Quotes are added only for an empty argument or one with a space, a tab or a quote. Backslashes
  // are doubled only before a quote, the closing one included: "C:\Doors\LORD\" is unchanged, but
  // the quoted "C:\My Doors\" ends in two. In the a\"b case the backslash becomes two and a third
  // escapes the quote.
  for (const Case& c : {Case{"plain", "plain"},
                        {"", "\"\""},
                        {"a b", "\"a b\""},
                        {"C:\\Doors\\LORD\\", "C:\\Doors\\LORD\\"},
                        {"C:\\My Doors\\", "\"C:\\My Doors\\\\\""},
                        {"say \"hi\"", "\"say \\\"hi\\\"\""},
                        {"a\\\"b", "\"a\\\\\\\"b\""},
                        {"tab\there", "\"tab\there\""},
                        {"100%", "100%"}}) {
    EXPECT_EQ(doorutil::runtime_quoted(c.arg), c.quoted) << c.arg;
  }
}

// cmd.exe gets each argument quoted, a quote doubled, and no "%" that a variable's name follows;
// a line break cannot be carried at all.
TEST(WindowsQuoting, ABatchFilesArgumentsCannotBecomeCommands) {
  // With /s, cmd.exe strips the first and last quote of the command, so a further pair encloses
  // the whole line. Each "%" is written as "%%cd:~,%", whose tail expands to nothing, which leaves
  // a bare "%" and keeps PATH from being looked up. That substring form needs the command
  // extensions, hence /e:on, and /v:off keeps "!" an ordinary character.
  const std::vector<std::string> args = {"a b", "x&calc", "say \"hi\" | more", "%PATH%", ""};
  EXPECT_EQ(doorutil::batch_command("C:\\Doors\\door.bat", args),
            "/d /e:on /v:off /s /c \"\"C:\\Doors\\door.bat\" \"a b\" \"x&calc\" "
            "\"say \"\"hi\"\" | more\" \"%%cd:~,%PATH%%cd:~,%\" \"\"\"");
  // Each half of a CR LF pair is refused on its own, and one bad argument refuses the whole
  // command, although "ok" comes before it.
  for (const char* bad : {"a\nb", "a\rb"}) {
    EXPECT_FALSE(
        doorutil::batch_command("door.cmd", std::vector<std::string>{"ok", bad}).has_value());
  }
  // The string is built by length because the literal "\0" would convert to an empty string, which
  // is an argument that can be carried.
  EXPECT_FALSE(doorutil::batch_command("door.cmd", std::vector<std::string>{std::string(1, '\0')})
                   .has_value());
}

}  // namespace
