// The program's terminal: standard output as given, the screen on standard error.
#include "doorutil/console.h"
#include "doorutil/environment.h"
#include "doorutil/platform.h"

namespace doorutil {

bool use_colour(bool is_terminal, const std::optional<std::string>& no_color,
                const std::optional<std::string>& term) {
  // NO_COLOR counts only when it holds something.
  return is_terminal && no_color.value_or("").empty() && term.value_or("") != "dumb";
}

SystemTerminal::SystemTerminal()
    : colour_(use_colour(platform::stderr_is_terminal(), platform::get_env(env::kNoColor),
                         platform::terminal_type())) {}

void SystemTerminal::write_stdout(std::string_view bytes) {
  if (!platform::write_stdout(bytes)) stdout_failed_ = true;
}

void SystemTerminal::write_screen(ScreenAttr attr, std::string_view text) {
  if (text.empty()) return;
  platform::write_screen(attr, text, colour_);
  screen_mid_line_ = text.back() != '\n';
}

void SystemTerminal::end_screen_line() {
  // The platform's line end, as standard output's lines end.
  if (screen_mid_line_) {
    platform::write_stderr(platform::text_line_end());
    screen_mid_line_ = false;
  }
}

int SystemTerminal::final_status(int status) const {
  return stdout_failed_ && status == 0 ? 255 : status;
}

int SystemTerminal::finish(int status) {
  end_screen_line();
  return final_status(status);
}

}  // namespace doorutil
