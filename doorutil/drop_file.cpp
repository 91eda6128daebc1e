// Drop files on disk: the input read through the bounded DOS-text reader into the record, and
// the output put in place.
#include "doorutil/drop_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "doorutil/described_layout.h"
#include "doorutil/dos_text.h"
#include "doorutil/platform.h"

namespace doorutil {
namespace {

// A line of UTF-8 text; one the reader cut at its bound may end in part of a character.
bool utf8_line(std::string_view line) {
  if (valid_utf8(line)) return true;
  if (line.size() < kMaxLineLength) return false;
  std::size_t end = line.size();
  for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(line[end - 1]) & 0xC0) == 0x80;
       ++k) {
    --end;
  }
  if (end > 0 && static_cast<unsigned char>(line[end - 1]) >= 0xC0) --end;
  return valid_utf8(line.substr(0, end));
}

bool all_utf8_lines(const Lines& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!utf8_line(lines[i])) return false;
  }
  return true;
}

// Why a file read is refused as the kind `request` names: UTF-16 text, a UTF-8 layout that is
// not UTF-8, too few lines, or a version not read.
std::optional<Failure> refusal(const DosTextReader& text, const ReadRequest& request,
                               const LayoutFacts& facts, const std::string& path) {
  const std::string kind =
      layout_name(request.run.from, request.run.node, request.run.dorinfo_names);
  if (text.utf16()) return Failure{FailureKind::kUtf16, path, 0, kind};
  // A UTF-8 layout is UTF-8 without a byte order mark, unlike the DOS text of the others.
  if (facts.utf8 && (text.utf8_bom() || !all_utf8_lines(text.lines()))) {
    return Failure{FailureKind::kNotUtf8, path, 0, kind};
  }
  if (text.line_count() < facts.fewest) {
    return Failure{FailureKind::kTooFewLines, path, static_cast<std::size_t>(text.line_count()),
                   kind};
  }
  if (const std::optional<std::string> version = bad_version(request.run.from, text.lines())) {
    return Failure{FailureKind::kBadVersion, path, 0, kind, *version};
  }
  return std::nullopt;
}

DropParse interpret(DosTextReader& text, const ReadRequest& request, const LayoutFacts& facts,
                    const std::string& path) {
  if (text.utf16()) return {*refusal(text, request, facts, path), false};
  LayoutRead read = read_layout(request.run.from, text.lines(), request.today, request.clock);
  // A refused CHAIN.TXT still tells whether it asked for ANSI.
  if (auto refused = refusal(text, request, facts, path)) {
    return {std::move(*refused), read.record.ansi};
  }
  const bool ansi = read.record.ansi;
  const std::size_t count = text.lines().size();
  return {DropRead{std::move(read.record), read.node,
                   request.keep_lines ? text.take_lines() : std::vector<std::string>(), count},
          ansi};
}

// A binary record: refused when it is shorter than its layout reads, else read field by field,
// none of the text rules applied.
std::optional<Failure> record_refusal(std::string_view bytes, const ReadRequest& request,
                                      const LayoutFacts& facts, const std::string& path) {
  if (bytes.size() >= facts.fewest_bytes) return std::nullopt;
  return Failure{FailureKind::kTooShort, path, bytes.size(),
                 layout_name(request.run.from, request.run.node, request.run.dorinfo_names),
                 std::to_string(facts.fewest_bytes)};
}

DropParse interpret_record(std::string_view bytes, const ReadRequest& request,
                           const LayoutFacts& facts, const std::string& path) {
  if (auto refused = record_refusal(bytes, request, facts, path))
    return {std::move(*refused), false};
  const Lines lines = record_lines(request.run.from, bytes);
  LayoutRead read = read_layout(request.run.from, lines, request.today, request.clock);
  const bool ansi = read.record.ansi;
  return {DropRead{std::move(read.record), read.node,
                   request.keep_lines ? lines.strings() : std::vector<std::string>(), lines.size()},
          ansi};
}

}  // namespace

