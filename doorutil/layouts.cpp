// The drop-file layouts: what the run learns of each from the registry (layouts/registry.cpp),
// the values they share, derived once from the record, and the one writer and reader that every
// table drives.
#include "doorutil/layouts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doorutil/layouts/binary.h"
#include "doorutil/layouts/keyed.h"
#include "doorutil/layouts/line.h"
#include "doorutil/layouts/registry.h"

namespace doorutil {
namespace {

// The speed of a session whose file gives none, and of every local one.
constexpr std::int64_t kDefaultSpeed = 38400;

using layouts::entry;
using layouts::Entry;
using layouts::form_of;
using layouts::Line;
using layouts::num;
using layouts::number_text;
using layouts::Reading;
using layouts::table;
using layouts::trimmed;

// Puts what several lines decided together into the record, with what the file lacks as a
// board that does not know it would give it.
void finish_reading(Reading& r) {
  Record& record = r.record();
  if (r.connect == 0) r.connect = r.port;
  if (r.port == 0) r.port = r.connect;
  if (r.port == 0) r.connect = r.port = kDefaultSpeed;
  record.connect_speed = r.connect;
  record.port_speed = r.port;
  record.com_port = num(r.com_port);
  // The connection: local, as the file named it, else standard input and output.
  if (record.local) {
    record.connection.type = "local";
    record.connection.parameter.clear();
  } else if (record.connection.type.empty() || record.connection.type == "local") {
    record.connection.type = "stdio";
    record.connection.parameter.clear();
  }
}

// Whether a layout written from a file of its own kind writes line `line` from the values.
bool rewritten(const Line& line, const DropOptions& o) {
  if (line.value == Value::kTimeLeft && o.time_capped) return true;
  return (line.rewrite & layouts::kAlways) != 0 ||
         ((line.rewrite & layouts::kOnAlias) != 0 && o.run.alias) ||
         ((line.rewrite & layouts::kOnKit) != 0 && o.run.kit) ||
         ((line.rewrite & layouts::kOnNode) != 0 && o.run.node_given) ||
         ((line.rewrite & layouts::kOnAnsi) != 0 && o.ansi_forced) ||
         ((line.rewrite & layouts::kOnComm) != 0 && o.run.comm.has_value());
}

// Whether readers take a number from a line: its text, as read, keeps the white space before
// the number.
bool counted(const Line& line) {
  switch (line.value) {
    case Value::kUserNumber:
    case Value::kAge:
    case Value::kColumns:
    case Value::kScreenLines:
    case Value::kSecurity:
    case Value::kTimeLeft:
    case Value::kConnectSpeed:
    case Value::kPortSpeed:
      return true;
    default:
      return line.numeric || line.number;
  }
}

}  // namespace

std::string drop_file_name(Layout layout, int node, DorinfoNames names) {
  const Entry& registered = entry(layout);
  return registered.node_file_name != nullptr ? registered.node_file_name(node, names)
                                              : std::string(registered.file_name);
}

std::string layout_names(std::string_view separator) {
  std::string out;
  for (Layout layout : kLayouts) {
    if (!out.empty()) out += separator;
    out += entry(layout).name;
  }
  return out;
}

std::optional<Layout> layout_of_name(std::string_view name) {
  for (Layout layout : kLayouts) {
    if (same_case_blind(name, entry(layout).name)) return layout;
  }
  return std::nullopt;
}

LayoutFacts layout_facts(Layout layout) {
  const Entry& e = entry(layout);
  LayoutFacts facts{e.letter,
                    e.name,
                    e.help,
                    static_cast<int>(e.lines.size()),
                    e.fewest,
                    e.utf8,
                    e.dated,
                    e.clocked,
                    {},
                    e.keyed,
                    e.local_time,
                    e.announced_in,
                    e.announced_name,
                    e.bad_announcement,
                    e.record_size,
                    e.fewest_bytes,
                    e.exact};
  for (std::size_t i = e.lines.size(); i-- > 0;) {
    const auto line = static_cast<std::uint8_t>(i + 1);
    facts.first_lines[static_cast<std::size_t>(e.lines[i].value)] = line;
    if (e.lines[i].also != Value::kNone) {
      facts.first_lines[static_cast<std::size_t>(e.lines[i].also)] = line;
    }
  }
  facts.first_lines[static_cast<std::size_t>(Value::kNone)] = 0;
  return facts;
}

std::string switch_letters(std::string_view separator) {
  std::string out;
  for (Layout layout : kLayouts) {
    if (entry(layout).letter == '\0') continue;  // named only
    if (!out.empty()) out += separator;
    out += entry(layout).letter;
  }
  return out;
}

std::array<Layout, kLayouts.size()> layouts_by_likelihood() {
  std::array<Layout, kLayouts.size()> order = kLayouts;
  std::sort(order.begin(), order.end(),
            [](Layout a, Layout b) { return entry(a).hint_rank < entry(b).hint_rank; });
  return order;
}

std::optional<Layout> layout_of_switch(char letter) {
  for (Layout layout : kLayouts) {
    const char own = entry(layout).letter;
    if (own != '\0' && same_case_blind({&letter, 1}, {&own, 1})) return layout;
  }
  return std::nullopt;
}

std::string layout_name(Layout layout, int node, DorinfoNames names) {
  return allcaps(drop_file_name(layout, node, names));
}

std::optional<int> value_line(Layout layout, Value value) {
  const std::span<const Line> lines = table(layout);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].value == value || (value != Value::kNone && lines[i].also == value)) {
      return static_cast<int>(i + 1);
    }
  }
  return std::nullopt;
}

