// One run: walk the switches, read CHAIN.TXT, write the chosen drop file.
#include <optional>
#include <string>

#include "converter/converter.h"
#include "doorutil/chain.h"
#include "doorutil/platform.h"

namespace converter {
namespace {

using doorutil::Expected;
using doorutil::Failure;
using doorutil::FailureKind;

// A placeholder text the sysop may set in the environment. A control character is refused: a
// line break would split the drop file's line, a Ctrl-Z ends a DOS text file for many readers,
// and escape sequences do not belong in a drop file.
Expected<std::string> setting(const char* name, std::string_view fallback) {
  std::string value = doorutil::platform::get_env(name).value_or(std::string(fallback));
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Failure{FailureKind::kBadSetting, name};
    }
  }
  return value;
}

std::optional<Failure> convert(const Options& options, doorutil::Console& console) {
  using doorutil::Placeholders;
  if (options.out == OutputKind::kNone) return Failure{FailureKind::kMissingKind, {}};
  const std::string input = doorutil::platform::prepare_directory(options.input);
  const std::string output = doorutil::platform::prepare_directory(options.output);

  // Only the settings that the chosen file carries are looked at.
  const bool callinfo = options.out == OutputKind::kCallinfo;
  std::string city(Placeholders::kDefaultCity);
  Placeholders placeholders;
  if (options.out != OutputKind::kChain) {
    auto value = setting("CHAINCONV_CITY", Placeholders::kDefaultCity);
    if (!value) return value.failure();
    city = std::move(*value);
  }
  if (callinfo) {
    auto password = setting("CHAINCONV_PASSWORD", Placeholders::kDefaultPassword);
    if (!password) return password.failure();
    auto phone = setting("CHAINCONV_PHONE", Placeholders::kDefaultPhone);
    if (!phone) return phone.failure();
    placeholders.password = std::move(*password);
    placeholders.phone = std::move(*phone);
  }

  const auto record = doorutil::readchain(input, options.alias, std::move(city), console);
  if (!record) return record.failure();
  switch (options.out) {
    case OutputKind::kChain:
      return doorutil::create_chain(output, *record);
    case OutputKind::kCallinfo:
      return doorutil::create_callinfo(output, *record, placeholders, console);
    case OutputKind::kDorinfo:
      return doorutil::create_dorinfo1(output, *record, console);
    case OutputKind::kNone:
      break;
  }
  return std::nullopt;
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
    case WalkEnd::kSwitchNotFound:
      return report(Failure{FailureKind::kSwitchNotFound, walk.argument}, console);
    case WalkEnd::kRun:
      break;
  }
  if (walk.options.ansi) console.add_env();
  const std::optional<Failure> failure = convert(walk.options, console);
  return failure ? report(*failure, console) : 0;
}

}  // namespace converter
