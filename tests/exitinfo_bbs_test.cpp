// EXITINFO.BBS: the 903-byte QuickBBS record written from the sample record, field by field at
// the offsets of QuickBBS 2.75 as Synchronet writes it; its caps; and the four forms read by size
// as OpenDoors tells them apart, at every boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "doorutil/drop_file.h"
#include "doorutil/layouts.h"
#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::options_for;
using testing_support::sample_record;

std::string written(const std::map<int, std::string>& changes, DropOptions o = options_for(false)) {
  return render(Layout::kExitinfo, derive_values(sample_record(changes), o));
}

std::int64_t word(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::string pascal(const std::string& b, std::size_t at) {
  return b.substr(at + 1, static_cast<unsigned char>(b[at]));
}

void put_word(std::string& b, std::size_t at, unsigned n) {
  b[at] = static_cast<char>(n & 0xFF);
  b[at + 1] = static_cast<char>(n >> 8);
}
void put_pascal(std::string& b, std::size_t at, const std::string& text) {
  b[at] = static_cast<char>(text.size());
  b.replace(at + 1, text.size(), text);
}

DropParse parsed(const std::string& bytes) {
  ReadRequest request;
  request.run.from = Layout::kExitinfo;
  request.today = Date{2026, 12, 22};
  return parse_drop(bytes, request, "exitinfo.bbs");
}

TEST(ExitinfoBbs, WrittenFromTheSample) {
  // Checked against the record's offsets: user 7 "Robert Smith" (the name choice), level 50,
  // 3540.5 seconds, 2400 baud, 25 screen lines, logged on at 09:12:32, no ANSI.
  const std::string b = written({});
  ASSERT_EQ(b.size(), 903u);
  EXPECT_EQ(word(b, 0), 2400);
  EXPECT_EQ(pascal(b, 241), "Robert Smith");
  EXPECT_EQ(pascal(b, 277), "SMALLTOWN, USA");
  EXPECT_EQ(pascal(b, 351), "09-26-93");                // the last date on, in the record's dashes
  EXPECT_EQ(static_cast<unsigned char>(b[360]), 0x06);  // clear screen and page pausing
  EXPECT_EQ(word(b, 373), 50);
  EXPECT_EQ(word(b, 389), 25);
  EXPECT_EQ(pascal(b, 420), "09:12");
  EXPECT_EQ(pascal(b, 426), "12-22-26");
  EXPECT_EQ(word(b, 435), 59);
  EXPECT_EQ(word(b, 437), 33152);
  EXPECT_EQ(word(b, 445), 7);
  EXPECT_EQ(std::string(b, 644, 3), "\x01\x01\x01");
  EXPECT_EQ(word(b, 648), 25);
  EXPECT_EQ(b[650], '\x01');
  EXPECT_EQ(b[701], '\x00');
  // Nothing the table does not place: the spare bytes after Synchronet's last field.
  EXPECT_EQ(b.substr(704), std::string(199, '\0'));
  // ANSI sets the attribute bit and the tail's flag; /X writes the alias.
  const std::string ansi = written({}, options_for(true, true));
  EXPECT_EQ(static_cast<unsigned char>(ansi[360]), 0x0E);
  EXPECT_EQ(ansi[701], '\x01');
  EXPECT_EQ(pascal(ansi, 241), "Bob");
}

TEST(ExitinfoBbs, CapsAndCuts) {
  // A speed above the word's range is 57600, not 115200 wrapped to 49664; a local session 0.
  EXPECT_EQ(word(written({{20, "115200"}}), 0), 57600);
  EXPECT_EQ(word(written({{20, "KB"}, {21, "KB"}}), 0), 0);
  // A count past 16 bits is 65535; a name past 35 bytes is cut, and not after a space.
  EXPECT_EQ(word(written({{27, "70000"}}), 377), 65535);
  const std::string name = written({{3, "Maximilian Alexander Konstantin Von Wittelsbach"}});
  EXPECT_EQ(pascal(name, 241), "Maximilian Alexander Konstantin Von");
  const std::string spaced = written({{3, "Maximilian Alexander Konstantin Vo Wittelsbach"}});
  EXPECT_EQ(pascal(spaced, 241), "Maximilian Alexander Konstantin Vo");
}

TEST(ExitinfoBbs, ReadInTheFormItsSizeGives) {
  const std::string qbbs = written({}, options_for(false, true));
  struct Case {
    std::size_t size;
    const char* form;
    bool tail;  // the QuickBBS tail is read: its ANSI flag
  };
  const Case cases[] = {{452, "RemoteAccess 1", false},
                        {476, "RemoteAccess 1", false},
                        {477, "QuickBBS 2.75", false},  // the tail's flag lies past the file
                        {903, "QuickBBS 2.75", true},
                        {1492, "QuickBBS 2.75", true},
                        {1493, "RemoteAccess 1, extended", false},
                        {2362, "RemoteAccess 1, extended", false}};
  for (const Case& c : cases) {
    std::string bytes = qbbs;
    bytes.resize(c.size, '\0');
    EXPECT_EQ(record_form(Layout::kExitinfo, bytes), c.form) << c.size;
    DropParse p = parsed(bytes);
    ASSERT_TRUE(p.read.ok()) << c.size;
    // The fields of the first 453 bytes, shared by every form, are read in all of them.
    EXPECT_EQ(p.read->record.alias, "Robert Smith") << c.size;
    EXPECT_EQ(p.read->record.security, 50) << c.size;
    EXPECT_EQ(p.read->record.seconds_left, 59 * 60) << c.size;
    EXPECT_TRUE(p.read->record.ansi) << c.size;               // from the attribute bit
    EXPECT_EQ(p.read->lines[27].empty(), !c.tail) << c.size;  // "ANSI capable"
  }
  // A longer file is RemoteAccess 2's, its first 2363 bytes read.
  std::string long_file = qbbs;
  long_file.resize(5000, '\xFF');
  EXPECT_EQ(record_form(Layout::kExitinfo, long_file), "RemoteAccess 2");
  EXPECT_TRUE(parsed(long_file).read.ok());
  // 451 bytes is no record: refused, never read in part.
  std::string short_file = qbbs.substr(0, 451);
  DropParse refused = parsed(short_file);
  ASSERT_FALSE(refused.read.ok());
  EXPECT_EQ(refused.read.failure().kind, FailureKind::kTooShort);
  EXPECT_EQ(refused.read.failure().count, 451u);
  EXPECT_EQ(refused.read.failure().detail, "452");
}

TEST(ExitinfoBbs, RemoteAccess2HasFieldsOfItsOwn) {
  // RemoteAccess 2's user record from offset 241: the handle at 507, the security level at 691,
  // the attributes at 675, uploads as a LongInt at 701, the time limit at 1293, the user record
  // at 1299 and the birth date at 1137.
  std::string b(2363, '\0');
  put_word(b, 0, 9600);
  put_pascal(b, 241, "Ann Lee");
  put_pascal(b, 507, "Annie");
  put_pascal(b, 277, "Here");
  b[675] = '\x08';
  put_word(b, 691, 40);
  put_word(b, 701, 3);
  put_word(b, 723, 24);
  put_word(b, 1293, 30);
  put_word(b, 1299, 9);
  put_pascal(b, 1137, "03-14-85");
  EXPECT_EQ(record_form(Layout::kExitinfo, b), "RemoteAccess 2");
  DropParse p = parsed(b);
  ASSERT_TRUE(p.read.ok());
  const Record& r = p.read->record;
  EXPECT_EQ(r.real_name, "Ann Lee");
  EXPECT_EQ(r.alias, "Annie");
  EXPECT_EQ(r.city, "Here");
  EXPECT_TRUE(r.ansi);
  EXPECT_EQ(r.security, 40);
  EXPECT_EQ(r.uploads, "3");
  EXPECT_EQ(r.screen_lines, 24);
  EXPECT_EQ(r.seconds_left, 30 * 60);
  EXPECT_EQ(r.user_number, 9);
  EXPECT_EQ(r.connect_speed, 9600);
  EXPECT_FALSE(r.local);
  EXPECT_EQ(r.age, "41");
  // The QuickBBS offsets hold other fields here: not read as QuickBBS's.
  EXPECT_EQ(field_place(Layout::kExitinfo, b, 12)->offset, 691u);
}

TEST(ExitinfoBbs, DatesOfEitherSeparator) {
  // MM-DD-YY as QuickBBS writes it and MM/DD/YY as Synchronet does are read as MM/DD/YY; a text
  // of both separators is no date, kept as it is, and written back so.
  for (auto [written_as, read_as] :
       {std::pair{"12-19-26", "12/19/26"}, {"12/19/26", "12/19/26"}, {"09-26/93", "09-26/93"}}) {
    std::string b = written({});
    b[351] = 8;
    b.replace(352, 8, written_as);
    DropParse p = parsed(b);
    ASSERT_TRUE(p.read.ok());
    EXPECT_EQ(p.read->record.last_logon, read_as) << written_as;
    DropOptions o = options_for(false);
    const std::string again = render(Layout::kExitinfo, derive_values(p.read->record, o));
    const std::string dashed = std::string(read_as) == "09-26/93" ? "09-26/93" : "12-19-26";
    EXPECT_EQ(pascal(again, 351), dashed) << written_as;
  }
}

TEST(ExitinfoBbs, TextsInCodePage437) {
  // UTF-8 from another layout is written in code page 437; a record's own texts are code page
  // 437 already, and stay byte for byte, though their bytes happen to be UTF-8 too.
  EXPECT_EQ(pascal(written({{3,
                             "Ren\xC3\xA9"
                             "e"}}),
                   241),
            "Ren\x82"
            "e");
  std::string b = written({});
  put_pascal(b, 241,
             "Ren\xC3\xA9"
             "e");
  DropParse p = parsed(b);
  ASSERT_TRUE(p.read.ok());
  DropOptions o = options_for(false);
  o.run.from = Layout::kExitinfo;
  EXPECT_EQ(pascal(render(Layout::kExitinfo, derive_values(p.read->record, o)), 241),
            "Ren\xC3\xA9"
            "e");
}

TEST(ExitinfoBbs, HostileFields) {
  std::string b = written({});
  // A name's length byte of 255: 35 bytes read, the location after it untouched.
  b[241] = '\xFF';
  // NUL and bytes over 127 inside a text are the board's: kept as bytes.
  put_pascal(b, 277, std::string("T\0wn\xE9", 5));
  DropParse p = parsed(b);
  ASSERT_TRUE(p.read.ok());
  EXPECT_EQ(p.read->record.alias.size(), 35u);
  EXPECT_EQ(p.read->record.city, std::string("T\0wn\xE9", 5));
}

}  // namespace
}  // namespace doorutil