DropParse parse_drop(std::string_view bytes, const ReadRequest& request, const std::string& path) {
  const LayoutFacts facts = layout_facts(request.run.from);
  if (facts.binary()) return interpret_record(bytes.substr(0, kMaxDropBytes), request, facts, path);
  // A layout of named values is read whole, its keys in any order.
  DosTextReader text(facts.keyed ? std::numeric_limits<int>::max() : facts.lines);
  text.feed(bytes);
  text.finish();
  return interpret(text, request, facts, path);
}

namespace {

std::string input_name(const ReadRequest& request) {
  return request.name.empty()
             ? drop_file_name(request.run.from, request.run.node, request.run.dorinfo_names)
             : request.name;
}

// Reads at most `most` bytes of `file`, each piece given to `take` until it wants no more. False
// on a read error, which is never taken for the end of the file. A 16 KiB buffer keeps a run
// through one long line at the peak memory of a small file; larger ones only add pages.
template <class Take>
bool read_bounded(platform::InputFile& file, std::size_t most, Take take) {
  char buffer[1 << 14];
  while (most > 0) {
    const long n = file.read(buffer, std::min(sizeof buffer, most));
    if (n < 0) return false;
    const auto got = static_cast<std::size_t>(n);
    most -= got;
    if (n == 0 || !take(std::string_view(buffer, got))) break;
  }
  return true;
}

// Reads the file `name` of directory `dir`, never more than kMaxDropBytes, each piece given to
// `take` until it wants no more; `path` gets the file tried. A read error is kCantOpen, never the
// end of the file.
template <class Take>
std::optional<Failure> read_input(std::string_view dir, std::string_view name, std::string& path,
                                  Take take) {
  platform::InputOpen input = platform::open_drop_file(dir, name);
  path = input.path;
  if (!input.file) {
    Failure f{FailureKind::kCantOpen, path};
    f.reason = std::move(input.reason);
    f.missing = input.missing;
    return f;
  }
  if (!read_bounded(*input.file, kMaxDropBytes, take)) {
    Failure f{FailureKind::kCantOpen, path};
    f.reason = std::strerror(errno);
    return f;
  }
  return std::nullopt;
}

// The same as DOS text, into `text`.
std::optional<Failure> read_text(std::string_view dir, std::string_view name, DosTextReader& text,
                                 std::string& path) {
  auto failure =
      read_input(dir, name, path, [&](std::string_view piece) { return text.feed(piece); });
  if (!failure) text.finish();
  return failure;
}

// The same as the bytes of a binary record.
std::optional<Failure> read_record(std::string_view dir, std::string_view name, std::string& bytes,
                                   std::string& path) {
  return read_input(dir, name, path, [&](std::string_view piece) {
    bytes += piece;
    return true;
  });
}

}  // namespace

Expected<DropRead> read_drop_file(std::string_view dir, const ReadRequest& request,
                                  Console& console) {
  // Only the layout's lines are read, however large the file is.
  const LayoutFacts facts = layout_facts(request.run.from);
  std::string path;
  DropParse parse{Failure{FailureKind::kCantOpen, path}, false};
  std::string bytes;
  if (facts.binary() || request.keep_bytes) {
    // Read whole, within the byte bound: a record, or a text whose bytes are kept.
    if (auto failure = read_record(dir, input_name(request), bytes, path)) return *failure;
    parse = parse_drop(bytes, request, path);
  } else {
    // A layout of named values is read whole, its keys in any order.
    DosTextReader text(facts.keyed ? std::numeric_limits<int>::max() : facts.lines);
    if (auto failure = read_text(dir, input_name(request), text, path)) return *failure;
    parse = interpret(text, request, facts, path);
  }
  if (parse.read.ok()) {
    parse.read->path = path;
    if (request.keep_bytes) parse.read->bytes = std::move(bytes);
  }
  // A refused file changes nothing, so its ANSI line does not reach the console either.
  if (parse.caller_ansi && parse.read.ok()) console.add_env();
  return std::move(parse.read);
}

