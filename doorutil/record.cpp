// The integer rule and the padded name.
#include "doorutil/record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace doorutil {
namespace {

// The digits of a text's integer value, after white space and an optional sign.
struct IntegerText {
  bool negative = false;
  std::string_view digits;
};

IntegerText integer_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  IntegerText result;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) result.negative = text[i++] == '-';
  const std::size_t first = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  result.digits = text.substr(first, i - first);
  return result;
}

}  // namespace

std::int16_t integer_value16(std::string_view text) {
  // Capped, never wrapped: 70000 is as high as 16 bits hold, not 4464.
  return static_cast<std::int16_t>(
      std::clamp<std::int64_t>(integer_value(text), std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max()));
}

std::int64_t integer_value(std::string_view text) {
  const IntegerText parsed = integer_text(text);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Accumulated toward the sign, so the most negative value is reached without overflow.
  std::int64_t value = 0;
  for (char c : parsed.digits) {
    const int digit = c - '0';
    if (parsed.negative) {
      if (value < (kMin + digit) / 10) return kMin;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return kMax;
      value = value * 10 + digit;
    }
  }
  return value;
}

std::string padded_name(std::string name) {
  if (name.size() < kNameWidth) name.resize(kNameWidth, ' ');
  return name;
}

}  // namespace doorutil
