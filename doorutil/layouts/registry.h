// The registry: every layout's entry (its table of lines, its file name, its rules), for the
// code that drives the tables.
#pragma once

#include <span>
#include <string_view>

#include "doorutil/layout_kind.h"
#include "doorutil/layouts/binary.h"
#include "doorutil/layouts/line.h"

namespace doorutil::layouts {

const Entry& entry(Layout layout);
// The entry's table of lines.
std::span<const Line> table(Layout layout);
// The form a binary layout's bytes are read in; none for a text layout.
BinaryForm form_of(Layout layout, std::string_view bytes);

}  // namespace doorutil::layouts
