// One run: walk the switches, read the input drop file, write the chosen one.
#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/door.h"
#include "converter/log.h"
#include "doorutil/described_layout.h"
#include "doorutil/drop_file.h"
#include "doorutil/environment.h"
#include "doorutil/explain.h"
#include "doorutil/platform.h"
#include "doorutil/values.h"

namespace converter {
namespace {

using doorutil::Expected;
using doorutil::Failure;
using doorutil::FailureKind;

// A placeholder text the sysop may set in the environment. A control character is refused: a
// line break would split the drop file's line, a Ctrl-Z ends a DOS text file for many readers,
// and escape sequences do not belong in a drop file. So are UTF-8's own line breaks and
// controls. A character the drop files' encoding lacks is refused too, after those.
Expected<std::string> setting(const char* name, std::string_view fallback) {
  std::string value = doorutil::platform::get_env(name).value_or(std::string(fallback));
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Failure{FailureKind::kBadSetting, name};
    }
  }
  if (doorutil::has_control_code_point(value)) return Failure{FailureKind::kBadSetting, name};
  std::optional<std::string> text = doorutil::platform::drop_file_text(std::move(value));
  if (!text) {
    return Failure{FailureKind::kSettingCodePage, name, doorutil::platform::drop_file_code_page()};
  }
  return std::move(*text);
}

// The date DOOR.SYS derives the birth date from: today's local date, or the UTC date of
// SOURCE_DATE_EPOCH when it is set (the reproducible-builds convention), so that a run can be
// repeated byte for byte.
std::optional<std::int64_t> source_date_epoch() {
  if (const auto epoch = doorutil::platform::get_env(doorutil::env::kSourceDateEpoch)) {
    const bool digits = doorutil::all_digits(*epoch) && epoch->size() <= 18;
    if (digits) return doorutil::integer_value(*epoch);
  }
  return std::nullopt;
}

doorutil::Date drop_date() {
  if (const auto epoch = source_date_epoch()) return doorutil::utc_date(*epoch);
  return doorutil::platform::today();
}

// The run's clock, read once, in whole seconds: SOURCE_DATE_EPOCH when it is set.
std::int64_t drop_clock() {
  return source_date_epoch().value_or(doorutil::platform::now_seconds());
}

// The request to read the input that /I, /F and /N describe. Without /I, a layout a board
// announces in a setting (BBSDEV_DRP, DOORDROP_INI) is the file it names, when it does: only a
// name the layout's files have, read as from /I, so that the setting cannot name any other file
// to be read. The run's date and clock are looked up
// only where the input or, with `dated` and `clocked`, the output needs them.
Expected<doorutil::ReadRequest> read_request(const RunConfig& options,
                                             const doorutil::LayoutFacts& from, std::string& dir,
                                             bool dated = false, bool clocked = false) {
  doorutil::ReadRequest request;
  request.run = options;
  dir = doorutil::platform::prepare_directory(options.input);
  // The file a board announces, where the layout has a setting for it.
  if (from.announced_in != nullptr && !options.input_given) {
    const auto announced = doorutil::platform::get_env(from.announced_in);
    if (announced && !announced->empty()) {
      auto [directory, name] = doorutil::platform::split_file_path(*announced);
      if (!from.announced_name(name)) return Failure{from.bad_announcement, {}};
      dir = doorutil::platform::prepare_directory(std::move(directory));
      request.name = std::move(name);
    }
  }
  if (from.dated || dated) request.today = drop_date();
  if (from.clocked || clocked) request.clock = drop_clock();
  return request;
}

}  // namespace

