// The writers: CALLINFO.BBS and DORINFO1.DEF derived from the record, and all three drop files
// put in place in the output directory.
#include <string>

#include "doorutil/chain.h"
#include "doorutil/platform.h"

namespace doorutil {
namespace {

// Appends each text followed by CR LF.
void lines(std::string& out, std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    out += text;
    out += "\r\n";
  }
}

// The character at position `i` of `text` as a text, empty where the text is shorter.
std::string_view char_at(std::string_view text, std::size_t i) {
  return i < text.size() ? text.substr(i, 1) : std::string_view();
}

std::optional<Failure> put_drop_file(std::string_view dir, std::string_view name,
                                       std::string_view content) {
  platform::ReplaceResult result = platform::write_drop_file(dir, name, content);
  switch (result.status) {
    case platform::ReplaceStatus::kOk:
      return std::nullopt;
    case platform::ReplaceStatus::kOpenFailed:
      return Failure{FailureKind::kCouldNotOpen, std::move(result.path)};
    case platform::ReplaceStatus::kWriteFailed:
      break;
  }
  return Failure{FailureKind::kWriteFailed, std::move(result.path)};
}

}  // namespace

CallinfoValues derive_callinfo(const ChainRecord& record, bool ansi) {
  CallinfoValues v;
  const bool local = is_local(record);
  v.modem_speed = integer_value(record.comspeed);
  if (v.modem_speed == 9600 || local) {
    v.baudcode = 3;
  } else if (v.modem_speed == 2400) {
    v.baudcode = 0;
  } else if (v.modem_speed == 300) {
    v.baudcode = 1;
  } else if (v.modem_speed == 1200) {
    v.baudcode = 2;
  } else if (v.modem_speed == 19200) {
    v.baudcode = 4;
  }
  v.mode = ansi ? "COLOR" : "MONO";
  v.level = "NOVICE";
  v.port = local ? "0" : record.syscomport;
  v.where = local ? "LOCAL" : "REMOTE";
  return v;
}

std::string render_callinfo(const ChainRecord& record, const CallinfoValues& v,
                            const Placeholders& placeholders) {
  const std::string name = properize(record.useralias);
  const std::string baudcode = std::to_string(v.baudcode);
  const std::string usersl = std::to_string(record.usersl);
  const std::string minutes = ctimremain(record.userseconds);
  const std::string usernumber = std::to_string(record.usernumber);
  const std::string laston_time = record.userlaston + " 00:01";
  const std::string port = "COM" + v.port;
  const std::string speed = v.where == "LOCAL" ? "9600" : std::to_string(v.modem_speed);
  std::string out;
  lines(out, {name,                    // 1
              baudcode,                // 2
              record.citystate,        // 3
              usersl,                  // 4
              minutes,                 // 5
              v.mode,                  // 6
              placeholders.password,   // 7
              usernumber,              // 8
              "0",                     // 9
              "0",                     // 10
              "0",                     // 11
              "ABCDE",                 // 12
              "0",                     // 13
              "0",                     // 14
              "0",                     // 15
              "0",                     // 16
              placeholders.phone,      // 17
              laston_time,             // 18
              v.level,                 // 19
              "Z",                     // 20
              record.userlaston,       // 21
              "1",                     // 22
              record.usercolums,       // 23
              "1",                     // 24
              record.usernumupload,    // 25
              record.usernumdownload,  // 26
              record.userparity,       // 27
              v.where,                 // 28
              port,                    // 29
              record.userage,          // 30
              speed});                 // 31
  return out;
}

DorinfoValues derive_dorinfo(const ChainRecord& record, bool ansi) {
  DorinfoValues v;
  if (is_local(record)) {
    v.port = "0";
    v.baud = "9600";
  } else {
    v.port = record.syscomport;
    v.baud = record.comspeed;
  }
  v.modetype = ansi ? 1 : 0;
  return v;
}

std::string render_dorinfo(const ChainRecord& record, const DorinfoValues& v) {
  const std::string_view parity = record.userparity;
  std::string line5 = v.baud + " BAUD,";
  line5 += char_at(parity, 0);
  line5 += ',';
  line5 += char_at(parity, 1);
  line5 += ',';
  line5 += char_at(parity, 2);
  std::string out;
  lines(out, {record.sysname, record.syssysop, " ", "COM" + v.port, line5, "0",
              properize(record.useralias), " ", record.citystate, std::to_string(v.modetype),
              std::to_string(record.usersl), ctimremain(record.userseconds)});
  return out;
}

std::optional<Failure> create_chain(std::string_view path, const ChainRecord& record) {
  return put_drop_file(path, "chain.txt", render_chain(record));
}

std::optional<Failure> create_callinfo(std::string_view path, const ChainRecord& record,
                                       const Placeholders& placeholders, const Console& console) {
  const CallinfoValues values = derive_callinfo(record, console.ansi_ok() != 0);
  return put_drop_file(path, "callinfo.bbs", render_callinfo(record, values, placeholders));
}

std::optional<Failure> create_dorinfo1(std::string_view path, const ChainRecord& record,
                                       const Console& console) {
  const DorinfoValues values = derive_dorinfo(record, console.ansi_ok() != 0);
  return put_drop_file(path, "dorinfo1.def", render_dorinfo(record, values));
}

}  // namespace doorutil
