// The one place where a failure becomes its message and the process's exit status.
#include <string>

#include "converter/converter.h"

namespace converter {

using doorutil::FailureKind;

int report(const doorutil::Failure& failure, doorutil::Console& console, bool screen_only) {
  constexpr int kRed = 4;
  constexpr int kBlack = 0;
  const std::string quoted = "'" + failure.subject + "'";
  switch (failure.kind) {
    case FailureKind::kSwitchNotFound:
      if (screen_only) {
        console.prt(7, kBlack, 0, "Switch not found " + quoted + "!");
      } else {
        console.print("Switch not found " + quoted + "!\r\n");
      }
      return 1;
    case FailureKind::kMissingKind:
      console.prt(kRed, kBlack, 1, "Output Door Type not specified!");
      return 1;
    case FailureKind::kBadNode:
      console.prt(kRed, kBlack, 0, "Node must be a number from 1 to 999!");
      return 1;
    case FailureKind::kBadInputKind:
      console.prt(kRed, kBlack, 0, "Input Door Type must be one of W, C, D, S, 3, B, T, P, R!");
      return 1;
    case FailureKind::kBadComm:
      console.prt(kRed, kBlack, 0, "--comm must be stdio, socket:N or serial:N!");
      return 1;
    case FailureKind::kCantOpen:
      console.prt(kRed, kBlack, 0, "Can't Open " + quoted + "!");
      return 1;
    case FailureKind::kTooFewLines: {
      const std::string lines =
          std::to_string(failure.count) + (failure.count == 1 ? " line" : " lines");
      console.prt(kRed, kBlack, 0,
                  "Not a " + failure.layout + ": " + quoted + " has only " + lines + "!");
      return 1;
    }
    case FailureKind::kUtf16:
      console.prt(kRed, kBlack, 0, "Not a " + failure.layout + ": " + quoted + " is UTF-16 text!");
      return 1;
    case FailureKind::kBadLayout:
      console.prt(kRed, kBlack, 0,
                  "Bad layout " + quoted + " line " + std::to_string(failure.count) + ": " +
                      failure.detail + "!");
      return 1;
    case FailureKind::kBothLayouts:
      console.prt(kRed, kBlack, 0, "Give either --layout or an output kind, not both!");
      return 1;
    case FailureKind::kNotUtf8:
      console.prt(kRed, kBlack, 0,
                  "Not a " + failure.layout + ": " + quoted + " is not UTF-8 text!");
      return 1;
    case FailureKind::kBadVersion:
      console.prt(
          kRed, kBlack, 0,
          "Not a " + failure.layout + ": " + quoted + " is version " + failure.detail + "!");
      return 1;
    case FailureKind::kCouldNotOpen:
      console.prt(kRed, kBlack, 1, "Could not open " + quoted + "!");
      return 1;
    case FailureKind::kBadSetting:
      console.prt(kRed, kBlack, 0, failure.subject + " must not contain control characters!");
      return 1;
    case FailureKind::kSettingCodePage:
      console.prt(kRed, kBlack, 0,
                  failure.subject + " holds a character that code page " +
                      std::to_string(failure.count) + " lacks!");
      return 1;
    case FailureKind::kWriteFailed:
      // The old file is still in place.
      console.prt(kRed, kBlack, 0, "Could not write " + quoted + "!");
      return 255;
  }
  return 1;
}

}  // namespace converter
