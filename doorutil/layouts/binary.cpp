// The binary layouts: a record of fixed fields, read into lines and written from them.
#include "doorutil/layouts/binary.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace doorutil::layouts {
namespace {

// Goes from the last byte to the first, so the first byte ends up lowest: 34 12 in hexadecimal
// gives 1234, or 4660. The result is unsigned; field_text casts it where the field is signed.
std::uint32_t little_endian(std::string_view bytes) {
  std::uint32_t n = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) n = n << 8 | static_cast<unsigned char>(bytes[i]);
  return n;
}

// The range of an integer field.
std::pair<std::int64_t, std::int64_t> range_of(Field type) {
  switch (type) {
    case Field::kByte:
      return {0, 255};
    case Field::kWord:
      return {0, 65535};
    case Field::kInteger:
      return {-32768, 32767};
    case Field::kLong:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case Field::kULong:
      return {0, std::numeric_limits<std::uint32_t>::max()};
    // put_field asks for a range only after integer_field has said yes, so text fields do not get
    // here. An integer kind added there but not here would be clamped to 0 whatever its text.
    default:
      return {0, 0};
  }
}

bool integer_field(Field type) {
  return type == Field::kByte || type == Field::kWord || type == Field::kInteger ||
         type == Field::kLong || type == Field::kULong;
}

}  // namespace

bool text_field(const Place& place) {
  return place.type == Field::kPascal || place.type == Field::kChars ||
         place.type == Field::kZeroEnded;
}

// An ended field must have a size of at least 1: the subtraction is unsigned, and a size of 0
// would wrap to a huge room.
std::size_t text_room(const Place& place) {
  const bool ended = place.type == Field::kPascal || place.type == Field::kZeroEnded;
  return ended ? place.size - 1u : place.size;
}

std::string field_text(std::string_view bytes, const Place& place) {
  // The sum is widened before it is compared. A field that ends with the last byte is still read:
  // offset 10 and size 4 need 14 bytes.
  if (place.type == Field::kNone || place.type == Field::kForm ||
      static_cast<std::size_t>(place.offset) + place.size > bytes.size()) {
    return {};
  }
  const std::string_view field = bytes.substr(place.offset, place.size);
  switch (place.type) {
    case Field::kPascal: {
      // The length byte, never past the field.
      const std::size_t length =
          std::min<std::size_t>(static_cast<unsigned char>(field[0]), field.size() - 1);
      // A length byte of 200 in a field of 31 bytes yields 30 characters. Trailing spaces stay,
      // unlike in the character fields below, since the length counts them.
      return std::string(field.substr(1, length));
    }
    case Field::kChars:
    case Field::kZeroEnded: {
      // Without a NUL, find gives npos and the minimum takes the whole field.
      std::string_view text = field.substr(0, std::min(field.find('\0'), field.size()));
      while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      return std::string(text);
    }
    case Field::kInteger:
      // The cast brings the sign back: the bytes FF FF come out of little_endian as 65535 and are
      // written as -1.
      return std::to_string(static_cast<std::int16_t>(little_endian(field)));
    case Field::kLong:
      return std::to_string(static_cast<std::int32_t>(little_endian(field)));
    // The unsigned kinds: byte, word and unsigned long.
    default:
      return std::to_string(little_endian(field));
  }
}

void put_field(std::string& record, const Place& place, std::string_view text) {
  // The same bounds as in field_text: a field that does not fit whole is skipped, and the record
  // never grows.
  if (place.type == Field::kNone || place.type == Field::kForm ||
      static_cast<std::size_t>(place.offset) + place.size > record.size()) {
    return;
  }
  char* field = record.data() + place.offset;
  if (integer_field(place.type)) {
    const auto [least, most] = range_of(place.type);
    // Clamped while still 64 bits wide, so 70000 in a word field becomes 65535, not 4464. A
    // negative number keeps its two's complement bits through the unsigned cast, and its low bytes
    // are those of the narrower field.
    const auto n = static_cast<std::uint32_t>(std::clamp(integer_value(text), least, most));
    for (std::size_t i = 0; i < place.size; ++i) field[i] = static_cast<char>(n >> (8 * i) & 0xFF);
    return;
  }
  switch (place.type) {
    case Field::kPascal: {
      // The length has to fit its one byte, so a Pascal field may take at most 256 bytes in all.
      const std::size_t length = std::min<std::size_t>(text.size(), place.size - 1u);
      field[0] = static_cast<char>(length);
      std::copy_n(text.data(), length, field + 1);
      std::fill(field + 1 + length, field + place.size, '\0');
      break;
    }
    case Field::kChars: {
      // A text may fill this field to its last byte, as no end mark is written; shorter ones are
      // padded with the spaces that field_text drops again.
      const std::size_t length = std::min<std::size_t>(text.size(), place.size);
      std::copy_n(text.data(), length, field);
      std::fill(field + length, field + place.size, ' ');
      break;
    }
    default: {  // kZeroEnded: room for its NUL
      const std::size_t length = std::min<std::size_t>(text.size(), place.size - 1u);
      std::copy_n(text.data(), length, field);
      std::fill(field + length, field + place.size, '\0');
      break;
    }
  }
}

const Place& place_of(std::span<const Line> table, const BinaryForm& form, std::size_t i) {
  // The index is not checked: a form that has places of its own needs one for each line of the
  // table, in the table's order.
  return form.places.empty() ? table[i].place : form.places[i];
}

Lines binary_lines(std::string_view bytes, std::span<const Line> table, const BinaryForm& form) {
  Lines lines;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Place& place = place_of(table, form, i);
    lines.push_back(place.type == Field::kForm ? std::string(form.name) : field_text(bytes, place));
  }
  return lines;
}

std::string render_binary(std::span<const Line> table, const DropValues& v, std::size_t size) {
  std::string record(size, '\0');
  // A binary record's texts are code page 437: read from one, they are never taken for UTF-8.
  const bool from_cp437 = layout_facts(v.options.run.from).binary();
  for (const Line& line : table) {
    // The first source that is set wins: a line with a maker has its record field ignored, and the
    // fixed text serves only a line with neither.
    std::string text = line.make != nullptr    ? line.make(v)
                       : line.field != nullptr ? v.record->*line.field
                                               : std::string(line.fixed);
    mask_control_code_points(text);
    // Converted before the cut below, because the room is counted in bytes of the written text: an
    // accented letter may take two bytes in UTF-8 and one in code page 437.
    to_drop_text(text, line.value, !from_cp437, v.options);
    mask_controls(text);
    // Cut to its field without the spaces a cut leaves at its end, which a reader drops: a name
    // cut after a space would not match the name a door compares it with.
    const std::size_t room = text_room(line.place);
    if (text_field(line.place) && text.size() > room) {
      // With room for 10, "Mary Anne Smith" is first cut to "Mary Anne " and then to "Mary Anne".
      // A text that fits is not touched here, whatever spaces it ends with.
      text.resize(without_trailing_spaces(std::string_view(text).substr(0, room)).size());
    }
    put_field(record, line.place, text);
  }
  return record;
}

}  // namespace doorutil::layouts
