// The fields of the binary layouts: each kind read from its bytes and written into them, never
// past the field, a number capped at the field's range and never wrapped.
#include "doorutil/layouts/binary.h"

#include <gtest/gtest.h>

#include <string>

namespace doorutil::layouts {
namespace {

using namespace std::string_literals;

TEST(BinaryField, ReadEachKindWithinItsBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    Place place;
    std::string text;
  };
  const Case cases[] = {
      {"a Pascal string",
       "\x03"
       "Bobxx"s,
       {0, 6, Field::kPascal},
       "Bob"},
      // A length byte past the field reads the field only: the next field is not reached.
      {"a length past the field",
       "\xFF"
       "abcdeNEXT"s,
       {0, 6, Field::kPascal},
       "abcde"},
      {"NUL and bytes over 127 in a string",
       "\x04"
       "a\0\xE9z"s,
       {0, 5, Field::kPascal},
       "a\0\xE9z"s},
      {"characters, trailing spaces aside", "Ann  "s, {0, 5, Field::kChars}, "Ann"},
      {"characters ended by a NUL", "3840\0"s, {0, 5, Field::kChars}, "3840"},
      {"a text ended by a NUL", "Ann\0xx"s, {0, 6, Field::kZeroEnded}, "Ann"},
      {"a word", "\xFF\xFF"s, {0, 2, Field::kWord}, "65535"},
      {"an integer", "\xFF\xFF"s, {0, 2, Field::kInteger}, "-1"},
      {"a byte", "\x80"s, {0, 1, Field::kByte}, "128"},
      {"a long", "\x00\x00\x00\x80"s, {0, 4, Field::kLong}, "-2147483648"},
      {"an unsigned long", "\x00\x10\x0E\x00"s, {0, 4, Field::kULong}, "921600"},
      {"little-endian at an offset", "xx\x00\x96"s, {2, 2, Field::kWord}, "38400"},
      // A field the file does not reach whole is not read, nor is one of no bytes.
      {"a field past the end",
       "\x05"
       "ab"s,
       {0, 6, Field::kPascal},
       ""},
      {"a word cut by the end", "\x01"s, {0, 2, Field::kWord}, ""},
      {"no place", "abc"s, {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(field_text(c.bytes, c.place), c.text) << c.what;
}

TEST(BinaryField, WrittenCutPaddedAndCapped) {
  struct Case {
    const char* what;
    Place place;
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"a Pascal string",
       {0, 6, Field::kPascal},
       "Bob",
       "\x03"
       "Bob\0\0"s},
      {"a Pascal string cut",
       {0, 4, Field::kPascal},
       "Robert",
       "\x03"
       "Rob"s},
      {"characters padded", {0, 5, Field::kChars}, "Ann", "Ann  "s},
      {"characters cut", {0, 3, Field::kChars}, "Robert", "Rob"s},
      {"a text with room for its NUL", {0, 4, Field::kZeroEnded}, "Robert", "Rob\0"s},
      // Capped, never wrapped: 70000 is as high as 16 bits hold, not 4464.
      {"a word past its range", {0, 2, Field::kWord}, "70000", "\xFF\xFF"s},
      {"a negative word", {0, 2, Field::kWord}, "-5", "\x00\x00"s},
      {"an integer below its range", {0, 2, Field::kInteger}, "-40000", "\x00\x80"s},
      {"a byte past its range", {0, 1, Field::kByte}, "300", "\xFF"s},
      {"a long", {0, 4, Field::kLong}, "-2", "\xFE\xFF\xFF\xFF"s},
      {"an unsigned long", {0, 4, Field::kULong}, "921600", "\x00\x10\x0E\x00"s},
  };
  for (const Case& c : cases) {
    std::string record(c.place.size, 'x');
    put_field(record, c.place, c.text);
    EXPECT_EQ(record, c.bytes) << c.what;
  }
  // Nothing is written past the record, nor around the field.
  std::string record = "abcdef";
  put_field(record, {4, 4, Field::kChars}, "ZZZZ");
  EXPECT_EQ(record, "abcdef");
  put_field(record, {1, 2, Field::kWord}, "258");
  EXPECT_EQ(record,
            "a\x02\x01"
            "def"s);
}

}  // namespace
}  // namespace doorutil::layouts