namespace {

// What explaining takes of the request, for a file read from `path`.
ExplainInput explain_input(const ReadRequest& request, std::string path) {
  ExplainInput in;
  in.run = request.run;
  in.node = request.run.node;
  in.path = std::move(path);
  in.today = request.today;
  in.clock = request.clock;
  return in;
}

Expected<ExplainInput> explaining(DosTextReader& text, const ReadRequest& request,
                                  std::string path) {
  if (auto refused = refusal(text, request, layout_facts(request.run.from), path)) {
    return std::move(*refused);
  }
  ExplainInput in = explain_input(request, std::move(path));
  in.crlf_lines = text.crlf_lines();
  in.lf_only_lines = text.lf_only_lines();
  in.first_lf_only_line = text.first_lf_only_line();
  in.lines = text.take_kept_lines();
  return in;
}

// A binary record for explaining: its bytes, and a line for each field.
Expected<ExplainInput> explaining_record(std::string bytes, const ReadRequest& request,
                                         std::string path) {
  if (auto refused = record_refusal(bytes, request, layout_facts(request.run.from), path)) {
    return std::move(*refused);
  }
  ExplainInput in = explain_input(request, std::move(path));
  in.lines = record_lines(request.run.from, bytes);
  in.record = std::move(bytes);
  return in;
}

}  // namespace

Expected<ExplainInput> read_for_explaining(std::string_view dir, const ReadRequest& request) {
  std::string path;
  if (layout_facts(request.run.from).binary()) {
    std::string bytes;
    if (auto failure = read_record(dir, input_name(request), bytes, path)) return *failure;
    return explaining_record(std::move(bytes), request, std::move(path));
  }
  // Every line up to the byte bound, to count them.
  DosTextReader text(std::numeric_limits<int>::max());
  if (auto failure = read_text(dir, input_name(request), text, path)) return *failure;
  return explaining(text, request, std::move(path));
}

Expected<ExplainInput> parse_for_explaining(std::string_view bytes, const ReadRequest& request,
                                            const std::string& path) {
  if (layout_facts(request.run.from).binary()) {
    return explaining_record(std::string(bytes.substr(0, kMaxDropBytes)), request, path);
  }
  DosTextReader text(std::numeric_limits<int>::max());
  text.feed(bytes.substr(0, kMaxDropBytes));
  text.finish();
  return explaining(text, request, path);
}

Expected<std::string> read_layout_file(std::string_view path) {
  const Failure cant_open{FailureKind::kCantOpen, std::string(path)};
  auto [dir, name] = platform::split_file_path(path);
  // The layout picks the name of a file written in the door's directory, and its text: it is
  // trusted only as a program run as this user would be.
  platform::InputOpen input = platform::open_trusted_file(platform::prepare_directory(dir), name);
  if (input.untrusted) return Failure{FailureKind::kUntrustedLayout, std::string(path)};
  if (!input.file) return cant_open;
  // One byte past the bound tells a file that is too large.
  std::string text;
  if (!read_bounded(*input.file, kMaxLayoutBytes + 1, [&](std::string_view piece) {
        text += piece;
        return true;
      })) {
    return cant_open;
  }
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                     (!text.empty() && text.back() != '\n' ? 1 : 0);
  if (text.size() > kMaxLayoutBytes || lines > kMaxLayoutLines) return cant_open;
  return text;
}

std::optional<Failure> write_drop_file(std::string_view path, std::string_view name,
                                       std::string_view content, std::string* written) {
  platform::ReplaceResult result = platform::write_drop_file(path, name, content);
  Failure f{FailureKind::kWriteFailed, std::move(result.path)};
  f.reason = std::move(result.reason);
  switch (result.status) {
    case platform::ReplaceStatus::kOk:
      if (written != nullptr) *written = std::move(f.subject);
      return std::nullopt;
    case platform::ReplaceStatus::kOpenFailed:
      f.kind = FailureKind::kCouldNotOpen;
      break;
    case platform::ReplaceStatus::kWriteFailed:
      break;
  }
  return f;
}

std::optional<Failure> create_drop_file(std::string_view path, Layout layout,
                                        const DropValues& values, std::string* written) {
  return write_drop_file(
      path, drop_file_name(layout, values.options.node, values.options.run.dorinfo_names),
      render(layout, values), written);
}

}  // namespace doorutil
