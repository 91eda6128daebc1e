// Text helpers: proper and upper case, minutes from seconds, random letters, control code
// points, plain text for messages, and code page 437.
#include "doorutil/text.h"

#include <gtest/gtest.h>

#include <string>

namespace doorutil {
namespace {

// Input and expected text, shared by two tables. gtest keeps copies of the rows until the tests
// run, which works because the pointers refer to literals.
struct TextCase {
  const char* in;
  const char* out;
};

// gtest finds this through the namespace of TextCase, so the two must stay together. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << "'" << c.in << "'";
}

class ProperCase : public ::testing::TestWithParam<TextCase> {};

// properize returns a new string and proper changes its argument, so both run on the same row.
TEST_P(ProperCase, CopyAndInPlaceAgree) {
  const TextCase& c = GetParam();
  EXPECT_EQ(properize(c.in), c.out);
  std::string s = c.in;
  proper(s);
  EXPECT_EQ(s, c.out);
}

// In "john mc donald" the Mc rule spends its capital on the space, so "donald" stays lower. An
// apostrophe raises the next letter but a hyphen does not: "o'brien-SMITH" becomes
// "O'Brien-smith".
INSTANTIATE_TEST_SUITE_P(
    Rules, ProperCase,
    ::testing::Values(TextCase{"john mcdonald", "John McDonald"},
                      TextCase{"mcdonald john", "Mcdonald John"},  // first word: no Mc rule
                      TextCase{"MARY o'brien-SMITH", "Mary O'Brien-smith"},
                      TextCase{"DARK KNIGHT", "Dark Knight"},
                      TextCase{"john mc donald", "John Mc donald"},  // the space is reached
                      TextCase{"john mc", "John Mc"},                // scan ends at the end
                      TextCase{"john o'", "John O'"}, TextCase{"john m", "John M"},
                      TextCase{"john o", "John O"},
                      TextCase{" john smith", " john Smith"},  // first character is the space
                      TextCase{"a -b", "A -b"},                // only a space then a letter
                      TextCase{"a  b", "A  B"}, TextCase{"bob ", "Bob "}, TextCase{"", ""},
                      TextCase{"x", "X"},
                      TextCase{"ren\xC9 \xE9tienne", "Ren\xC9 \xE9tienne"},  // bytes > 127 kept
                      TextCase{"robert smith                  ", "Robert Smith                  "},
                      TextCase{"1st place", "1st Place"}));

// allcaps returns a copy and caps works in place. The byte \xE9 stays while the z beside it
// changes, so bytes above 127 are not treated as letters.
TEST(UpperCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(allcaps("c:\\wwiv\\gfiles \xE9z"), "C:\\WWIV\\GFILES \xE9Z");
  std::string s = "/home/bbs/Door1";
  caps(s);
  EXPECT_EQ(s, "/HOME/BBS/DOOR1");
  EXPECT_EQ(allcaps(""), "");
}

// A class of its own, so that these rows do not also run through the ProperCase test.
class Minutes : public ::testing::TestWithParam<TextCase> {};

TEST_P(Minutes, WholeMinutesTruncatedTowardZero) {
  EXPECT_EQ(ctimremain(GetParam().in), GetParam().out) << "seconds: '" << GetParam().in << "'";
}

// Only the leading number counts: "150abc" gives 2, and "60e+" drops its unfinished exponent and
// reads as 60. The limit applies to minutes, not seconds: 128849018760 / 60 is 2147483646 and
// fits, while 128849018880 / 60 is 2147483648, one too many, and gives 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, Minutes,
    ::testing::Values(
        TextCase{"150.5", "2"}, TextCase{"59", "0"}, TextCase{"60", "1"}, TextCase{"-90", "-1"},
        TextCase{"-59.9", "0"}, TextCase{"", "0"}, TextCase{"150abc", "2"}, TextCase{"abc", "0"},
        TextCase{"   3600", "60"}, TextCase{"\t+120", "2"}, TextCase{".5e3", "8"},
        TextCase{"6E1", "1"}, TextCase{"60e", "1"}, TextCase{"60e+", "1"}, TextCase{"1e-5", "0"},
        TextCase{"0x100", "0"},  // no hexadecimal form
        TextCase{"    1234.00", "20"},
        // Beyond 32 bits the count saturates; the words INF and NAN are numbers too.
        TextCase{"128849018880", "2147483647"}, TextCase{"-128849018940", "-2147483648"},
        TextCase{"1e300", "2147483647"}, TextCase{"-1e999", "-2147483648"},
        TextCase{"inf", "2147483647"}, TextCase{"-Infinity", "-2147483648"}, TextCase{"nan", "0"},
        TextCase{"-NaN", "0"}, TextCase{"infinite", "2147483647"},
        TextCase{"128849018820", "2147483647"}, TextCase{"128849018760", "2147483646"}));

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

