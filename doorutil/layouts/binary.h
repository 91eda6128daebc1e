// The binary layouts: records of fixed fields, each line of the table a field at its offset. A
// field is read into a line's text and written from one, so the same table writes, reads and
// explains the record as the text layouts' tables do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {

// The places of the binary layouts' fields, by kind: a Pascal string of `length` characters
// (after its length byte), space-padded characters, a NUL-ended text, and integers; and the
// line of no bytes that names the form read.
namespace places {
constexpr Place form() {
  return {0, 0, Field::kForm};
}
constexpr Place pascal(std::uint16_t offset, std::uint16_t length) {
  return {offset, static_cast<std::uint16_t>(length + 1), Field::kPascal};
}
constexpr Place chars(std::uint16_t offset, std::uint16_t size) {
  return {offset, size, Field::kChars};
}
constexpr Place zero_ended(std::uint16_t offset, std::uint16_t size) {
  return {offset, size, Field::kZeroEnded};
}
constexpr Place byte(std::uint16_t offset) {
  return {offset, 1, Field::kByte};
}
constexpr Place word(std::uint16_t offset) {
  return {offset, 2, Field::kWord};
}
constexpr Place integer(std::uint16_t offset) {
  return {offset, 2, Field::kInteger};
}
constexpr Place long_int(std::uint16_t offset) {
  return {offset, 4, Field::kLong};
}
constexpr Place ulong_int(std::uint16_t offset) {
  return {offset, 4, Field::kULong};
}
}  // namespace places

// A count of the caller's transfers, the values' number and the record's text: written at least
// 0 (the field caps it) and read by the integer rule.
template <std::int64_t DropValues::*kCount, std::string Record::*kText>
constexpr Line transfers(std::string_view name, Value value) {
  return made_number(
      name, value, [](const V& v) { return num(std::max<std::int64_t>(v.*kCount, 0)); },
      [](std::string_view t, Reading& r) { r.record().*kText = number_text(t); });
}

// A field's text as a line holds it, from its bytes: a Pascal string's text, an integer in
// decimal, a character field as it stands (NUL and what follows it aside, trailing spaces kept
// out), nothing for a field the file does not reach whole.
std::string field_text(std::string_view bytes, const Place& place);
// A field written from a line's text into `record`: a text cut to the field, a number capped at
// the field's range, never wrapped.
void put_field(std::string& record, const Place& place, std::string_view text);

// The lines of a record as `form` places them: a line for each line of `table`, the form's name
// on a line of Field::kForm.
Lines binary_lines(std::string_view bytes, std::span<const Line> table, const BinaryForm& form);
// Whether a field holds a text, and the bytes of text it holds: a Pascal string's and a
// NUL-ended text's less one.
bool text_field(const Place& place);
std::size_t text_room(const Place& place);

// The record written: `size` bytes, each line's field from the values (a file of another form,
// WWIV's seconds, is written in the layout's own), zero where no line places one. Texts in code
// page 437 (UTF-8 converted, but from a binary record, whose texts are code page 437 already), a
// control character as "?".
std::string render_binary(std::span<const Line> table, const DropValues& v, std::size_t size);

// The place of line `i` of `table` in `form`.
const Place& place_of(std::span<const Line> table, const BinaryForm& form, std::size_t i);

}  // namespace doorutil::layouts
