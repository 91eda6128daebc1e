// One run: walk the switches, read CHAIN.TXT, write the chosen drop file.
#include <optional>
#include <string>

#include "converter/converter.h"
#include "doorutil/chain.h"
#include "doorutil/environment.h"
#include "doorutil/platform.h"

namespace converter {
namespace {

using doorutil::Expected;
using doorutil::Failure;
using doorutil::FailureKind;

// A placeholder text the sysop may set in the environment. A control character is refused: a
// line break would split the drop file's line, a Ctrl-Z ends a DOS text file for many readers,
// and escape sequences do not belong in a drop file.
// A character the drop files' encoding lacks is refused the same way.
Expected<std::string> setting(const char* name, std::string_view fallback) {
  std::string value = doorutil::platform::get_env(name).value_or(std::string(fallback));
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Failure{FailureKind::kBadSetting, name};
    }
  }
  std::optional<std::string> text = doorutil::platform::drop_file_text(std::move(value));
  if (!text) return Failure{FailureKind::kBadSetting, name};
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

std::optional<Failure> convert(const Options& options, doorutil::Console& console) {
  using doorutil::Layout;
  using doorutil::Placeholders;
  if (options.out == OutputKind::kNone) return Failure{FailureKind::kMissingKind, {}};
  const Layout layout = layout_of(options.out);
  const std::string input = doorutil::platform::prepare_directory(options.input);
  const std::string output = doorutil::platform::prepare_directory(options.output);

  // Only the settings that the chosen file carries are looked at.
  const bool uses_city =
      layout == Layout::kCallinfo || layout == Layout::kDorinfo || layout == Layout::kDoorSys;
  const bool uses_login = layout == Layout::kCallinfo || layout == Layout::kDoorSys;
  std::string city(Placeholders::kDefaultCity);
  doorutil::DropOptions drop;
  if (uses_city) {
    auto value = setting(doorutil::env::kCity, Placeholders::kDefaultCity);
    if (!value) return value.failure();
    city = std::move(*value);
  }
  if (uses_login) {
    auto password = setting(doorutil::env::kPassword, Placeholders::kDefaultPassword);
    if (!password) return password.failure();
    auto phone = setting(doorutil::env::kPhone, Placeholders::kDefaultPhone);
    if (!phone) return phone.failure();
    drop.placeholders.password = std::move(*password);
    drop.placeholders.phone = std::move(*phone);
  }

  const auto record = doorutil::readchain(input, options.alias, std::move(city), console);
  if (!record) return record.failure();
  drop.ansi = console.ansi_ok() != 0;
  drop.alias = options.alias;
  drop.kit = options.kit;
  drop.node = options.node;
  // Only DOOR.SYS carries a date; the other layouts do not pay for the look-up.
  if (layout == Layout::kDoorSys) drop.today = drop_date();
  return doorutil::create_drop_file(output, layout, doorutil::derive_values(*record, drop));
}

}  // namespace

int run(std::span<const std::string_view> args, doorutil::Terminal& terminal) {
  doorutil::Console console(terminal, doorutil::ansi_in_environment());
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
      return report(Failure{FailureKind::kSwitchNotFound, walk.argument}, console);
    case WalkEnd::kBadNode:
    case WalkEnd::kRun:
      break;
  }
  // /A takes effect where the walk met it, so also for a bad /N after it.
  if (walk.options.ansi) console.add_env();
  if (walk.end == WalkEnd::kBadNode) return report(Failure{FailureKind::kBadNode, {}}, console);
  const std::optional<Failure> failure = convert(walk.options, console);
  return failure ? report(*failure, console) : 0;
}

}  // namespace converter