TEST(RandomLetters, FromTheAlphabetAndNewEachTime) {
  // random_letters advances this through a reference, so the second call continues where the first
  // stopped.
  std::uint64_t state = 42;
  const std::string first = random_letters(state, "AB", 64);
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(first.find_first_not_of("AB"), std::string::npos);
  // With a fixed starting state these two checks give the same answer on every run and cannot fail
  // by chance.
  EXPECT_NE(first.find('A'), std::string::npos);
  EXPECT_NE(first.find('B'), std::string::npos);
  const std::string second = random_letters(state, "AB", 64);
  EXPECT_NE(first, second);  // the state moved on
  std::uint64_t again = 42;
  EXPECT_EQ(random_letters(again, "AB", 64), first);  // the same state gives the same letters
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

// UTF-8's controls, line breaks and bidirectional controls become one "?" each, and only in
// text that is UTF-8 as a whole; the code points just outside each range are text.
TEST(ControlCodePoints, AreMaskedOnlyInUtf8Text) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c :
       std::vector<Case>{{"a\xC2\x80z", "a?z"},         // U+0080, the first C1 control
                         {"a\xC2\x9Fz", "a?z"},         // U+009F, the last
                         {"a\xC2\xA0z", "a\xC2\xA0z"},  // U+00A0 is a space
                         {"\xC2\x85\xE2\x80\xA8\xE2\x80\xA9", "???"},
                         {"a\xE2\x80\xA7z", "a\xE2\x80\xA7z"},      // U+2027
                         {"\xE2\x80\xAA\xE2\x80\xAE", "??"},        // U+202A, U+202E
                         {"a\xE2\x80\xAFz", "a\xE2\x80\xAFz"},      // U+202F
                         {"a\xE2\x81\xA5z", "a\xE2\x81\xA5z"},      // U+2065
                         {"\xE2\x81\xA6\xE2\x81\xA9", "??"},        // U+2066, U+2069
                         {"a\xE2\x81\xAAz", "a\xE2\x81\xAAz"},      // U+206A
                         {"\x9B[2J \x85\x80", "\x9B[2J \x85\x80"},  // code page 437 letters
                         {"\xC2\x9B\xFF", "\xC2\x9B\xFF"},  // not UTF-8 as a whole: code page 437
                         {"plain", "plain"}}) {
    std::string s = c.in;
    mask_control_code_points(s);
    EXPECT_EQ(s, c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(has_control_code_point(c.in), c.in != c.out) << testing::PrintToString(c.in);
  }
}

// What messages and the log show of an argument or a file: plain UTF-8 text, whatever the bytes.
TEST(PlainText, EscapesEveryByteThatIsNotPlainText) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"it's ok", "it's ok"},
           {"a\nb\rc\x1B[2J\x07", "a\\x0Ab\\x0Dc\\x1B[2J\\x07"},
           {std::string("nul\0", 4) + "\x7F\x01\x1F ", "nul\\x00\\x7F\\x01\\x1F "},
           {"Z\xC3\xBCrich \xE2\x82\xAC", "Z\xC3\xBCrich \xE2\x82\xAC"},  // UTF-8 stays
           {"caf\xE9", "caf\\xE9"},                                       // Latin-1
           {"\xC3", "\\xC3"},                                             // cut short
           {"\xC0\xAF", "\\xC0\\xAF"},                                    // overlong
           {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                           // a surrogate
           {"\xC2\x9B"
            "31m",
            "\\xC2\\x9B31m"},  // CSI
           {"a\xE2\x80\xA8"
            "b\xE2\x80\xAE",
            "a\\xE2\\x80\\xA8b\\xE2\\x80\\xAE"},
           {"\xC2\xA0", "\xC2\xA0"}}) {
    EXPECT_EQ(plain_text(c.in), c.out) << testing::PrintToString(c.in);
    EXPECT_TRUE(valid_utf8(plain_text(c.in)));
  }
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

// UTF-8 to code page 437 by each character's length, the first byte's bits masked by it; a
// character the code page lacks is "?".
TEST(Cp437, FromUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c :
       std::vector<Case>{{"\xC3\x87", "\x80"},       // U+00C7, the first of the upper half
                         {"\xC3\xA9", "\x82"},       // é
                         {"\xC2\xA0", "\xFF"},       // U+00A0, the last
                         {"\xE2\x94\x80", "\xC4"},   // U+2500, three bytes
                         {"\xE2\x96\x91", "\xB0"},   // U+2591
                         {"\xCE\xB1", "\xE0"},       // α
                         {"\xF0\x9F\x98\x80", "?"},  // four bytes, not in the code page
                         {"\xE2\x82\xAC", "?"},      // €
                         {"abc", "abc"}}) {
    EXPECT_EQ(utf8_to_cp437(c.in), c.out) << testing::PrintToString(c.in);
    if (c.out != "?") {
      EXPECT_EQ(cp437_to_utf8(c.out), c.in == "abc" ? "abc" : c.in);
    }
  }
}

}  // namespace
}  // namespace doorutil
