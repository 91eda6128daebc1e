// Text helpers: case, UTF-8 and code page 437, control characters, and the decimal numbers of
// seconds the drop files carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace doorutil {

// Proper case: all lower case, the first character upper case, and each word that follows a
// space capitalised, with the Mc and O' rule for those words.
std::string properize(std::string_view o);
void proper(std::string& s);

// The article a file's name takes in a message: "an" before a vowel's letter, as
// "an EXITINFO.BBS", else "a", as "a DOOR.SYS".
inline std::string_view article_for(std::string_view name) {
  const char c = name.empty() ? ' ' : static_cast<char>(name[0] | 0x20);
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' ? "an" : "a";
}

// Whether a text is ASCII alone: most texts are, and need no further look.
inline bool ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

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

// The same for a number's text, but for the tabs, vertical tabs and form feeds before its
// number, which every reader's integer rule skips: written as spaces, so the number read stays.
// White space alone is no number: its controls are "?" too.
inline void mask_controls_of_number(std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f')) ++i;
  if (i < s.size()) s.replace(0, i, i, ' ');
  mask_controls(s);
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

// The hexadecimal digits, in upper case, as escapes write them.
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Whether a text is one or more of the digits 0 to 9 and nothing else.
bool all_digits(std::string_view s);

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

// `count` characters drawn from `alphabet`, the next of a sequence that `state` carries
// (splitmix64). For names of temporary files: creating them exclusively is what makes them
// unique; this only makes a clash unlikely.
std::string random_letters(std::uint64_t& state, std::string_view alphabet, int count);

}  // namespace doorutil
