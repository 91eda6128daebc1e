// The ANSI colour table, and the console attribute as an SGR sequence and a Windows attribute.
#include "doorutil/colour.h"

#include <array>
#include <string>

namespace doorutil {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI colour order.
constexpr std::array<int, 8> kAnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sequence(std::string_view params) {
  std::string s = "\x1B[";
  s += params;
  s += 'm';
  return s;
}

}  // namespace

std::optional<std::string> get_ansi_text(int fore, int back, int blink, std::string_view text) {
  if (fore < 0 || fore > 15 || back < 0 || back > 7 || blink < 0 || blink > 1) return std::nullopt;
  const bool bright = fore >= 8;
  const int f = 30 + kAnsiIndex[static_cast<std::size_t>(fore % 8)];
  std::string params;
  std::string entry;
  if (back == 0) {
    params = "0";
    if (bright) params += ";1";
    if (blink) params += ";5";
    if (f != 37) params += ";" + std::to_string(f);
    entry = sequence(params);
    entry += text;
    entry += kSgrReset;
    return entry;
  }
  const std::string b = std::to_string(40 + kAnsiIndex[static_cast<std::size_t>(back)]);
  if (!blink) {
    params = bright ? "1" : "0";
  } else if (!bright) {
    params = "0;5";
  } else if (fore == 8) {
    params = "1;5";
  } else {
    params = "0;1;5";
  }
  params += ";" + std::to_string(f) + ";" + b;
  entry = sequence(params);
  entry += text;
  entry += "\x1B[40m";
  entry += sequence(b);
  entry += kSgrReset;
  return entry;
}

std::string screen_sgr(ScreenAttr attr) {
  const int index = kAnsiIndex[static_cast<std::size_t>(attr.fore & 7)];
  const int fore = ((attr.fore & 8) ? 90 : 30) + index;
  const int back = 40 + kAnsiIndex[static_cast<std::size_t>(attr.back & 7)];
  std::string params = "0";
  if (attr.blink) params += ";5";
  params += ";" + std::to_string(fore) + ";" + std::to_string(back);
  return sequence(params);
}

int console_attribute(ScreenAttr attr) {
  // The PC colour order is the console's own bit order: blue 1, green 2, red 4, bright 8.
  return (attr.fore & 0x0F) | ((attr.back & 0x07) << 4);
}

}  // namespace doorutil
