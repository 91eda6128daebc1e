// The record: the caller's session, the one set of values that every reader fills and every
// writer reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorutil/date.h"

namespace doorutil {

// CHAIN.TXT has 32 lines; boards that write only 30 or 31 are read with the rest empty.
inline constexpr int kChainLines = 32;
inline constexpr int kChainMinLines = 30;
// The width the two name fields are padded to by the name choice.
inline constexpr std::size_t kNameWidth = 40;

// The texts a run uses where neither the input nor the sysop's settings supply one.
struct Placeholders {
  static constexpr std::string_view kDefaultPassword = "KTRVMQZBLHWN";
  static constexpr std::string_view kDefaultPhone = "555-555-0142";
  static constexpr std::string_view kDefaultCity = "SMALLTOWN, USA";
  // BBSDEV.DRP's and DOOR32.SYS's own values, where neither the input nor a setting gives them.
  static constexpr std::string_view kDefaultSoftware = "WWIV";
  static constexpr std::string_view kDefaultCharset = "IBM437";
  static constexpr std::string_view kDefaultLanguage = "en-US";
};

// How a remote caller is connected: the type as BBSDEV.DRP names it ("stdio", "socket",
// "serial", "winserial", ...) and its descriptor, port or handle; and DOOR32.SYS's comm type and
// handle for it.
struct Connection {
  std::string type;
  std::string parameter;
  std::string door32_type = "0";
  std::string door32_handle = "0";

  bool operator==(const Connection&) const = default;
};

// A caller's session. Texts that are only passed through stay as the input wrote them (a
// CHAIN.TXT line exactly, another layout's without trailing spaces); what a writer computes with
// is typed. A number the input leaves empty is nothing.
struct Record {
  std::int16_t user_number = 0;
  std::string alias;      // as read
  std::string real_name;  // as read
  std::string call_sign;
  std::string age;
  std::string sex;
  std::string gold;
  std::string last_logon;
  std::optional<std::int64_t> columns;
  std::optional<std::int64_t> screen_lines;
  std::int16_t security = 0;
  bool cosysop = false;
  bool sysop = false;
  bool ansi = false;  // the caller asked for ANSI
  bool rip = false;   // the caller uses RIP graphics (the other layouts count it as ANSI)
  bool local = false;
  std::optional<std::int64_t> seconds_left;  // whole seconds
  bool part_second = false;                  // and a fraction more (CHAIN.TXT counts them)
  std::string gfiles_dir;
  std::string data_dir;
  std::string log_file;
  std::int64_t connect_speed = 0;  // 0 or less: none given
  std::int64_t port_speed = 0;
  std::string com_port;  // the port's number as the input wrote it
  std::string board_name;
  std::string sysop_name;
  std::string logon_time;  // seconds after midnight
  std::string seconds_on;
  std::string k_uploaded;
  std::string uploads;
  std::string k_downloaded;
  std::string downloads;
  std::string parity;
  std::string network_node;
  // From the input, else from the sysop's settings.
  std::string city{Placeholders::kDefaultCity};
  std::string phone{Placeholders::kDefaultPhone};
  std::string password{Placeholders::kDefaultPassword};
  std::string bbs_software{Placeholders::kDefaultSoftware};
  std::string charset{Placeholders::kDefaultCharset};
  std::string language{Placeholders::kDefaultLanguage};
  // As the input names it: an empty type where it does not (the COM port layouts). DOOR32.SYS's
  // comm type and handle are its lines as read.
  Connection connection;
  std::optional<Date> birth_date;  // where the input carries one, not just an age

  bool operator==(const Record&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Values read from texts

// The integer value of a text: leading white space skipped, an optional sign, then decimal
// digits up to the first other character; no digits gives 0. Held within the 16-bit range.
std::int16_t integer_value16(std::string_view text);
// The same value whole, saturated to the 64-bit range.
std::int64_t integer_value(std::string_view text);

// A name padded with spaces to kNameWidth, as the name choice writes it without /X.
std::string padded_name(std::string name);

}  // namespace doorutil
