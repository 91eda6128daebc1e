// Text helpers: case, UTF-8 and code page 437, control characters, and minutes from seconds.
#include "doorutil/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace doorutil {
namespace {

// Case changes touch only the ASCII letters; bytes above 127 pass through unchanged.
constexpr bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr char to_lower(char c) {
  return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char to_upper(char c) {
  return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
// These are the six characters that isspace accepts in the C locale, so a number is found behind
// the same leading white space that strtod would skip.
constexpr bool is_number_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only `s` is folded to lower case, so `word` must be given in lower case already. It is a prefix
// test: "INFO" matches "inf".
bool starts_with_word(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (to_lower(s[i]) != word[i]) return false;
  }
  return true;
}

// The longest prefix of `s` that reads as a decimal floating-point number without its sign:
// digits with an optional fraction and exponent, or the words INF, INFINITY and NAN.
std::size_t number_length(std::string_view s) {
  // The longer word is tried first, because "infinity" also starts with "inf" and would otherwise
  // be measured as 3 characters.
  if (starts_with_word(s, "infinity")) return 8;
  if (starts_with_word(s, "inf") || starts_with_word(s, "nan")) return 3;
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while a
  // lone "." is not.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is scanned with its own index and taken over only once a digit is found, so
    // "12e+" still counts as the two characters "12".
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Code page 437 above 127, as UTF-8: what DOS doors write.
constexpr std::array<std::string_view, 128> kCp437 = {
    "\xC3\x87",     "\xC3\xBC",     "\xC3\xA9",     "\xC3\xA2",     "\xC3\xA4",     "\xC3\xA0",
    "\xC3\xA5",     "\xC3\xA7",     "\xC3\xAA",     "\xC3\xAB",     "\xC3\xA8",     "\xC3\xAF",
    "\xC3\xAE",     "\xC3\xAC",     "\xC3\x84",     "\xC3\x85",     "\xC3\x89",     "\xC3\xA6",
    "\xC3\x86",     "\xC3\xB4",     "\xC3\xB6",     "\xC3\xB2",     "\xC3\xBB",     "\xC3\xB9",
    "\xC3\xBF",     "\xC3\x96",     "\xC3\x9C",     "\xC2\xA2",     "\xC2\xA3",     "\xC2\xA5",
    "\xE2\x82\xA7", "\xC6\x92",     "\xC3\xA1",     "\xC3\xAD",     "\xC3\xB3",     "\xC3\xBA",
    "\xC3\xB1",     "\xC3\x91",     "\xC2\xAA",     "\xC2\xBA",     "\xC2\xBF",     "\xE2\x8C\x90",
    "\xC2\xAC",     "\xC2\xBD",     "\xC2\xBC",     "\xC2\xA1",     "\xC2\xAB",     "\xC2\xBB",
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1",
    "\xE2\x95\xA2", "\xE2\x95\x96", "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97",
    "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90", "\xE2\x94\x94", "\xE2\x94\xB4",
    "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90",
    "\xE2\x95\xAC", "\xE2\x95\xA7", "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99",
    "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB", "\xE2\x95\xAA", "\xE2\x94\x98",
    "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",
    "\xCE\xB1",     "\xC3\x9F",     "\xCE\x93",     "\xCF\x80",     "\xCE\xA3",     "\xCF\x83",
    "\xC2\xB5",     "\xCF\x84",     "\xCE\xA6",     "\xCE\x98",     "\xCE\xA9",     "\xCE\xB4",
    "\xE2\x88\x9E", "\xCF\x86",     "\xCE\xB5",     "\xE2\x88\xA9", "\xE2\x89\xA1", "\xC2\xB1",
    "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "\xC3\xB7",     "\xE2\x89\x88",
    "\xC2\xB0",     "\xE2\x88\x99", "\xC2\xB7",     "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2",
    "\xE2\x96\xA0", "\xC2\xA0",
};

}  // namespace

std::string_view cp437_character(unsigned char c) {
  // `c` must be 0x80 or above; a smaller value would index outside the table.
  return kCp437[c - 0x80];
}

std::string cp437_to_utf8(std::string_view s) {
  std::string out;
  // The size of the input is only a lower bound, as each byte above 127 grows to two or three
  // bytes.
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += kCp437[c - 0x80];
    }
  }
  return out;
}

