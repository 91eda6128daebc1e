// The console: standard output as a DOS text stream, the message routines in and out of ANSI
// mode, and when the screen gets colour.
#include "doorutil/console.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "recording_terminal.h"
#include "test_env.h"

namespace doorutil {
namespace {

using testing_support::RecordingTerminal;
using testing_support::ScreenWrite;

TEST(DosText, EveryLineFeedGetsACarriageReturn) {
  EXPECT_EQ(dos_text(""), "");
  EXPECT_EQ(dos_text("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(dos_text("x\r\n"), "x\r\r\n");
  EXPECT_EQ(dos_text("\n\n"), "\r\n\r\n");
  EXPECT_EQ(dos_text("no line end"), "no line end");
}

TEST(Console, PrtWritesTheScreenOutsideAnsiMode) {
  RecordingTerminal t;
  Console console(t, false);
  console.prt(4, 0, 1, "Oops 100%");
  console.prt(14, 1, 2, "Blinks");  // any non-zero blink blinks on the screen
  EXPECT_EQ(t.stdout_bytes, "");
  EXPECT_EQ(t.screen,
            (std::vector<ScreenWrite>{{{4, 0, true}, "Oops 100%"}, {{14, 1, true}, "Blinks"}}));
}

// A blink of 2 is accepted by the screen path but prints nothing at all here. The line feed inside
// the text gains its carriage return before the closing reset.
TEST(Console, PrtUsesTheAnsiTableInAnsiMode) {
  RecordingTerminal t;
  Console console(t, true);
  console.prt(4, 0, 1, "Oops");
  console.prt(4, 0, 0, "Red\n");
  console.prt(4, 0, 2, "Nothing");  // out of range for the table
  EXPECT_EQ(t.stdout_bytes, "\x1B[0;5;31mOops\x1B[0m\x1B[0;31mRed\r\n\x1B[0m");
  EXPECT_TRUE(t.screen.empty());
}

TEST(Console, AddEnvSwitchesAnsiModeOnForLaterMessages) {
  RecordingTerminal t;
  Console console(t, false);
  EXPECT_EQ(console.ansi_ok(), 0);
  console.prt(7, 0, 0, "before");
  console.add_env();
  EXPECT_EQ(console.ansi_ok(), 1);
  console.prt(7, 0, 0, "after");
  ASSERT_EQ(t.screen.size(), 1u);
  EXPECT_EQ(t.screen[0].text, "before");
  EXPECT_EQ(t.stdout_bytes, "\x1B[0mafter\x1B[0m");
}

TEST(AnsiEnvironment, AnsiOrBbsWithAnyValueTurnsItOn) {
  using testing_support::set_env;
  using testing_support::unset_env;
  // The test process may inherit either variable. Both are removed first, and each is removed
  // again after use, so one at a time decides the result.
  unset_env("ANSI");
  unset_env("BBS");
  EXPECT_FALSE(ansi_in_environment());
  set_env("ANSI", "");
  EXPECT_TRUE(ansi_in_environment());
  unset_env("ANSI");
  set_env("BBS", "WWIV");
  EXPECT_TRUE(ansi_in_environment());
  unset_env("BBS");
#ifndef _WIN32
  set_env("ansi", "1");  // names are compared exactly where they are case-sensitive
  EXPECT_FALSE(ansi_in_environment());
  unset_env("ansi");
#endif
}

TEST(UseColour, OnlyOnATerminalWithoutNoColorOrDumbTerm) {
  using S = std::optional<std::string>;
  EXPECT_TRUE(use_colour(true, std::nullopt, S("xterm")));
  EXPECT_TRUE(use_colour(true, std::nullopt, std::nullopt));
  EXPECT_FALSE(use_colour(false, std::nullopt, S("xterm")));
  EXPECT_TRUE(use_colour(true, S(""), S("xterm")));  // an empty NO_COLOR does not count
  EXPECT_FALSE(use_colour(true, S("1"), S("xterm")));
  EXPECT_FALSE(use_colour(true, std::nullopt, S("dumb")));
}

}  // namespace
}  // namespace doorutil
