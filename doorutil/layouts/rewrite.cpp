// A board's file rewritten in place for what a door changed: the lines or fields of the changed
// values from the board's own layout, every other byte as the board wrote it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorutil/layouts.h"
#include "doorutil/layouts/binary.h"
#include "doorutil/layouts/registry.h"

namespace doorutil {

using layouts::entry;
using layouts::form_of;
using layouts::Line;
using layouts::table;

std::vector<int> value_lines(Layout layout, Value value) {
  std::vector<int> out;
  int number = 0;
  for (const Line& line : table(layout)) {
    ++number;
    if (line.value == value || line.also == value) out.push_back(number);
  }
  return out;
}

std::optional<std::string> rewrite_lines(Layout layout, std::string_view bytes,
                                         std::span<const int> lines, const DropValues& values) {
  if (entry(layout).keyed) return std::nullopt;
  DropValues v = values;
  v.options.input_lines = nullptr;
  const std::string written = render(layout, v);
  std::string out(bytes);
  if (entry(layout).record_size > 0) {
    const std::span<const Line> t = table(layout);
    const layouts::BinaryForm own = form_of(layout, written);
    const layouts::BinaryForm board = form_of(layout, bytes);
    for (int n : lines) {
      const auto i = static_cast<std::size_t>(n - 1);
      const layouts::Place& to = layouts::place_of(t, board, i);
      if (to.type == layouts::Field::kNone || to.offset + to.size > out.size()) return std::nullopt;
      layouts::put_field(out, to, layouts::field_text(written, layouts::place_of(t, own, i)));
    }
    return out;
  }
  // A line's text and the end it has, byte for byte as a DOS text reader splits them.
  if (bytes.starts_with("\xEF\xBB\xBF") ||
      bytes.find_first_of(std::string_view("\0\x1A", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  for (std::size_t cr = bytes.find('\r'); cr != std::string_view::npos;
       cr = bytes.find('\r', cr + 1)) {
    if (cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') return std::nullopt;
  }
  const auto line_span = [](std::string_view text,
                            int n) -> std::optional<std::pair<std::size_t, std::size_t>> {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
      const std::size_t lf = text.find('\n', start);
      if (lf == std::string_view::npos) return std::nullopt;
      start = lf + 1;
    }
    if (start >= text.size()) return std::nullopt;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    return std::pair{start, end - start};
  };
  // Each line is found again by its number in what has been replaced so far.
  for (int n : lines) {
    const auto from = line_span(written, n);
    const auto to = line_span(out, n);
    if (!from || !to) return std::nullopt;
    out.replace(to->first, to->second, written.substr(from->first, from->second));
  }
  return out;
}

}  // namespace doorutil
