// The binary layouts: records of fixed fields, each line of the table a field at its offset. A
// field is read into a line's text and written from one, so the same table writes, reads and
// explains the record as the text layouts' tables do.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {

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
// page 437, a control character as "?".
std::string render_binary(std::span<const Line> table, const DropValues& v, std::size_t size);

// The place of line `i` of `table` in `form`.
const Place& place_of(std::span<const Line> table, const BinaryForm& form, std::size_t i);

}  // namespace doorutil::layouts