doorutil::DropOptions drop_options(const RunConfig& options, const doorutil::DropRead& read,
                                   bool ansi, bool ansi_forced, doorutil::Date today,
                                   std::int64_t clock) {
  doorutil::DropOptions drop;
  drop.run = options;
  drop.ansi = ansi;
  // /N, else the node the input names, else 1; DORINFO names its node by the file read.
  drop.node = options.node_given || read.node == 0 ? options.node : read.node;
  drop.today = today;
  drop.input_lines = &read.lines;
  drop.input_line_count = read.line_count;
  drop.ansi_forced = ansi_forced;
  drop.clock = clock;
  drop.cp437 = options.cp437;
  // BBSDEV.DRP's UTF-8 goes to the other layouts in code page 437 when the door's screen is.
  if (options.from == doorutil::Layout::kBbsdev) {
    const std::string& charset = read.record.charset;
    drop.cp437 = drop.cp437 ||
                 doorutil::same_case_blind(charset, doorutil::Placeholders::kDefaultCharset) ||
                 doorutil::same_case_blind(charset, "cp437") || charset == "437";
  }
  return drop;
}

namespace {

// What a run writes: a layout of its own, or one a file describes.
struct Output {
  doorutil::Layout layout = doorutil::Layout::kChain;
  const doorutil::DescribedLayout* described = nullptr;
  doorutil::LayoutFacts facts = doorutil::layout_facts(layout);

  bool writes(doorutil::Value value) const {
    if (described == nullptr) return facts.line_of(value).has_value();
    return std::find(described->values.begin(), described->values.end(), value) !=
           described->values.end();
  }
  bool dated() const { return described != nullptr ? described->dated : facts.dated; }
  bool clocked() const { return described != nullptr ? described->clocked : facts.clocked; }
};

// The settings a run reads: those whose value the output has a line for and the input lacks,
// having no line for it or ending before that line. Only they are looked at, so a bad setting
// the run does not need never stops it.
using SettingValues = std::vector<std::optional<std::string>>;
Expected<SettingValues> settings_needed(const Output& out, const doorutil::LayoutFacts& in,
                                        std::size_t lines_read) {
  const std::span<const doorutil::Setting> all = doorutil::settings();
  SettingValues values(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const doorutil::Setting& s = all[i];
    if (!out.writes(s.value)) continue;
    const std::optional<int> carried = in.line_of(s.value);
    if (carried && static_cast<std::size_t>(*carried) <= lines_read) continue;
    auto value = setting(s.name, s.fallback);
    if (!value) return value.failure();
    values[i] = std::move(*value);
  }
  return values;
}

void apply_settings(SettingValues& values, doorutil::Record& record) {
  const std::span<const doorutil::Setting> all = doorutil::settings();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (values[i]) record.*all[i].field = std::move(*values[i]);
  }
}

// The layout a --layout file describes, read and parsed before anything else is read.
Expected<doorutil::DescribedLayout> described_layout(const std::string& path) {
  auto text = doorutil::read_layout_file(path);
  if (!text) return text.failure();
  auto parsed = doorutil::parse_layout(*text);
  if (auto* error = std::get_if<doorutil::LayoutError>(&parsed)) {
    return Failure{FailureKind::kBadLayout,
                   path,
                   static_cast<std::size_t>(error->line),
                   {},
                   std::move(error->what)};
  }
  return std::move(std::get<doorutil::DescribedLayout>(parsed));
}

// The input read, the settings applied, and what the run adds for the writers.
struct Converted {
  doorutil::DropRead read;
  doorutil::DropOptions drop;
  std::string input_dir;  // the directory read
  doorutil::ReadRequest request;
  // The values the writers take, derived where the read now lies.
  doorutil::DropValues values() const {
    doorutil::DropOptions o = drop;
    o.input_lines = &read.lines;
    return doorutil::derive_values(read.record, o);
  }
};

