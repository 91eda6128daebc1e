// The layouts of named values: KEY=value lines in [sections], each line of the table a key.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {

// The value of each key of `table`, in its order: the first line of `lines` that sets it (white
// space around the key and the value aside; comments, ";" or "#", and sections skipped), or
// nothing.
std::vector<std::optional<std::string_view>> key_values(const Lines& lines,
                                                        std::span<const Line> table);
// The value of one key, as key_values finds it.
std::optional<std::string_view> key_value(const Lines& lines, std::string_view key);
// The key of `table` that `line` sets, or empty.
std::string_view key_of(std::span<const Line> table, std::string_view line);
// The file: the sections in the table's order, a blank line between them, each key whose value
// is known; a required one without a value as "?". Texts in UTF-8 where the record's character
// set is, else in code page 437; no control character, no white space around a value.
std::string render_keyed(std::span<const Line> table, const DropValues& v);

}  // namespace doorutil::layouts
