// Drop files on disk: the input read into the record under the name choice, and the output put
// in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/console.h"
#include "doorutil/explain.h"
#include "doorutil/failure.h"
#include "doorutil/layouts.h"
#include "doorutil/record.h"

namespace doorutil {

// Which drop file a run reads, and how.
struct ReadRequest {
  RunConfig run;  // /F the layout read, /N the node that names the DORINFO file read
  Date today{1970, 1, 1};
  std::int64_t clock = 0;  // the run's clock, for BBSDEV.DRP's logoff time
  std::string name{};      // the file's name, where not the layout's own (BBSDEV_DRP)
  // The lines as read are kept for the writer: a run that writes another layout from a file
  // whose texts are not passed on as read needs only their count.
  bool keep_lines = true;
  // The file's bytes are kept too, as read (--read-back writes the board's file from them).
  bool keep_bytes = false;
};

// A drop file read: the record as read, the node the file names (0 for none), its lines as
// read (none where the request kept none) and how many there are.
struct DropRead {
  Record record;
  int node = 0;
  std::vector<std::string> lines;
  std::size_t line_count = 0;
  std::string bytes{};  // where the request keeps them
  std::string path{};   // the file read
};

// The result of reading a drop file from its bytes: what was read, or kTooFewLines, kUtf16,
// kNotUtf8 or kBadVersion naming `path`. `caller_ansi` tells whether the file asked for ANSI
// (known for CHAIN.TXT even when the file is refused).
struct DropParse {
  Expected<DropRead> read;
  bool caller_ansi = false;
};
DropParse parse_drop(std::string_view bytes, const ReadRequest& request, const std::string& path);

// Reads the drop file of `request` from directory `dir`, found as open_drop_file finds it and read
// up to kMaxDropBytes. An accepted file that asks for ANSI switches the console to ANSI mode.
// Fails with kCantOpen (a read error too) or as parse_drop does, and then changes nothing.
Expected<DropRead> read_drop_file(std::string_view dir, const ReadRequest& request,
                                  Console& console);

// The drop file of `request` read for explaining: found and refused as for a conversion, but read
// to the byte bound whatever the layout's lines, with its line ends counted.
Expected<ExplainInput> read_for_explaining(std::string_view dir, const ReadRequest& request);
// The same from the bytes of the file.
Expected<ExplainInput> parse_for_explaining(std::string_view bytes, const ReadRequest& request,
                                            const std::string& path);

// The text of the layout file `path` (a --layout), found and trusted as an input is, at most
// kMaxLayoutBytes and kMaxLayoutLines; kCantOpen naming `path` otherwise.
Expected<std::string> read_layout_file(std::string_view path);

// Writes `content` into directory `path` as the file `name`, as create_drop_file does.
std::optional<Failure> write_drop_file(std::string_view path, std::string_view name,
                                       std::string_view content, std::string* written = nullptr);

// Writes the layout into directory `path` under its file name. Fails with kCouldNotOpen when
// the file cannot be created and with kWriteFailed when it cannot be written in full; the old
// file then stays.
// `written`, where given, gets the path of the file written.
std::optional<Failure> create_drop_file(std::string_view path, Layout layout,
                                        const DropValues& values, std::string* written = nullptr);

}  // namespace doorutil