Expected<Converted> read_and_derive(const RunConfig& options, const Output& out,
                                    doorutil::Console& console) {
  using doorutil::Layout;
  std::string input;
  const doorutil::LayoutFacts from = doorutil::layout_facts(options.from);
  auto requested = read_request(options, from, input, out.dated(), out.clocked());
  if (!requested) return requested.failure();
  doorutil::ReadRequest request = std::move(*requested);
  // The lines as read go to a layout of lines written from a file of its own kind, or from one
  // whose texts are passed on as read; any other writer needs only their count (named values and
  // binary records are written from the values alone).
  const bool own_lines = out.layout == options.from && !out.facts.keyed && !out.facts.binary();
  request.keep_lines = out.described != nullptr || own_lines || from.exact;
  request.keep_bytes = options.read_back;
  // /A, ANSI or BBS, as opposed to what the input asks for.
  const bool ansi_forced = console.ansi_ok() != 0;

  // CHAIN.TXT's settings are checked before the file is read, so a bad setting is reported
  // before a missing file, as since the first release; another layout's once it is known what
  // the file lacks.
  const bool chain = options.from == Layout::kChain;
  std::optional<SettingValues> settings;
  if (chain) {
    auto needed = settings_needed(out, from, static_cast<std::size_t>(doorutil::kChainLines));
    if (!needed) return needed.failure();
    settings = std::move(*needed);
  }
  auto read = doorutil::read_drop_file(input, request, console);
  if (!read) return read.failure();
  if (!chain) {
    auto needed = settings_needed(out, from, read->line_count);
    if (!needed) return needed.failure();
    settings = std::move(*needed);
  }
  apply_settings(*settings, read->record);
  // --max-minutes lowers the time left; a time under the cap is written as it is.
  doorutil::Record& record = read->record;
  const std::int64_t cap = std::int64_t{options.max_minutes} * 60;
  const std::int64_t seconds = record.seconds_left.value_or(0);
  const bool capped =
      options.max_minutes > 0 && (seconds > cap || (seconds == cap && record.part_second));
  if (capped) {
    record.seconds_left = cap;
    record.part_second = false;
  }

  const doorutil::DropOptions drop = drop_options(options, *read, console.ansi_ok() != 0,
                                                  ansi_forced, request.today, request.clock);
  Converted c{std::move(*read), drop, input, request};
  c.drop.time_capped = capped;
  // Only a layout that writes it pays for the time zone.
  if (out.described == nullptr && out.facts.local_time) {
    c.drop.local_time = doorutil::platform::local_time_iso8601(request.clock);
  }
  return c;
}

std::optional<Failure> convert(const RunConfig& options, doorutil::Console& console,
                               std::string& written, int& node, DoorStart* door = nullptr) {
  std::optional<doorutil::DescribedLayout> described;
  if (options.layout) {
    auto parsed = described_layout(*options.layout);
    if (!parsed) return parsed.failure();
    described = std::move(*parsed);
  } else if (!options.out) {
    return Failure{FailureKind::kMissingKind, {}};
  }
  const Output out{options.out.value_or(doorutil::Layout::kChain),
                   described ? &*described : nullptr};
  const std::string output = doorutil::platform::prepare_directory(options.output);
  auto c = read_and_derive(options, out, console);
  if (!c) return c.failure();
  if (door != nullptr) {
    c->drop.input_lines = &c->read.lines;
    if (auto failure = prepare_door(options, c->read.record, c->drop, *door)) return failure;
  }
  const doorutil::DropValues values = c->values();
  node = values.options.node;
  if (door != nullptr && options.read_back) {
    ReadBackFiles& f = door->files;
    f.board = c->request;
    f.board_dir = c->input_dir;
    f.board_bytes = std::move(c->read.bytes);
    f.board_path = c->read.path;
    f.door_layout = out.layout;
    f.described = described.has_value();
    f.door_dir = output;
    f.door_name =
        doorutil::drop_file_name(out.layout, values.options.node, values.options.run.dorinfo_names);
    f.door_kind =
        doorutil::layout_name(out.layout, values.options.node, values.options.run.dorinfo_names);
    if (!described) f.door_content = doorutil::render(out.layout, values);
  }
  if (described) {
    return doorutil::write_drop_file(output, described->file_name,
                                     doorutil::render_layout(*described, values), &written);
  }
  return doorutil::create_drop_file(output, out.layout, values, &written);
}