std::string_view line_name(Layout layout, int line) {
  const std::span<const Line> lines = table(layout);
  return line >= 1 && line <= static_cast<int>(lines.size())
             ? lines[static_cast<std::size_t>(line - 1)].name
             : std::string_view();
}

bool is_name(Value value) {
  return value == Value::kAlias || value == Value::kRealName || value == Value::kName;
}

Value line_value(Layout layout, int line) {
  const std::span<const Line> lines = table(layout);
  return line >= 1 && line <= static_cast<int>(lines.size())
             ? lines[static_cast<std::size_t>(line - 1)].value
             : Value::kNone;
}

bool line_numeric(Layout layout, int line) {
  const std::span<const Line> lines = table(layout);
  return line >= 1 && line <= static_cast<int>(lines.size()) &&
         lines[static_cast<std::size_t>(line - 1)].numeric;
}

LayoutRead read_layout(Layout layout, const Lines& lines, Date today, std::int64_t clock) {
  const Entry& registered = entry(layout);
  const bool exact = registered.exact;
  Reading r;
  r.today = today;
  r.clock = clock;
  if (registered.start != nullptr) registered.start(r);
  if (!exact) {
    // What the other layouts lack is written as a board that does not know it would.
    r.record().parity = "8N1";
    r.record().columns = 80;
    r.record().seconds_on = "0";
  }
  const auto read_line = [&](const Line& line, std::string_view text) {
    if (line.read != nullptr) {
      line.read(text, r);
    } else if (line.field != nullptr) {
      r.record().*line.field = exact         ? std::string(text)
                               : line.number ? number_text(text)
                                             : trimmed(text);
    }
  };
  const std::span<const Line> table_lines = table(layout);
  if (registered.keyed) {
    // Each key where the file has it, the first of a duplicate, in the order of the table.
    const std::vector<std::optional<std::string_view>> values =
        layouts::key_values(lines, table_lines);
    for (std::size_t k = 0; k < table_lines.size(); ++k) {
      if (values[k]) read_line(table_lines[k], *values[k]);
    }
  } else {
    const std::size_t count = std::min(lines.size(), table_lines.size());
    for (std::size_t i = 0; i < count; ++i) read_line(table_lines[i], lines[i]);
  }
  if (registered.finish != nullptr) registered.finish(r);
  if (!exact) finish_reading(r);
  return std::move(r.out);
}

