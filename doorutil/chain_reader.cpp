// Reading CHAIN.TXT: DOS text split into lines, and the record made from them.
#include <algorithm>
#include <cstring>
#include <string>

#include "doorutil/chain.h"
#include "doorutil/platform.h"

namespace doorutil {
namespace {

constexpr char kCtrlZ = '\x1A';
constexpr int kAnsiLine = 13;  // 0-based: line 14

// The first line feed or Ctrl-Z in `bytes`, or its size.
std::size_t next_break(std::string_view bytes) {
  const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
  const std::size_t end =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
  const void* eof = std::memchr(bytes.data(), kCtrlZ, end);
  return eof ? static_cast<std::size_t>(static_cast<const char*>(eof) - bytes.data()) : end;
}

}  // namespace

bool ChainTextReader::feed(std::string_view bytes) {
  if (head_pending_) {
    // The first bytes are held until it is clear whether they are a byte order mark, or UTF-16
    // text without one: a UTF-8 mark and the four bytes after it.
    const std::size_t take = std::min(kHeadSize - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < kHeadSize && !head_.starts_with(kUtf16Le) && !head_.starts_with(kUtf16Be)) {
      return true;
    }
    if (!take_head()) return false;
  }
  return feed_text(bytes);
}

namespace {

// A character that UTF-16 text of a drop file holds in its first two code units.
bool ascii_text(char c) {
  return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n';
}

// Two ASCII characters as UTF-16 of either byte order: "x\0y\0" or "\0x\0y".
bool looks_utf16(std::string_view b) {
  if (b.size() < 4) return false;
  return (b[1] == '\0' && b[3] == '\0' && ascii_text(b[0]) && ascii_text(b[2])) ||
         (b[0] == '\0' && b[2] == '\0' && ascii_text(b[1]) && ascii_text(b[3]));
}

}  // namespace

bool ChainTextReader::take_head() {
  head_pending_ = false;
  std::string_view head = head_;
  // A UTF-8 byte order mark is skipped; anything else is text.
  if (head.starts_with(kUtf8Bom)) head.remove_prefix(kUtf8Bom.size());
  if (head_.starts_with(kUtf16Le) || head_.starts_with(kUtf16Be) || looks_utf16(head)) {
    utf16_ = true;
    ended_ = true;
    return false;
  }
  const std::string text(head);
  head_.clear();
  return feed_text(text);
}

bool ChainTextReader::feed_text(std::string_view bytes) {
  std::size_t i = 0;
  while (!ended_ && i < bytes.size()) {
    if (cut_) {
      // Skipping the rest of an overlong line or the text after a NUL: jump to what ends it.
      in_line_ = true;
      i += next_break(bytes.substr(i));
      if (i == bytes.size()) break;
    }
    const char c = bytes[i++];
    if (c == kCtrlZ) {
      ended_ = true;
    } else if (c == '\r') {
      // Dropped wherever it stands.
    } else if (c == '\n') {
      in_line_ = false;
      cut_ = false;
      if (++count_ == kChainLines) ended_ = true;
    } else {
      in_line_ = true;
      std::string& line = lines_[count_];
      if (c == '\0' || line.size() >= kMaxLineLength) {
        cut_ = true;
      } else {
        line += c;
      }
    }
  }
  return !ended_;
}

void ChainTextReader::finish() {
  if (head_pending_) take_head();
  if (in_line_ && count_ < kChainLines) ++count_;
  in_line_ = false;
  ended_ = true;
}

namespace {

ChainParse interpret(const ChainTextReader& text, bool alias, std::string city,
                     const std::string& path) {
  if (text.utf16()) return {Failure{FailureKind::kUtf16, path}, false};
  const bool caller_ansi = text.line_count() > kAnsiLine && !text.line(kAnsiLine).empty() &&
                           text.line(kAnsiLine)[0] == '1';
  if (text.line_count() < kChainMinLines) {
    return {Failure{FailureKind::kNotAChain, path, static_cast<std::size_t>(text.line_count())},
            caller_ansi};
  }
  ChainRecord record = record_from_lines(text, std::move(city));
  if (!alias) swap_names(record);
  return {std::move(record), caller_ansi};
}

}  // namespace

ChainParse parse_chain(std::string_view bytes, bool alias, std::string city,
                       const std::string& path) {
  ChainTextReader text;
  text.feed(bytes);
  text.finish();
  return interpret(text, alias, std::move(city), path);
}

Expected<ChainRecord> readchain(std::string_view path, bool alias, std::string city,
                                Console& console) {
  platform::InputOpen input = platform::open_drop_file(path, "chain.txt");
  const std::string& name = input.path;
  if (!input.file) return Failure{FailureKind::kCantOpen, name};

  // Only the first 32 lines, and never more than kMaxChainBytes, are read, however large the
  // file is. A 16 KiB buffer keeps a run through one long line at the peak memory of a small
  // file; larger ones only add pages.
  ChainTextReader text;
  char buffer[1 << 14];
  std::size_t left = kMaxChainBytes;
  while (left > 0) {
    const long n = input.file->read(buffer, std::min(sizeof buffer, left));
    if (n < 0) return Failure{FailureKind::kCantOpen, name};
    const auto got = static_cast<std::size_t>(n);
    left -= got;
    if (n == 0 || !text.feed(std::string_view(buffer, got))) break;
  }
  text.finish();

  ChainParse parse = interpret(text, alias, std::move(city), name);
  // A refused file changes nothing, so its line 14 does not reach the console either.
  if (parse.caller_ansi && parse.record.ok()) console.add_env();
  return std::move(parse.record);
}

}  // namespace doorutil