// Explains the input drop file on standard output: as text with the platform's line ends, or as
// one JSON line. Reads no setting but the one that shows the password, and writes no file.
std::optional<Failure> explain(const RunConfig& options, RunMode mode,
                               doorutil::Terminal& terminal) {
  const bool show_password =
      doorutil::platform::get_env(doorutil::env::kShowPassword).value_or("") == "1";
  if (options.layout && mode == RunMode::kExplain) {
    // What the described layout takes from the input, as a conversion would write it.
    auto described = described_layout(*options.layout);
    if (!described) return described.failure();
    doorutil::Console quiet(terminal, false);
    auto c = read_and_derive(options, Output{doorutil::Layout::kChain, &*described}, quiet);
    if (!c) return c.failure();
    terminal.write_stdout(doorutil::explain_layout(*described, c->values(), *options.layout,
                                                   show_password,
                                                   doorutil::platform::text_line_end()));
    return std::nullopt;
  }
  std::string dir;
  auto requested = read_request(options, doorutil::layout_facts(options.from), dir);
  if (!requested) return requested.failure();
  doorutil::ReadRequest request = std::move(*requested);
  auto in = doorutil::read_for_explaining(dir, request);
  if (!in) return in.failure();
  in->show_password = show_password;
  const doorutil::Explanation e = doorutil::explain(std::move(*in));
  if (mode == RunMode::kJson) {
    terminal.write_stdout(doorutil::explain_json(e));
  } else {
    doorutil::write_explain_text(e, doorutil::platform::text_line_end(),
                                 [&](std::string_view piece) { terminal.write_stdout(piece); });
  }
  return std::nullopt;
}

// What a run did, for the log: the node it used and its outcome.
struct Outcome {
  int node = 1;
  std::string text;  // "ok PATH", "explained", or the message and the system's reason
};

// The other layouts' files beside a missing input, in the order a sysop most likely meant, and
// the /F that reads each: "There is a door32.sys: read it with /F3." for one, "There are
// door32.sys and chain.txt: read one with /F3 or /FW." for more.
std::string other_layout_hint(const RunConfig& options) {
  using doorutil::Layout;
  const std::string dir = doorutil::platform::prepare_directory(options.input);
  std::vector<std::string> names;
  std::vector<std::string> switches;
  for (const Layout layout : doorutil::layouts_by_likelihood()) {
    if (layout == options.from) continue;
    const doorutil::platform::InputOpen found = doorutil::platform::open_drop_file(
        dir, doorutil::drop_file_name(layout, options.node, options.dorinfo_names));
    if (found.missing) continue;
    names.push_back(doorutil::platform::split_file_path(found.path).second);
    // A layout without a letter is read by its name.
    const doorutil::LayoutFacts facts = doorutil::layout_facts(layout);
    switches.push_back(facts.letter != '\0' ? std::string("/F") + facts.letter
                                            : "--from=" + std::string(facts.name));
  }
  if (names.empty()) return {};
  if (names.size() == 1) {
    return "There is " + std::string(doorutil::article_for(names[0])) + " " + names[0] +
           ": read it with " + switches[0] + ".";
  }
  // "a, b and c"; "/F3, /FW or /FS".
  const auto listed = [](const std::vector<std::string>& items, const char* last) {
    std::string out = items[0];
    for (std::size_t i = 1; i < items.size(); ++i) {
      out += (i + 1 == items.size() ? std::string(" ") + last + " " : std::string(", ")) + items[i];
    }
    return out;
  };
  return "There are " + listed(names, "and") + ": read one with " + listed(switches, "or") + ".";
}

