// The console: where output goes (the terminal), and one run's ANSI mode and the routines that
// print through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "doorutil/colour.h"

namespace doorutil {

// Standard output is a DOS text stream: every line feed goes out as carriage return, line feed.
std::string dos_text(std::string_view text);

// Where console output physically goes. The program's terminal writes standard output and the
// screen (standard error); tests record what arrives.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Raw bytes for standard output (already in DOS text form).
  virtual void write_stdout(std::string_view bytes) = 0;
  // Text written directly to the screen in a console attribute.
  virtual void write_screen(ScreenAttr attr, std::string_view text) = 0;
  // Ends a screen line left open, so that a line written after it starts on its own.
  virtual void end_screen_line() {}
  // The run's exit status once what the terminal could not write is counted: a run that would
  // succeed is 255 when standard output could not be written.
  virtual int final_status(int status) const { return status; }
};

// The program's terminal: standard output and, for the screen, standard error. Colour is decided
// once, when it is made: only on a terminal, and not under a non-empty NO_COLOR or TERM=dumb.
class SystemTerminal final : public Terminal {
 public:
  SystemTerminal();
  void write_stdout(std::string_view bytes) override;
  void write_screen(ScreenAttr attr, std::string_view text) override;
  void end_screen_line() override;
  int final_status(int status) const override;

  // Ends a screen line left open, so the shell prompt starts on a fresh line, and gives the
  // final status.
  int finish(int status);

 private:
  bool colour_;
  bool stdout_failed_ = false;
  bool screen_mid_line_ = false;
};

// Whether screen output is shown in colour.
bool use_colour(bool is_terminal, const std::optional<std::string>& no_color,
                const std::optional<std::string>& term);

// True when the environment holds a variable named ANSI or BBS, whatever its value.
bool ansi_in_environment();

// The console of one run: ANSI mode and the routines that print through it.
class Console {
 public:
  Console(Terminal& terminal, bool ansi) : terminal_(terminal), ansi_(ansi) {}

  // 1 in ANSI mode, else 0.
  int ansi_ok() const { return ansi_ ? 1 : 0; }
  // Switches ANSI mode on for the rest of the run; nothing switches it off.
  void add_env() { ansi_ = true; }
  // NO_COLOR: ANSI mode still decides where messages go, but no colour or blink is written.
  void plain() { plain_ = true; }

  // Prints `s` in colour without a line end: as an ANSI table entry on standard output in ANSI
  // mode, else on the screen in the console attribute.
  void prt(int fore, int back, int blink, std::string_view s);
  // Prints `s` wrapped in its ANSI table entry; out-of-range colours print nothing.
  void get_ansi(int fore, int back, int blink, std::string_view s);
  // Prints `s` plain on standard output.
  void print(std::string_view s);
  // Writes `s` plain on the screen (standard error), whatever the mode: in ANSI mode the caller
  // sees messages on standard output, and the board's log of the door's standard error gets
  // them this way.
  void screen_plain(std::string_view s);

 private:
  Terminal& terminal_;
  bool ansi_;
  bool plain_ = false;
};

}  // namespace doorutil
