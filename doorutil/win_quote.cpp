// Windows command lines: the C runtime's quoting and cmd.exe's.
#include "doorutil/win_quote.h"

namespace doorutil {

std::string runtime_quoted(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(arg);
  }
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal but before a quote, where each one counts twice.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::optional<std::string> batch_command(std::string_view script,
                                         std::span<const std::string> args) {
  // /s: the outer quotes around the whole command are the ones cmd.exe strips.
  std::string out = "/d /e:on /v:off /s /c \"";
  const auto add = [&](std::string_view arg) {
    if (arg.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    out += '"';
    for (char c : arg) {
      if (c == '"') {
        out += "\"\"";
      } else if (c == '%') {
        // A "%" and then a variable's name would be expanded: the expansion of an empty
        // substring keeps the name from following the "%".
        out += "%%cd:~,%";
      } else {
        out += c;
      }
    }
    out += '"';
    return true;
  };
  if (!add(script)) return std::nullopt;
  for (const std::string& arg : args) {
    out += ' ';
    if (!add(arg)) return std::nullopt;
  }
  return out + "\"";
}

}  // namespace doorutil
