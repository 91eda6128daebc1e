// The record: CHAIN.TXT's line fields, the integer rule, the local test and the name choice.
#include "doorutil/record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace doorutil {
namespace {

using Field = std::string ChainRecord::*;

// The text field of each CHAIN.TXT line, in file order. Lines 1 and 11 are the two integers.
constexpr std::array<Field, kChainLines> kFields = {
    nullptr,                        // 1
    &ChainRecord::useralias,        // 2
    &ChainRecord::userrealname,     // 3
    &ChainRecord::usercallsign,     // 4
    &ChainRecord::userage,          // 5
    &ChainRecord::usersex,          // 6
    &ChainRecord::usergold,         // 7
    &ChainRecord::userlaston,       // 8
    &ChainRecord::usercolums,       // 9
    &ChainRecord::userwidth,        // 10
    nullptr,                        // 11
    &ChainRecord::usercosys,        // 12
    &ChainRecord::usersysop,        // 13
    &ChainRecord::useransi,         // 14
    &ChainRecord::userremote,       // 15
    &ChainRecord::userseconds,      // 16
    &ChainRecord::sysgfilesdir,     // 17
    &ChainRecord::sysdatadir,       // 18
    &ChainRecord::syslog,           // 19
    &ChainRecord::sysbaud,          // 20
    &ChainRecord::syscomport,       // 21
    &ChainRecord::sysname,          // 22
    &ChainRecord::syssysop,         // 23
    &ChainRecord::timefrommid,      // 24
    &ChainRecord::timeon,           // 25
    &ChainRecord::useruploadk,      // 26
    &ChainRecord::usernumupload,    // 27
    &ChainRecord::userdownloadk,    // 28
    &ChainRecord::usernumdownload,  // 29
    &ChainRecord::userparity,       // 30
    &ChainRecord::comspeed,         // 31
    &ChainRecord::netsysnum,        // 32
};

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

void pad_name(std::string& name) {
  if (name.size() < kNameWidth) name.resize(kNameWidth, ' ');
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

std::string ChainRecord::*chain_field(std::size_t line) {
  return kFields[line];
}

bool is_local(const ChainRecord& record) {
  return record.syscomport == "KB" || record.sysbaud == "KB" || record.userremote == "0";
}

void swap_names(ChainRecord& record) {
  pad_name(record.useralias);
  pad_name(record.userrealname);
  std::swap(record.useralias, record.userrealname);
}

}  // namespace doorutil
