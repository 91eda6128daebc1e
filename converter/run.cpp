// One run: walk the switches, read the input drop file, write the chosen one.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "converter/converter.h"
#include "doorutil/drop_file.h"
#include "doorutil/environment.h"
#include "doorutil/explain.h"
#include "doorutil/platform.h"

namespace converter {
namespace {

using doorutil::Expected;
using doorutil::Failure;
using doorutil::FailureKind;

// A placeholder text the sysop may set in the environment. A control character is refused: a
// line break would split the drop file's line, a Ctrl-Z ends a DOS text file for many readers,
// and escape sequences do not belong in a drop file.
// A character the drop files' encoding lacks is refused too, after those.
Expected<std::string> setting(const char* name, std::string_view fallback) {
  std::string value = doorutil::platform::get_env(name).value_or(std::string(fallback));
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Failure{FailureKind::kBadSetting, name};
    }
  }
  std::optional<std::string> text = doorutil::platform::drop_file_text(std::move(value));
  if (!text) {
    return Failure{FailureKind::kSettingCodePage, name, doorutil::platform::drop_file_code_page()};
  }
  return std::move(*text);
}

doorutil::Layout layout_of(OutputKind kind) {
  using doorutil::Layout;
  switch (kind) {
    case OutputKind::kCallinfo:
      return Layout::kCallinfo;
    case OutputKind::kDorinfo:
      return Layout::kDorinfo;
    case OutputKind::kDoorSys:
      return Layout::kDoorSys;
    case OutputKind::kDoor32:
      return Layout::kDoor32;
    case OutputKind::kChain:
    case OutputKind::kNone:
      break;
  }
  return Layout::kChain;
}

// The date DOOR.SYS derives the birth date from: today's local date, or the UTC date of
// SOURCE_DATE_EPOCH when it is set (the reproducible-builds convention), so that a run can be
// repeated byte for byte.
doorutil::Date drop_date() {
  if (const auto epoch = doorutil::platform::get_env(doorutil::env::kSourceDateEpoch)) {
    const bool digits = !epoch->empty() && epoch->size() <= 18 &&
                        epoch->find_first_not_of("0123456789") == std::string::npos;
    if (digits) return doorutil::utc_date(doorutil::integer_value(*epoch));
  }
  return doorutil::platform::today();
}

}  // namespace

doorutil::DropOptions drop_options(const Options& options, const doorutil::DropRead& read,
                                   bool ansi, bool ansi_forced, doorutil::Date today) {
  doorutil::DropOptions drop;
  drop.ansi = ansi;
  drop.alias = options.alias;
  drop.kit = options.kit;
  // /N, else the node the input names, else 1; DORINFO names its node by the file read.
  drop.node = options.node_given || read.node == 0 ? options.node : read.node;
  drop.today = today;
  drop.input = options.from;
  drop.input_lines = &read.lines;
  drop.node_given = options.node_given;
  drop.ansi_forced = ansi_forced;
  return drop;
}

namespace {

// A setting that fills a value the input lacks, in the order they are checked.
struct Setting {
  doorutil::Value value;
  const char* name;
  std::string_view fallback;
  std::string doorutil::ChainRecord::*field;
};
constexpr std::array<Setting, 5> kSettings = {{
    {doorutil::Value::kCity, doorutil::env::kCity, doorutil::Placeholders::kDefaultCity,
     &doorutil::ChainRecord::citystate},
    {doorutil::Value::kPassword, doorutil::env::kPassword, doorutil::Placeholders::kDefaultPassword,
     &doorutil::ChainRecord::password},
    {doorutil::Value::kPhone, doorutil::env::kPhone, doorutil::Placeholders::kDefaultPhone,
     &doorutil::ChainRecord::phone},
    {doorutil::Value::kBoardName, doorutil::env::kBoard, "", &doorutil::ChainRecord::sysname},
    {doorutil::Value::kSysopName, doorutil::env::kSysop, "", &doorutil::ChainRecord::syssysop},
}};

// The settings a run reads: those whose value the output has a line for and the input lacks,
// having no line for it or ending before that line. Only they are looked at, so a bad setting
// the run does not need never stops it.
using SettingValues = std::array<std::optional<std::string>, kSettings.size()>;
Expected<SettingValues> settings_needed(doorutil::Layout out, doorutil::Layout in,
                                        std::size_t lines_read) {
  SettingValues values;
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const Setting& s = kSettings[i];
    if (!doorutil::value_line(out, s.value)) continue;
    const std::optional<int> carried = doorutil::value_line(in, s.value);
    if (carried && static_cast<std::size_t>(*carried) <= lines_read) continue;
    auto value = setting(s.name, s.fallback);
    if (!value) return value.failure();
    values[i] = std::move(*value);
  }
  return values;
}

