// Colours: a PC text screen's attributes and the ANSI colour table, rendered as pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doorutil {

// A console attribute as the PC text screen has it: only the low four bits of the foreground
// and the low three bits of the background take effect, and any non-zero blink value blinks.
struct ScreenAttr {
  int fore = 7;  // 0..15, bit 3 is "bright"
  int back = 0;  // 0..7
  bool blink = false;

  static ScreenAttr from(int fore, int back, int blink) {
    return ScreenAttr{fore & 0x0F, back & 0x07, blink != 0};
  }
  bool operator==(const ScreenAttr&) const = default;
};

// The ANSI colour table entry for (fore, back, blink) with `text` in place of its "%s", or
// nothing when any of the three is out of range (foreground 0..15, background 0..7, blink 0/1).
std::optional<std::string> get_ansi_text(int fore, int back, int blink, std::string_view text);

// The SGR sequence that sets a console attribute on a terminal, and the one that resets it.
std::string screen_sgr(ScreenAttr attr);
inline constexpr std::string_view kSgrReset = "\x1B[0m";

// The Windows console attribute for a screen attribute: foreground | background << 4. The
// console has no blink, so blink is dropped.
int console_attribute(ScreenAttr attr);

}  // namespace doorutil
