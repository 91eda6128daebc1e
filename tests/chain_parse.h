// CHAIN.TXT read from its bytes as a run reads it, with `city` for the board's city: the record
// and the lines as read, and whether the file asked for ANSI.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doorutil/drop_file.h"

namespace testing_support {

struct ChainParse {
  doorutil::Expected<doorutil::Record> record;
  bool caller_ansi;
  std::vector<std::string> lines = {};
};

inline ChainParse parse_chain(std::string_view bytes, std::string city, const std::string& path) {
  doorutil::ReadRequest request;
  doorutil::DropParse parse = doorutil::parse_drop(bytes, request, path);
  if (!parse.read) return {parse.read.failure(), parse.caller_ansi};
  parse.read->record.city = std::move(city);
  return {std::move(parse.read->record), parse.caller_ansi, std::move(parse.read->lines)};
}

}  // namespace testing_support