void apply_settings(SettingValues& values, doorutil::ChainRecord& record) {
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    if (values[i]) record.*kSettings[i].field = std::move(*values[i]);
  }
}

std::optional<Failure> convert(const Options& options, doorutil::Console& console) {
  using doorutil::Layout;
  if (options.out == OutputKind::kNone) return Failure{FailureKind::kMissingKind, {}};
  const Layout layout = layout_of(options.out);
  const std::string input = doorutil::platform::prepare_directory(options.input);
  const std::string output = doorutil::platform::prepare_directory(options.output);
  // /A, ANSI or BBS, as opposed to what the input asks for.
  const bool ansi_forced = console.ansi_ok() != 0;

  doorutil::ReadRequest request;
  request.layout = options.from;
  request.node = options.node;
  request.alias = options.alias;
  // Only DOOR.SYS carries a date; the other layouts do not pay for the look-up.
  const bool dated = layout == Layout::kDoorSys || options.from == Layout::kDoorSys;
  if (dated) request.today = drop_date();

  // CHAIN.TXT's settings are checked before it is read, as they always were; another layout's
  // once it is known what the file lacks.
  const bool chain = options.from == Layout::kChain;
  std::optional<SettingValues> settings;
  if (chain) {
    auto needed =
        settings_needed(layout, options.from, static_cast<std::size_t>(doorutil::kChainLines));
    if (!needed) return needed.failure();
    settings = std::move(*needed);
  }
  auto read = doorutil::read_drop_file(input, request, console);
  if (!read) return read.failure();
  if (!chain) {
    auto needed = settings_needed(layout, options.from, read->lines.size());
    if (!needed) return needed.failure();
    settings = std::move(*needed);
  }
  apply_settings(*settings, read->record);

  const doorutil::DropOptions drop =
      drop_options(options, *read, console.ansi_ok() != 0, ansi_forced, request.today);
  return doorutil::create_drop_file(output, layout, doorutil::derive_values(read->record, drop));
}

// Explains the input drop file on standard output: as text with the platform's line ends, or as
// one JSON line. Reads no setting but the one that shows the password, and writes no file.
std::optional<Failure> explain(const Options& options, RunMode mode, doorutil::Terminal& terminal) {
  doorutil::ReadRequest request;
  request.layout = options.from;
  request.node = options.node;
  request.alias = true;
  if (options.from == doorutil::Layout::kDoorSys) request.today = drop_date();
  auto in =
      doorutil::read_for_explaining(doorutil::platform::prepare_directory(options.input), request);
  if (!in) return in.failure();
  in->node = options.node;
  in->node_given = options.node_given;
  in->show_password = doorutil::platform::get_env(doorutil::env::kShowPassword).value_or("") == "1";
  const doorutil::Explanation e = doorutil::explain(std::move(*in));
  terminal.write_stdout(mode == RunMode::kJson
                            ? doorutil::explain_json(e)
                            : doorutil::explain_text(e, doorutil::platform::text_line_end()));
  return std::nullopt;
}

}  // namespace

int run(std::span<const std::string_view> args, doorutil::Terminal& terminal) {
  // Explaining keeps every message off standard output and plain: it is read by people and
  // scripts, and a mistyped switch must not put an escape sequence there.
  const RunMode mode = run_mode(args);
  const bool explaining = mode != RunMode::kConvert;
  doorutil::Console console(terminal, !explaining && doorutil::ansi_in_environment());
  SwitchRules rules;
  if (doorutil::platform::slash_arguments_may_be_paths()) {
    rules.slash_paths = true;
    rules.exists = &doorutil::platform::path_exists;
  }
  const Walk walk = walk_switches(args, rules);
  switch (walk.end) {
    case WalkEnd::kHelp:
      console.print(kHelpText);
      return 0;
    case WalkEnd::kVersion:
      console.print(kVersionText);
      return 0;
    case WalkEnd::kSwitchNotFound:
      return report(Failure{FailureKind::kSwitchNotFound, walk.argument}, console, explaining);
    case WalkEnd::kBadNode:
    case WalkEnd::kBadInputKind:
    case WalkEnd::kRun:
      break;
  }
  // /A takes effect where the walk met it, so also for a bad /N or /F after it.
  if (walk.options.ansi && !explaining) console.add_env();
  if (walk.end == WalkEnd::kBadNode) return report(Failure{FailureKind::kBadNode, {}}, console);
  if (walk.end == WalkEnd::kBadInputKind) {
    return report(Failure{FailureKind::kBadInputKind, {}}, console);
  }
  const std::optional<Failure> failure =
      explaining ? explain(walk.options, mode, terminal) : convert(walk.options, console);
  return failure ? report(*failure, console) : 0;
}

}  // namespace converter
