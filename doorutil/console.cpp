// The console of one run: ANSI mode and the routines that print through it.
#include "doorutil/console.h"

#include <string>

#include "doorutil/environment.h"
#include "doorutil/platform.h"

namespace doorutil {

bool ansi_in_environment() {
  return platform::get_env(env::kAnsi).has_value() || platform::get_env(env::kBbs).has_value();
}

void Console::print(std::string_view s) {
  terminal_.write_stdout(dos_text(s));
}

void Console::screen_plain(std::string_view s) {
  // Ends any open line first, so that the text starts on a line of its own.
  terminal_.end_screen_line();
  terminal_.write_screen(ScreenAttr{}, s);
}

// Out-of-range colours differ by mode: get_ansi prints nothing for foreground 17, while
// ScreenAttr::from masks it to 1 and the text still appears.
void Console::prt(int fore, int back, int blink, std::string_view s) {
  if (ansi_) {
    get_ansi(fore, back, blink, s);
    return;
  }
  terminal_.write_screen(ScreenAttr::from(fore, back, blink), s);
}

void Console::get_ansi(int fore, int back, int blink, std::string_view s) {
  // The table lookup runs even when plain_ is set, so out-of-range colours drop the text there
  // too.
  if (auto entry = get_ansi_text(fore, back, blink, s)) print(plain_ ? std::string(s) : *entry);
}

std::string dos_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace doorutil
