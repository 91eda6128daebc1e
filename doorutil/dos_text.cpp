// DOS text split into lines.
#include "doorutil/dos_text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace doorutil {
namespace {

constexpr char kCtrlZ = '\x1A';

// The first line feed or Ctrl-Z in `bytes`, or its size.
std::size_t next_break(std::string_view bytes) {
  const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
  const std::size_t end =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
  const void* eof = std::memchr(bytes.data(), kCtrlZ, end);
  return eof ? static_cast<std::size_t>(static_cast<const char*>(eof) - bytes.data()) : end;
}

// A byte that is only text: no line end, end of file or NUL.
bool plain(char c) {
  return c != '\n' && c != '\r' && c != kCtrlZ && c != '\0';
}

}  // namespace

bool DosTextReader::feed(std::string_view bytes) {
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

bool DosTextReader::take_head() {
  head_pending_ = false;
  std::string_view head = head_;
  // A UTF-8 byte order mark is skipped; anything else is text.
  if (head.starts_with(kUtf8Bom)) {
    head.remove_prefix(kUtf8Bom.size());
    utf8_bom_ = true;
  }
  if (head_.starts_with(kUtf16Le) || head_.starts_with(kUtf16Be) || looks_utf16(head)) {
    utf16_ = true;
    ended_ = true;
    return false;
  }
  const std::string text(head);
  head_.clear();
  return feed_text(text);
}

bool DosTextReader::feed_text(std::string_view bytes) {
  std::size_t i = 0;
  while (!ended_ && i < bytes.size()) {
    if (cut_) {
      // Skipping the rest of an overlong line or the text after a NUL: jump to what ends it.
      in_line_ = true;
      const std::size_t skipped = next_break(bytes.substr(i));
      if (skipped > 0) after_cr_ = bytes[i + skipped - 1] == '\r';
      i += skipped;
      if (i == bytes.size()) break;
    }
    const char c = bytes[i++];
    if (c == kCtrlZ) {
      ended_ = true;
    } else if (c == '\r') {
      // Dropped wherever it stands; noted for the line end it may begin.
      after_cr_ = true;
      continue;
    } else if (c == '\n') {
      in_line_ = false;
      cut_ = false;
      end_line();
      if (after_cr_) {
        ++crlf_lines_;
      } else if (lf_lines_++ == 0) {
        first_lf_only_ = count_;
      }
      if (++count_ == max_lines_) ended_ = true;
    } else {
      in_line_ = true;
      if (c == '\0' || current_length() >= kMaxLineLength) {
        cut_ = true;
      } else {
        // The plain bytes that follow, at once, as far as the line may grow.
        std::size_t end = i;
        const std::size_t most = i - 1 + (kMaxLineLength - current_length());
        while (end < bytes.size() && end < most && plain(bytes[end])) ++end;
        lines_.text_.append(bytes.data() + i - 1, end - i + 1);
        i = end;
      }
    }
    after_cr_ = false;
  }
  return !ended_;
}

std::string_view DosTextReader::line(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < lines_.size() ? lines_[static_cast<std::size_t>(i)]
                                                               : std::string_view();
}

std::size_t DosTextReader::current_length() const {
  return lines_.text_.size() - (lines_.ends_.empty() ? 0 : lines_.ends_.back());
}

void DosTextReader::end_line() {
  lines_.ends_.push_back(static_cast<std::uint32_t>(lines_.text_.size()));
}

void DosTextReader::finish() {
  if (head_pending_) take_head();
  if (in_line_ && count_ < max_lines_) {
    end_line();
    ++count_;
  }
  // Text of a line that did not count (after the last one wanted) is dropped.
  lines_.text_.resize(lines_.ends_.empty() ? 0 : lines_.ends_.back());
  in_line_ = false;
  ended_ = true;
}

Lines::Lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) push_back(line);
}

void Lines::push_back(std::string_view line) {
  text_ += line;
  ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

std::vector<std::string> Lines::strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace doorutil
