// PCBOARD.SYS and USERS.SYS: the records written from the sample record at PCBoard 14.5's
// offsets; PCBOARD.SYS read in 14.x's 128 bytes, 14.5's 144 and as WWIV writes it, told apart by
// WWIV's marks; USERS.SYS as Synchronet writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "doorutil/drop_file.h"
#include "doorutil/layouts.h"
#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::options_for;
using testing_support::sample_record;

std::string written(Layout layout, const std::map<int, std::string>& changes,
                    DropOptions o = options_for(false)) {
  return render(layout, derive_values(sample_record(changes), o));
}

std::int64_t little(const std::string& b, std::size_t at, std::size_t size) {
  std::int64_t n = 0;
  for (std::size_t i = size; i-- > 0;) n = n << 8 | static_cast<unsigned char>(b[at + i]);
  return n;
}

// A board's file of the fixtures.
std::string board_file(const std::string& board, const std::string& caller,
                       const std::string& name) {
  std::ifstream in(std::string(CHAINCONV_FIXTURES) + "/boards/" + board + "/" + caller + "/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

DropParse parsed(Layout layout, const std::string& bytes) {
  ReadRequest request;
  request.run.from = layout;
  request.today = Date{2026, 12, 22};
  return parse_drop(bytes, request, "x");
}

TEST(PcboardSys, WrittenFromTheSample) {
  // Checked against PCBoard 14.5's offsets: user 7 "Robert Smith", 2400 baud on COM1, 59
  // minutes left, logged on at 09:12, no ANSI, node 1.
  const std::string b = written(Layout::kPcboard, {});
  ASSERT_EQ(b.size(), 144u);
  EXPECT_EQ(b.substr(0, 13), "-1 0 0 0 -1NA");
  EXPECT_EQ(b.substr(13, 10), "2400 2400 ");
  EXPECT_EQ(little(b, 23, 2), 7);
  EXPECT_EQ(b.substr(25, 15), "Robert         ");
  EXPECT_EQ(little(b, 52, 2), 9 * 60 + 12);
  EXPECT_EQ(b.substr(56, 5), "09:12");
  EXPECT_EQ(little(b, 61, 2), 59);
  EXPECT_EQ(b.substr(80, 4), "    ");
  EXPECT_EQ(b.substr(84, 25), "Robert Smith             ");
  EXPECT_EQ(little(b, 109, 2), 59);
  EXPECT_EQ(b[111], '\x01');
  EXPECT_EQ(b.substr(112, 9), "00:00 0 0");
  EXPECT_EQ(b[125], '1');
  EXPECT_EQ(b[128], '\x00');
  EXPECT_EQ(b.substr(133, 2), "YN");
  // ANSI, a local session, a speed past five digits, a port past one.
  const std::string ansi = written(Layout::kPcboard, {}, options_for(false, true));
  EXPECT_EQ(ansi[11], 'Y');
  EXPECT_EQ(ansi[128], '\x01');
  const std::string local = written(Layout::kPcboard, {{20, "KB"}, {21, "KB"}});
  EXPECT_EQ(local.substr(18, 5), "Local");
  EXPECT_EQ(local[125], '0');
  EXPECT_EQ(written(Layout::kPcboard, {{20, "115200"}}).substr(18, 5), "57600");
  EXPECT_EQ(written(Layout::kPcboard, {{21, "12"}})[125], '1');
}

TEST(PcboardSys, ReadInEachForm) {
  const std::string b = written(Layout::kPcboard, {}, options_for(false, true));
  EXPECT_EQ(record_form(Layout::kPcboard, b), "PCBoard 14.5");
  DropParse p = parsed(Layout::kPcboard, b);
  ASSERT_TRUE(p.read.ok());
  EXPECT_EQ(p.read->record.real_name, "Robert Smith");
  EXPECT_EQ(p.read->record.seconds_left, 59 * 60);
  EXPECT_EQ(p.read->record.connect_speed, 2400);
  EXPECT_EQ(p.read->record.user_number, 7);
  EXPECT_EQ(p.read->node, 1);
  EXPECT_TRUE(p.read->record.ansi);
  // 14.x's 128 bytes: ANSI from the graphics letter alone.
  std::string old = b.substr(0, 128);
  old[11] = 'N';
  EXPECT_EQ(record_form(Layout::kPcboard, old), "PCBoard 14.x");
  DropParse q = parsed(Layout::kPcboard, old);
  ASSERT_TRUE(q.read.ok());
  EXPECT_FALSE(q.read->record.ansi);
  EXPECT_EQ(q.read->record.seconds_left, 59 * 60);
  // 127 bytes is no record.
  DropParse refused = parsed(Layout::kPcboard, b.substr(0, 127));
  ASSERT_FALSE(refused.read.ok());
  EXPECT_EQ(refused.read.failure().kind, FailureKind::kTooShort);
}

TEST(PcboardSys, WwivsFileByItsMarks) {
  // WWIV 5's own files for two callers: times in seconds, a speed cut to four digits and a NUL
  // ("3840" for 38400, "0030" for 300), the ANSI flag a digit.
  struct Case {
    const char* caller;
    std::int64_t seconds;
    std::int64_t speed;
    bool ansi;
  };
  for (const Case& c :
       {Case{"c2_telnet38400", 3540, 38400, true}, Case{"c3_modem300_noansi", 45, 300, false}}) {
    const std::string b = board_file("wwiv", c.caller, "pcboard.sys");
    ASSERT_EQ(b.size(), 144u);
    EXPECT_EQ(record_form(Layout::kPcboard, b), "WWIV") << c.caller;
    DropParse p = parsed(Layout::kPcboard, b);
    ASSERT_TRUE(p.read.ok());
    EXPECT_EQ(p.read->record.seconds_left, c.seconds) << c.caller;
    EXPECT_EQ(p.read->record.connect_speed, c.speed) << c.caller;
    EXPECT_EQ(p.read->record.ansi, c.ansi) << c.caller;
    EXPECT_FALSE(p.read->record.local) << c.caller;
  }
  // The same bytes with Synchronet's binary ANSI flag and a whole speed: PCBoard's form, and
  // its minutes.
  const std::string b = board_file("sbbs", "c2_telnet38400", "PCBOARD.SYS");
  EXPECT_EQ(record_form(Layout::kPcboard, b), "PCBoard 14.5");
  EXPECT_EQ(parsed(Layout::kPcboard, b).read->record.seconds_left, 59 * 60);
}

TEST(UsersSys, WrittenFromTheSampleAndRead) {
  // Checked against the record Synchronet writes: version 1530, 218 bytes after the header, the
  // name NUL-ended at 40, the level at 145, bytes moved at 228 and 232, the user at 237.
  const std::string b = written(Layout::kUsers, {});
  ASSERT_EQ(b.size(), 258u);
  EXPECT_EQ(little(b, 0, 2), 1530);
  EXPECT_EQ(little(b, 6, 2), 218);
  EXPECT_EQ(b.substr(40, 13), std::string("Robert Smith\0", 13));
  EXPECT_EQ(b[141], 'Z');
  EXPECT_EQ(little(b, 145, 2), 50);
  EXPECT_EQ(little(b, 149, 1), 25);
  EXPECT_EQ(little(b, 228, 4), 4096 * 1024);
  EXPECT_EQ(little(b, 232, 4), 1024 * 1024);
  EXPECT_EQ(little(b, 237, 4), 7);
  EXPECT_EQ(b[39], '\0');  // not updated
  // Synchronet's own: the level, the counts and the kilobytes back.
  const std::string sbbs = board_file("sbbs", "c2_telnet38400", "USERS.SYS");
  ASSERT_EQ(sbbs.size(), 258u);
  DropParse p = parsed(Layout::kUsers, sbbs);
  ASSERT_TRUE(p.read.ok());
  EXPECT_EQ(p.read->record.real_name, "Dark Knight");
  EXPECT_EQ(p.read->record.security, 30);
  EXPECT_EQ(p.read->record.uploads, "3");
  EXPECT_EQ(p.read->record.k_uploaded, "120");
  EXPECT_EQ(p.read->record.k_downloaded, "900");
  EXPECT_FALSE(parsed(Layout::kUsers, sbbs.substr(0, 257)).read.ok());
}

}  // namespace
}  // namespace doorutil
