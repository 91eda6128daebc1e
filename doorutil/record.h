// The record: the one set of values that every reader fills and every writer reads. Its fields
// are CHAIN.TXT's lines, as the first layout read; the readers of the other layouts fill them in
// the same form, and a few values that CHAIN.TXT does not carry sit beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

struct Record {
  std::int16_t user_number = 0;  // line 1
  std::string alias;             // line 2: the alias, as read
  std::string real_name;         // line 3: the real name, as read
  std::string call_sign;         // line 4
  std::string age;               // line 5
  std::string sex;               // line 6
  std::string gold;              // line 7
  std::string last_logon;        // line 8
  std::string usercolums;        // line 9
  std::string userwidth;         // line 10
  std::int16_t security = 0;     // line 11
  std::string usercosys;         // line 12
  std::string usersysop;         // line 13
  std::string useransi;          // line 14: "1..." means the caller uses ANSI
  std::string userremote;        // line 15
  std::string userseconds;       // line 16: seconds left, may have a fraction
  std::string gfiles_dir;        // line 17
  std::string data_dir;          // line 18
  std::string log_file;          // line 19
  std::string sysbaud;           // line 20
  std::string com_port;          // line 21: com port, or the local marker "KB"
  std::string board_name;        // line 22
  std::string sysop_name;        // line 23
  std::string logon_time;        // line 24
  std::string seconds_on;        // line 25
  std::string k_uploaded;        // line 26
  std::string uploads;           // line 27
  std::string k_downloaded;      // line 28
  std::string downloads;         // line 29
  std::string parity;            // line 30
  std::string comspeed;          // line 31
  std::string network_node;      // line 32

  // Not in CHAIN.TXT: from another layout read, else from the sysop's settings.
  std::string city{Placeholders::kDefaultCity};
  std::string phone{Placeholders::kDefaultPhone};
  std::string password{Placeholders::kDefaultPassword};
  // DOOR32.SYS's own lines, written back only to DOOR32.SYS.
  std::string commtype = "0";
  std::string commhandle = "0";
  std::string bbs_software{Placeholders::kDefaultSoftware};
  // How a remote caller is connected, as BBSDEV.DRP names it ("socket", "stdio", ...), and its
  // descriptor, port or handle; empty where the input does not say (a COM port's layouts).
  std::string connection;
  std::string connparam;
  bool rip = false;  // the caller uses RIP graphics (the other layouts count it as ANSI)
  // The caller's birth date, mm/dd/yy, where the input carries one (empty for just an age).
  std::string birthdate;
  // BBSDEV.DRP's character set and language, from the input or the sysop's settings.
  std::string charset{Placeholders::kDefaultCharset};
  std::string language{Placeholders::kDefaultLanguage};

  bool operator==(const Record&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Values read from texts

// The integer value of a text: leading white space skipped, an optional sign, then decimal
// digits up to the first other character; no digits gives 0. Held within the 16-bit range.
std::int16_t integer_value16(std::string_view text);
// The same value whole, saturated to the 64-bit range.
std::int64_t integer_value(std::string_view text);

// A session is local when the board marks it "KB" on the com port line or on the baud line, or
// "0" on the remote line (boards that mark a local session only there, as WWIV documents it).
bool is_local(const Record& record);

// A name padded with spaces to kNameWidth, as the name choice writes it without /X.
std::string padded_name(std::string name);

}  // namespace doorutil