std::string utf8_to_cp437(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned code = 0;
    const std::size_t n = utf8_character(s, i, code);
    if (n == 0) {
      // A byte that starts no UTF-8 character is one the code page lacks.
      out += '?';
      ++i;
      continue;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else {
      char byte = '?';
      // The table is searched from its start and each entry decoded for the comparison. U+00E9
      // matches at index 2, so it is written as the byte 0x82.
      for (std::size_t k = 0; k < kCp437.size(); ++k) {
        unsigned table = 0;
        if (utf8_character(kCp437[k], 0, table) != 0 && table == code) {
          byte = static_cast<char>(0x80 + k);
          break;
        }
      }
      out += byte;
    }
    i += n;
  }
  return out;
}

void proper(std::string& s) {
  // Everything is lowered first, so the later tests need to look only for lower-case letters.
  // "SEAN O'BRIEN" becomes "Sean O'Brien", but the first word gets only its first letter raised:
  // "O'BRIEN" alone becomes "O'brien".
  for (char& c : s) c = to_lower(c);
  if (s.empty()) return;
  s[0] = to_upper(s[0]);
  const std::size_t n = s.size();
  std::size_t i = 1;
  while (i < n) {
    // In a run of spaces only the last one is followed by a letter, so the earlier ones are just
    // stepped over.
    if (s[i] == ' ' && i + 1 < n && is_lower(s[i + 1])) {
      ++i;
      const bool mc = s[i] == 'm' && i + 1 < n && s[i + 1] == 'c';
      const bool o = s[i] == 'o' && i + 1 < n && s[i + 1] == '\'';
      if (mc || o) {
        s[i] = to_upper(s[i]);
        i += 2;
        // A text may end right after the prefix, as "ann mc" does; there is no further letter to
        // raise.
        if (i >= n) break;
      }
      s[i] = to_upper(s[i]);
    }
    ++i;
  }
}

std::string properize(std::string_view o) {
  std::string s(o);
  proper(s);
  return s;
}

// `i` must be inside `s`. On failure `code` may already hold a partial value, so callers go by the
// returned length. The return value counts the lead byte, while `n` counts only the continuation
// bytes after it.
std::size_t utf8_character(std::string_view s, std::size_t i, unsigned& code) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned min = 0;
  if (c < 0x80) {
    code = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 1;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    min = 0x10000;
  } else {
    return 0;
  }
  // The mask keeps the payload bits of the lead byte: five, four or three for n of 1, 2 or 3. For
  // E2 82 AC, n is 2 and the code starts as 0x02, then becomes 0x82 and finally 0x20AC.
  code = c & (0x3F >> n);
  for (std::size_t k = 1; k <= n; ++k) {
    if (i + k >= s.size()) return 0;
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    code = (code << 6) | (t & 0x3F);
  }
  // A code below `min` would have fitted a shorter form: C0 80 decodes to 0, under 0x80, and is
  // refused.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n + 1;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    unsigned code = 0;
    const std::size_t n = utf8_character(s, i, code);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool has_control_code_point(std::string_view s) {
  // The validity test also keeps the loop below moving: in well-formed text utf8_character never
  // returns 0, which would leave `i` where it is.
  if (ascii(s) || !valid_utf8(s)) return false;
  for (std::size_t i = 0; i < s.size();) {
    unsigned code = 0;
    i += utf8_character(s, i, code);
    if (is_control_code_point(code)) return true;
  }
  return false;
}

