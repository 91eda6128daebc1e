// Reading a drop file's text: DOS text split into lines, bounded in lines, line length and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doorutil {

// At most this many characters of a line are kept; the rest of that line is skipped.
inline constexpr std::size_t kMaxLineLength = 4096;
// At most this many bytes of a drop file are read; what lies beyond counts as the end of the file.
inline constexpr std::size_t kMaxDropBytes = std::size_t{1} << 20;

// Lines of text kept end to end in one buffer, a few bytes a line beyond their text: an input of a
// million empty lines costs four megabytes, not the thirty-odd of a string each.
class Lines {
 public:
  Lines() = default;
  Lines(const std::vector<std::string>& lines);  // NOLINT(google-explicit-constructor)

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  void push_back(std::string_view line);
  std::vector<std::string> strings() const;

 private:
  friend class DosTextReader;
  std::string text_;
  std::vector<std::uint32_t> ends_;  // where each line's text ends in `text_`
};

// The text of a drop file split into lines, as a DOS text file is read: a UTF-8 byte order mark
// skipped, carriage returns dropped, a Ctrl-Z ends the text, a NUL ends its line's text, and a
// last line without a line end counts. UTF-16 text ends the reading at once: a UTF-16 byte
// order mark, or two ASCII characters as UTF-16 at the start (after a UTF-8 mark, if any). Feed
// it the file in pieces; it stops wanting more after `max_lines` lines.
class DosTextReader {
 public:
  explicit DosTextReader(int max_lines) : max_lines_(max_lines) {}

  // Takes the next bytes; false once all lines wanted are complete and nothing more is wanted.
  bool feed(std::string_view bytes);
  // Ends the input: a line begun without a line end counts as a line.
  void finish();

  int line_count() const { return count_; }
  // Line `i`, 0-based; a line the file lacks is empty.
  std::string_view line(int i) const;
  const Lines& lines() const { return lines_; }
  // The lines, taken out of the reader: as strings of their own, or as they are kept.
  std::vector<std::string> take_lines() { return std::exchange(lines_, Lines()).strings(); }
  Lines take_kept_lines() { return std::exchange(lines_, Lines()); }
  // The file began as UTF-16 text, or with a UTF-8 byte order mark.
  bool utf16() const { return utf16_; }
  bool utf8_bom() const { return utf8_bom_; }
  // The line ends seen: lines ended by CR LF, by LF alone, and the first of those (0-based; -1
  // for none).
  int crlf_lines() const { return crlf_lines_; }
  int lf_only_lines() const { return lf_lines_; }
  int first_lf_only_line() const { return first_lf_only_; }

 private:
  static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  static constexpr std::string_view kUtf16Le = "\xFF\xFE";
  static constexpr std::string_view kUtf16Be = "\xFE\xFF";
  static constexpr std::size_t kHeadSize = 7;  // a UTF-8 mark and four bytes

  bool take_head();
  bool feed_text(std::string_view bytes);
  std::size_t current_length() const;
  void end_line();

  int max_lines_;
  std::string head_;  // the first bytes, until they are known not to be a mark or UTF-16
  bool head_pending_ = true;
  bool utf16_ = false;
  bool utf8_bom_ = false;
  Lines lines_;            // complete lines, and after them the text of the one being read
  int count_ = 0;          // complete lines
  bool in_line_ = false;   // bytes of line `count_` have been seen
  bool cut_ = false;       // the rest of the current line is being skipped
  bool ended_ = false;     // Ctrl-Z or all lines wanted: nothing more is read
  bool after_cr_ = false;  // the byte before this one was a carriage return
  int crlf_lines_ = 0;
  int lf_lines_ = 0;
  int first_lf_only_ = -1;
};

}  // namespace doorutil