int run_once(std::span<const std::string_view> args, doorutil::Terminal& terminal,
             const CommandLine& command_line, Outcome& outcome) {
  const RunConfig& config = command_line.config;
  // Explaining keeps every message off standard output and plain: it is read by people and
  // scripts, and a mistyped switch must not put an escape sequence there.
  const RunMode mode = config.mode;
  const bool explaining = mode != RunMode::kConvert;
  doorutil::Console console(terminal, !explaining && doorutil::ansi_in_environment());
  if (doorutil::platform::get_env(doorutil::env::kNoColor).value_or("") != "") console.plain();
  const auto fail = [&](const Failure& f, bool screen_only = false) {
    outcome.text = logged(f);
    return report(f, console, screen_only);
  };
  outcome.node = config.node;
  if (command_line.failure && command_line.before_switches) {
    return fail(*command_line.failure, explaining);
  }
  if (config.action != Action::kRun) {
    console.print(config.action == Action::kHelp ? help_text() : version_text());
    outcome.text = "ok";
    return 0;
  }
  // /A takes effect where the walk met it, so also for a bad /N or /F after it.
  if (config.ansi && !explaining) console.add_env();
  if (command_line.failure) return fail(*command_line.failure);
  std::string written;
  std::optional<Failure> failure;
  std::optional<DoorStart> door;
  if (config.run) {
    // The door's command and program are checked before anything is read.
    failure = check_placeholders(config.door);
    if (!failure) {
      door = DoorStart{doorutil::platform::find_program(config.door[0]), {}, {}};
      if (door->program.state == doorutil::platform::Program::kUntrusted) {
        failure = Failure{FailureKind::kUntrustedProgram, door->program.path};
      }
    }
  }
  if (!failure) {
    failure = explaining ? explain(config, mode, terminal)
                         : convert(config, console, written, outcome.node, door ? &*door : nullptr);
  }
  if (!failure && door) {
    // The door is started on the file written; one that cannot start is reported with the
    // shell's status for it, and the file stays.
    const DoorEnded ended = start_door(config, *door, written, outcome.node);
    if (ended.failure) return fail(*ended.failure);
    outcome.text = "ran " + shell_quoted(config.door[0]) + " ok " + shell_quoted(written);
    if (config.read_back) outcome.text += " " + read_back_door(config, door->files, terminal);
    return ended.status;
  }
  if (!failure) {
    // The path as arguments are quoted, so that a space in it cannot blur the fields.
    outcome.text = explaining ? "explained" : "ok " + shell_quoted(written);
    return 0;
  }
  // A missing input beside another layout's file: the /F that reads it.
  if (failure->kind == FailureKind::kCantOpen && failure->missing && failure->detail.empty()) {
    failure->detail = other_layout_hint(config);
  }
  // A run with no arguments at all: where to start.
  if (failure->kind == FailureKind::kMissingKind && args.empty()) {
    failure->detail = "chainconv --help lists the switches.";
  }
  return fail(*failure);
}

}  // namespace

int run(std::span<const std::string_view> args, doorutil::Terminal& terminal) {
  SwitchRules rules;
  if (doorutil::platform::slash_arguments_may_be_paths()) {
    rules.slash_paths = true;
    rules.exists = &doorutil::platform::path_exists;
  }
  const CommandLine command_line = parse_command_line(args, rules);
  const std::optional<std::string>& log = command_line.config.log;
  Outcome outcome;
  int status = 0;
  try {
    status = run_once(args, terminal, command_line, outcome);
  } catch (const std::bad_alloc&) {
    // What the run held is freed on the way here; no file was put in place.
    doorutil::Console console(terminal, false);
    const Failure out_of_memory{FailureKind::kOutOfMemory, {}};
    outcome.text = message_of(out_of_memory).text;
    status = report(out_of_memory, console);
  }
  if (!log) return status;
  // The status the process ends with: a failed standard output counts, so the log says it too.
  status = terminal.final_status(status);
  // The log changes nothing else, the exit status included.
  const doorutil::platform::LogResult logged = doorutil::platform::append_log(
      *log, log_line(args.first(command_line.own), outcome.node, outcome.text, status));
  if (!logged.ok) {
    const std::string end(doorutil::platform::text_line_end());
    std::string text = "Could not log to '" + doorutil::plain_text(*log) + "'!" + end;
    if (!logged.reason.empty()) text += logged.reason + end;
    terminal.end_screen_line();
    terminal.write_screen(doorutil::ScreenAttr{}, text);
  }
  return status;
}

}  // namespace converter