void mask_control_code_points(std::string& s) {
  // Passing this test means that the text is valid UTF-8, so each length below is at least 1. It
  // also spares the copy when there is nothing to mask.
  if (!has_control_code_point(s)) return;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned code = 0;
    const std::size_t n = utf8_character(s, i, code);
    if (is_control_code_point(code)) {
      out += '?';
    } else {
      out.append(s, i, n);
    }
    i += n;
  }
  s = std::move(out);
}

// A backslash in the text is passed through as it is, so the result is for reading and cannot be
// turned back into the original bytes without doubt.
std::string plain_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto escape = [&](unsigned char c) {
    out += "\\x";
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
  };
  for (std::size_t i = 0; i < s.size();) {
    unsigned code = 0;
    const std::size_t n = utf8_character(s, i, code);
    if (n == 0) {
      escape(static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    if (code < 0x20 || code == 0x7F || is_control_code_point(code)) {
      // A multi-byte control is escaped byte by byte: U+0085 comes out as \xC2\x85, showing what
      // the input really held.
      for (std::size_t k = 0; k < n; ++k) escape(static_cast<unsigned char>(s[i + k]));
    } else {
      out.append(s, i, n);
    }
    i += n;
  }
  return out;
}

std::size_t whole_character_cut(std::string_view s, std::size_t bytes) {
  // Past this line `bytes` is a valid index, which the look at s[cut] relies on. For 61 C3 A9 cut
  // to 2, s[2] is a continuation byte, so the cut moves back to 1.
  if (s.size() <= bytes) return s.size();
  if (!valid_utf8(s)) return bytes;
  // Back over continuation bytes to the start of the character that does not fit.
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

std::string_view without_trailing_spaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void caps(std::string& s) {
  for (char& c : s) c = to_upper(c);
}

bool same_case_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  }
  return true;
}

std::string allcaps(std::string_view s) {
  std::string out(s);
  caps(out);
  return out;
}

double seconds_value(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_number_space(s[i])) ++i;
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // The length excludes white space and sign, while `start` still points at the sign. For "-90.5
  // s" the length is 4 and the copy taken is "-90.5". For "0x10" the length is 1, so the value is
  // 0.
  const std::size_t length = number_length(s.substr(i));
  if (length == 0) return 0;
  // strtod wants a terminated text; the copy holds only the number, so no hexadecimal form or
  // locale-dependent text can reach it.
  const std::string number(s.substr(start, i - start + length));
  const double seconds = std::strtod(number.c_str(), nullptr);
  // Infinity is let through here; saturated_whole later holds it to a limit.
  return std::isnan(seconds) ? 0 : seconds;
}

std::int64_t saturated_whole(double value, std::int64_t min, std::int64_t max) {
  const double whole = std::trunc(value);
  // NaN has to be caught first, since it fails both comparisons below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(whole)) return 0;
  // The limits are compared as doubles with equality included. The largest 64-bit `max` rounds up
  // to 2^63 as a double, and a value equal to that must not reach the cast.
  if (whole >= static_cast<double>(max)) return max;
  if (whole <= static_cast<double>(min)) return min;
  return static_cast<std::int64_t>(whole);
}

std::string ctimremain(std::string_view s) {
  // The division is done in floating point and truncated only afterwards: "3599" gives 59 and
  // "-90" gives -1, not -2.
  return std::to_string(saturated_whole(seconds_value(s) / 60.0,
                                        std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()));
}

std::string random_letters(std::uint64_t& state, std::string_view alphabet, int count) {
  // The state moves on before it is mixed, so the next call with the same variable starts from a
  // different value. Overflow wraps, as it does for unsigned arithmetic.
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  std::string out;
  // Characters are the digits of `z` in base alphabet.size(), lowest first, so the alphabet must
  // not be empty. Once `z` is used up, further characters are the alphabet's first; with 36
  // letters that happens after at most 13.
  for (int i = 0; i < count; ++i, z /= alphabet.size()) out += alphabet[z % alphabet.size()];
  return out;
}

}  // namespace doorutil
