// Console and text utilities: ANSI mode, coloured messages, cursor and line helpers, and the
// small text and value helpers the drop-file writers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doorutil {

// ---------------------------------------------------------------------------------------------
// Colours

// A console attribute as the PC text screen has it: only the low four bits of the foreground
// and the low three bits of the background take effect, and any non-zero blink value blinks.
struct ScreenAttr {
  int fore = 7;  // 0..15, bit 3 is "bright"
  int back = 0;  // 0..7
  bool blink = false;

  static ScreenAttr from(int fore, int back, int blink) {
    return ScreenAttr{fore & 0x0F, back & 0x07, blink != 0};
  }
  bool operator==(const ScreenAttr&) const = default;
};

// The ANSI colour table entry for (fore, back, blink) with `text` in place of its "%s", or
// nothing when any of the three is out of range (foreground 0..15, background 0..7, blink 0/1).
std::optional<std::string> get_ansi_text(int fore, int back, int blink, std::string_view text);

// The SGR sequence that sets a console attribute on a terminal, and the one that resets it.
std::string screen_sgr(ScreenAttr attr);
inline constexpr std::string_view kSgrReset = "\x1B[0m";

// The Windows console attribute for a screen attribute: foreground | background << 4. The
// console has no blink, so blink is dropped.
int console_attribute(ScreenAttr attr);

// Standard output is a DOS text stream: every line feed goes out as carriage return, line feed.
std::string dos_text(std::string_view text);

// ---------------------------------------------------------------------------------------------
// The console

// Where console output physically goes. The program's terminal writes standard output and the
// screen (standard error); tests record what arrives.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Raw bytes for standard output (already in DOS text form).
  virtual void write_stdout(std::string_view bytes) = 0;
  // Text written directly to the screen in a console attribute.
  virtual void write_screen(ScreenAttr attr, std::string_view text) = 0;
  // Moves the screen cursor to column x, row y (both counted from 1).
  virtual void move_cursor(int x, int y) = 0;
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
  void move_cursor(int x, int y) override;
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
  // Moves the cursor: an ANSI sequence in ANSI mode, else the screen cursor.
  void goxy(int x, int y);
  // Writes `i` line ends to standard output; 0 or less writes nothing.
  void nl(int i);

 private:
  Terminal& terminal_;
  bool ansi_;
  bool plain_ = false;
};

// ---------------------------------------------------------------------------------------------
// Text and value helpers

// Half the room that `s` leaves on an 80-column line, truncated toward zero (may be negative).
int center(std::string_view s);

// Proper case: all lower case, the first character upper case, and each word that follows a
// space capitalised, with the Mc and O' rule for those words.
std::string properize(std::string_view o);
void proper(std::string& s);

// Whether the whole text is well-formed UTF-8 (no overlong form, surrogate or code above
// U+10FFFF).
bool valid_utf8(std::string_view s);
// Where a text is cut to at most `bytes` bytes: at the last whole character that fits when the
// whole text is UTF-8, else at the byte (a code page 437 byte is one character).
std::size_t whole_character_cut(std::string_view s, std::size_t bytes);

// Every control character of a text as "?", as every drop file writes it: a line break would
// split the line, a Ctrl-Z ends a DOS text file for many readers.
inline void mask_controls(std::string& s) {
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
}

// The code points beyond ASCII that control a reader or a screen rather than show a character:
// the C1 controls U+0080 to U+009F (U+0085 breaks a line, U+009B starts an escape sequence),
// the line and paragraph separators U+2028 and U+2029, and the bidirectional controls U+202A to
// U+202E and U+2066 to U+2069, which reorder what a sysop sees.
constexpr bool is_control_code_point(unsigned code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// The length of the well-formed UTF-8 character at `i` of `s`, with its code point in `code`;
// 0 when the bytes there are not one.
std::size_t utf8_character(std::string_view s, std::size_t i, unsigned& code);

// Whether a text that is UTF-8 as a whole holds one of those code points. Code page 437 text,
// whose bytes 0x80 to 0x9F are letters, never does.
bool has_control_code_point(std::string_view s);

// Each of those code points of a text that is UTF-8 as a whole as one "?", in place; code page
// 437 text is left alone.
void mask_control_code_points(std::string& s);

// A text as messages, the console and the log show what came from an argument or a file: plain
// UTF-8, with every control byte, DEL, byte that is not part of a UTF-8 character and byte of
// a control code point above written as \xNN.
std::string plain_text(std::string_view s);

// Code page 437: the UTF-8 of a byte above 127; a text's bytes above 127 as UTF-8; and a UTF-8
// text as code page 437 bytes, a character the code page lacks as "?".
std::string_view cp437_character(unsigned char c);
std::string cp437_to_utf8(std::string_view s);
std::string utf8_to_cp437(std::string_view s);

// The text without the spaces at its end.
std::string_view without_trailing_spaces(std::string_view s);

// Whether two texts are equal but for the case of the letters a to z.
bool same_case_blind(std::string_view a, std::string_view b);

// Upper case for the letters a to z; every other byte is unchanged.
std::string allcaps(std::string_view s);
void caps(std::string& s);

// Whole minutes in a decimal number of seconds, truncated toward zero, saturated to the 32-bit
// range; no number or NaN gives 0.
std::string ctimremain(std::string_view s);
// The decimal number of seconds that `ctimremain` reads; no number or NaN gives 0.
double seconds_value(std::string_view s);
// `value` truncated toward zero and held within [min, max]; NaN gives 0.
std::int64_t saturated_whole(double value, std::int64_t min, std::int64_t max);

struct Date {
  int year;   // e.g. 1993
  int month;  // 1..12
  int day;    // 1..31
  bool operator==(const Date&) const = default;
};

// `count` characters drawn from `alphabet`, the next of a sequence that `state` carries
// (splitmix64). For names of temporary files: creating them exclusively is what makes them
// unique; this only makes a clash unlikely.
std::string random_letters(std::uint64_t& state, std::string_view alphabet, int count);

// The UTC date of an instant given in seconds since 1970-01-01 00:00 UTC.
Date utc_date(std::int64_t seconds);
bool is_leap_year(int year);

// Age in whole years on `today` of someone born on month m, day d, year 1900 + y.
std::uint8_t years_old(std::uint8_t m, std::uint8_t d, std::uint8_t y, Date today);
// The same on the system's local date.
std::uint8_t years_old(std::uint8_t m, std::uint8_t d, std::uint8_t y);

// True when `pattern` ("*" and "?" allowed in its last component) matches `name`.
bool wildcard_match(std::string_view pattern, std::string_view name);
// 1 if at least one ordinary (also hidden or read-only) file matches `s`, else 0.
int exist(std::string_view s);

}  // namespace doorutil