DropValues derive_values(const Record& record, const DropOptions& options) {
  DropValues v;
  v.record = &record;
  v.options = options;
  v.local = record.local;
  // The name choice: the alias with /X, else the real name, both names then padded.
  v.chosen = options.run.alias ? record.alias : padded_name(record.real_name);
  v.other = options.run.alias ? record.real_name : padded_name(record.alias);
  v.padded_name = properize(v.chosen);
  v.chosen_name = properize(without_trailing_spaces(v.chosen));
  v.chosen_as_read = std::string(without_trailing_spaces(v.chosen));
  v.alias_name = std::string(without_trailing_spaces(record.alias));
  v.real_name = std::string(without_trailing_spaces(record.real_name));

  if (v.local) {
    v.connect_speed = v.port_speed = kDefaultSpeed;
  } else {
    const std::int64_t baud = record.connect_speed;
    const std::int64_t com = record.port_speed;
    v.connect_speed = baud > 0 ? baud : com > 0 ? com : kDefaultSpeed;
    v.port_speed = com > 0 ? com : v.connect_speed;
  }

  // OpenDoors keeps the minutes left in 16 signed bits: no line says more than 32767.
  // Whole minutes, rounded toward zero and held to 32 bits, as WWIV counts them.
  const std::int64_t seconds = record.seconds_left.value_or(0);
  std::int64_t minutes =
      std::clamp<std::int64_t>(seconds / 60, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
  // OpenDoors keeps the minutes left in 16 signed bits: no line says more than 32767.
  minutes = std::min(minutes, layouts::kInt16Max);
  v.minutes = layouts::num(minutes);
  v.minutes_left = std::max<std::int64_t>(0, minutes);
  v.seconds_left = std::max<std::int64_t>(0, seconds);
  v.uploads = integer_value(record.uploads);
  v.downloads = integer_value(record.downloads);
  v.k_uploaded = integer_value(record.k_uploaded);
  v.k_downloaded = integer_value(record.k_downloaded);
  v.screen_lines = record.screen_lines.value_or(0) > 0 ? *record.screen_lines : 25;
  v.columns = record.columns.value_or(0) > 0 ? *record.columns : 80;
  v.connection = connection_of(record, v.local, options.run.comm);
  // Whether the input carries a user number (a layout may have no line for it, or the file end
  // before it); CHAIN.TXT always does.
  if (!entry(options.run.from).exact) {
    const std::optional<int> line = value_line(options.run.from, Value::kUserNumber);
    const std::size_t count = options.input_line_count > 0 ? options.input_line_count
                              : options.input_lines != nullptr
                                  ? options.input_lines->size()
                                  : std::numeric_limits<std::size_t>::max();
    v.has_user_number = line && static_cast<std::size_t>(*line) <= count;
  }
  v.callinfo = layouts::derive_callinfo(record, options.ansi, v.local, v.port_speed);
  // DORINFO writes the port speed as a CHAIN.TXT wrote it, leading zeros and all.
  std::string baud = layouts::num(v.port_speed);
  const std::optional<std::string_view> speed = v.text_as_read(Value::kPortSpeed);
  if (speed && integer_value(*speed) > 0) baud = std::string(*speed);
  v.dorinfo = layouts::derive_dorinfo(record, options.ansi, v.local, std::move(baud));
  return v;
}

std::optional<std::string_view> DropValues::text_as_read(Value value) const {
  const std::vector<std::string>* lines = options.input_lines;
  if (!entry(options.run.from).exact || lines == nullptr) return std::nullopt;
  const std::optional<int> line = value_line(options.run.from, value);
  if (!line || static_cast<std::size_t>(*line) > lines->size()) return std::nullopt;
  return (*lines)[static_cast<std::size_t>(*line - 1)];
}

void layout_warnings(const Explained& file, std::vector<LineWarning>& out) {
  if (entry(file.layout).warn != nullptr) entry(file.layout).warn(file, out);
}

bool Explained::carries(Value v) const {
  const std::optional<int> line = value_line(layout, v);
  if (line && entry(layout).keyed) {
    return layouts::key_value(lines, table(layout)[static_cast<std::size_t>(*line - 1)].key)
        .has_value();
  }
  return line && *line <= count();
}

std::string_view key_name(Layout layout, std::string_view line) {
  return layouts::key_of(table(layout), line);
}

ExplainRules explain_rules(Layout layout) {
  ExplainRules rules = entry(layout).explain;
  rules.exact = entry(layout).exact;
  return rules;
}

std::optional<std::size_t> line_cut(Layout layout, int line, bool kit) {
  for (const LineLimit& c : entry(layout).limits) {
    if (c.line == line && c.cut > 0 && (kit || !c.kit_only)) return c.cut;
  }
  return std::nullopt;
}

std::optional<std::string> bad_version(Layout layout, const Lines& lines) {
  return entry(layout).bad_version != nullptr ? entry(layout).bad_version(lines) : std::nullopt;
}

std::span<const LineLimit> line_limits(Layout layout) {
  return entry(layout).limits;
}

bool utf8_charset(std::string_view charset) {
  return same_case_blind(charset, "UTF-8") || same_case_blind(charset, "UTF8");
}

Lines record_lines(Layout layout, std::string_view bytes) {
  return layouts::binary_lines(bytes, table(layout), form_of(layout, bytes));
}

std::string record_form(Layout layout, std::string_view bytes) {
  return std::string(form_of(layout, bytes).name);
}

std::optional<FieldPlace> field_place(Layout layout, std::string_view bytes, int line) {
  const std::span<const Line> lines = table(layout);
  if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return std::nullopt;
  const layouts::Place& p =
      layouts::place_of(lines, form_of(layout, bytes), static_cast<std::size_t>(line - 1));
  if (p.type == layouts::Field::kNone || p.type == layouts::Field::kForm) return std::nullopt;
  const bool integer = !layouts::text_field(p);
  return FieldPlace{p.offset, p.size, integer, integer ? 0 : layouts::text_room(p)};
}

std::string render(Layout layout, const DropValues& v) {
  if (entry(layout).keyed) return layouts::render_keyed(table(layout), v);
  const std::vector<std::string>* as_read =
      layout == v.options.run.from ? v.options.input_lines : nullptr;
  if (entry(layout).record_size > 0) {
    return layouts::render_binary(table(layout), v, entry(layout).record_size);
  }
  const bool utf8 = entry(layout).utf8;
  std::string out;
  int number = 0;
  for (const Line& line : table(layout)) {
    ++number;
    const bool kept = as_read != nullptr && number <= static_cast<int>(as_read->size()) &&
                      !rewritten(line, v.options);
    std::string text;
    if (kept) {
      // Written as read, and not cut: the board wrote it so.
      const std::string& read = (*as_read)[static_cast<std::size_t>(number - 1)];
      text = line.mend != nullptr ? line.mend(read, v) : read;
    } else if (line.make != nullptr) {
      text = line.make(v);
    } else if (line.field != nullptr) {
      text = v.record->*line.field;
    } else {
      text = line.fixed;
    }
    // A UTF-8 layout's text that is not UTF-8 is the board's code page 437; elsewhere UTF-8 goes
    // to code page 437 where the run asks for it.
    // A line break or escape of UTF-8's own splits the line for some readers, or reaches a
    // screen: masked before the text may go to code page 437, whose bytes are all letters. An
    // ASCII text, as most are, needs neither.
    const bool plain = ascii(text);
    if (!plain && !kept && utf8 && !valid_utf8(text)) text = cp437_to_utf8(text);
    if (!plain) mask_control_code_points(text);
    to_drop_text(text, line.value, !utf8 && v.options.cp437, v.options);
    // A line no door-kit limit names is still cut short of a 255-byte buffer's end.
    std::optional<std::size_t> cut;
    if (!kept) cut = line_cut(layout, number, v.options.run.kit);
    if (!kept && !cut && layout != v.options.run.from) cut = entry(layout).longest_line;
    if (cut && text.size() > *cut) {
      text.resize(whole_character_cut(text, *cut));
      // A name cut after a space would not match the name a door compares it with.
      if (is_name(line.value)) text.resize(without_trailing_spaces(text).size());
    }
    if (counted(line)) {
      mask_controls_of_number(text);
    } else {
      mask_controls(text);
    }
    out += text;
    out += "\r\n";
  }
  return out;
}

Connection connection_of(const Record& record, bool local, const std::optional<Connection>& given) {
  if (local) return Connection{"local", "", "0", "0"};
  if (given) return *given;
  Connection c{record.connection.type.empty() ? std::string("stdio") : record.connection.type,
               record.connection.parameter, "0", "0"};
  if (c.type == "socket") c.door32_type = "2";
  if (c.type == "winserial") c.door32_type = "1";
  if (c.door32_type != "0") c.door32_handle = c.parameter;
  return c;
}

std::string dos_path(std::string_view value, std::span<const DosPath> maps) {
  const DosPath* best = nullptr;
  for (const DosPath& m : maps) {
    const bool root = m.prefix == "/";
    const bool match = root ? value.starts_with('/')
                            : value.starts_with(m.prefix) && (value.size() == m.prefix.size() ||
                                                              value[m.prefix.size()] == '/');
    if (match && (best == nullptr || m.prefix.size() >= best->prefix.size())) best = &m;
  }
  if (best == nullptr) return std::string(value);
  std::string_view rest = value.substr(best->prefix == "/" ? 0 : best->prefix.size());
  std::string dos = best->dos;
  if (dos.ends_with('\\')) dos.pop_back();
  std::string out = dos;
  for (char c : rest) out += c == '/' ? '\\' : c;
  return allcaps(out);
}

}  // namespace doorutil
