// A board's file rewritten in place for what a door changed: only the lines or fields of the
// changed values, each text line within its own line end, a record's field at its place in the
// form the file is in; a file that cannot be rewritten so is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorutil/layouts.h"

namespace {

using doorutil::Layout;
using doorutil::Value;

doorutil::DropValues values_with(std::int64_t seconds, const char* uploads = "4") {
  static doorutil::Record r;
  r = doorutil::Record{};
  r.seconds_left = seconds;
  r.uploads = uploads;
  doorutil::DropOptions o;
  o.today = doorutil::Date{2026, 12, 22};
  return doorutil::derive_values(r, o);
}

// A DOOR.SYS of 52 numbered lines ("L1" ...), with `ends` after each and none after the last.
std::string door_sys(const std::string& end) {
  std::string out;
  for (int n = 1; n <= 52; ++n) out += "L" + std::to_string(n) + (n < 52 ? end : "");
  return out;
}

std::string with_line(std::string text, const std::string& end, int n, const std::string& line) {
  return text.replace(text.find("L" + std::to_string(n) + end), ("L" + std::to_string(n)).size(),
                      line);
}

TEST(RewriteLines, TheLinesOfTheValueAreReplacedWithinTheirOwnEnds) {
  EXPECT_EQ(doorutil::value_lines(Layout::kDoorSys, Value::kTimeLeft), (std::vector<int>{18, 19}));
  for (const std::string end : {"\r\n", "\n"}) {
    const std::string board = door_sys(end);
    const std::vector<int> lines = {18, 19, 28};
    const auto out = doorutil::rewrite_lines(Layout::kDoorSys, board, lines, values_with(2940));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out,
              with_line(with_line(with_line(board, end, 18, "2940"), end, 19, "49"), end, 28, "4"));
  }
  // Lines of mixed ends keep each its own; the last line, without an end, can be replaced.
  std::string mixed = door_sys("\r\n");
  mixed.replace(mixed.find("L18\r\n") + 3, 2, "\n");
  const std::vector<int> last = {18, 52};
  const auto out = doorutil::rewrite_lines(Layout::kDoorSys, mixed, last, values_with(60));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->substr(out->find("\r\nL17\r\n") + 7, 3), "60\n");
  EXPECT_TRUE(out->ends_with("\r\n0")) << *out;  // line 52, messages left, from the values
}

TEST(RewriteLines, AFileThatCannotBeRewrittenInPlaceIsLeftAlone) {
  const std::vector<int> lines = {18, 19};
  const std::string board = door_sys("\r\n");
  for (const std::string& bad :
       {"\xEF\xBB\xBF" + board, board.substr(0, 40) + std::string(1, '\0') + board.substr(40),
        board.substr(0, 40) + "\x1A" + board.substr(40),
        board.substr(0, 40) + "\r" + board.substr(40), board.substr(0, board.find("L18"))}) {
    EXPECT_FALSE(
        doorutil::rewrite_lines(Layout::kDoorSys, bad, lines, values_with(60)).has_value());
  }
  const std::vector<int> key = {1};
  EXPECT_FALSE(
      doorutil::rewrite_lines(Layout::kDoordrop, "[file]\r\nFILE_UTF8=0\r\n", key, values_with(60))
          .has_value());
}

std::uint32_t word_at(const std::string& b, std::size_t at, int bytes = 2) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Each form's own offsets: QuickBBS 2.75's 903 bytes, RemoteAccess 2's 2363.
TEST(RewriteLines, ARecordsFieldsArePutWhereItsFormHasThem) {
  struct Form {
    std::size_t size;
    std::size_t time;     // TimeLimit, minutes
    std::size_t uploads;  // a word, or RemoteAccess 2's LongInt
    int upload_bytes;
  };
  for (const Form& f : {Form{903, 435, 377, 2}, Form{2363, 1293, 701, 4}}) {
    SCOPED_TRACE(f.size);
    std::string board(f.size, '\x55');
    std::vector<int> lines = doorutil::value_lines(Layout::kExitinfo, Value::kTimeLeft);
    for (int n : doorutil::value_lines(Layout::kExitinfo, Value::kUploads)) lines.push_back(n);
    const auto out = doorutil::rewrite_lines(Layout::kExitinfo, board, lines, values_with(3000));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(word_at(*out, f.time), 50u);
    EXPECT_EQ(word_at(*out, f.uploads, f.upload_bytes), 4u);
    // Every other byte as it was.
    std::string rest = *out;
    for (std::size_t i = 0; i < 2; ++i) rest[f.time + i] = '\x55';
    for (int i = 0; i < f.upload_bytes; ++i) rest[f.uploads + static_cast<std::size_t>(i)] = '\x55';
    EXPECT_EQ(rest, board);
  }
}

}  // namespace
