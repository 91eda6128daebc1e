// The one place where a failure becomes its message and the process's exit status.
#include <string>

#include "converter/converter.h"
#include "doorutil/platform.h"

namespace converter {

using doorutil::FailureKind;

Message message_of(const doorutil::Failure& failure) {
  // What came from an argument or a file is shown as plain text: no byte of it can end the line,
  // forge another, or reach the sysop's terminal as a control.
  const std::string quoted = "'" + doorutil::plain_text(failure.subject) + "'";
  const std::string detail = doorutil::plain_text(failure.detail);
  const std::string kind = "Not " + std::string(doorutil::article_for(failure.layout)) + " " +
                           failure.layout + ": " + quoted;
  switch (failure.kind) {
    case FailureKind::kSwitchNotFound:
      return {"Switch not found " + quoted + "!", 1, Message::kStdout};
    case FailureKind::kMissingKind:
      return {"Output Door Type not specified!", 1, Message::kScreen, true};
    case FailureKind::kBadNode:
      return {"Node must be a number from 1 to 999!", 1};
    case FailureKind::kBadInputKind:
      return {"Input Door Type must be one of " + doorutil::switch_letters(", ") + "!", 1};
    case FailureKind::kBadLayoutName:
      return {failure.subject + " must name a layout: " + doorutil::layout_names(", ") + "!", 1};
    case FailureKind::kBadDoordropIni:
      return {"DOORDROP_INI must name a .INI file!", 1};
    case FailureKind::kBadDorinfoNames:
      return {"--dorinfo-names must be opendoors, quickbbs, synchronet, enigma or one!", 1};
    case FailureKind::kBadDosPath:
      return {"--dos-path must be /prefix=D:\\path!", 1};
    case FailureKind::kBadMaxMinutes:
      return {"--max-minutes must be a number from 1 to 32767!", 1};
    case FailureKind::kBadComm:
      return {"--comm must be stdio, socket:N, serial:N or connect:PORT!", 1};
    case FailureKind::kCantOpen:
      return {"Can't Open " + quoted + "!", 1};
    case FailureKind::kTooFewLines:
      return {kind + " has only " + std::to_string(failure.count) +
                  (failure.count == 1 ? " line!" : " lines!"),
              1};
    case FailureKind::kTooShort:
      return {kind + " has only " + std::to_string(failure.count) +
                  (failure.count == 1 ? " byte" : " bytes") + " of the " + detail + " it needs!",
              1};
    case FailureKind::kUtf16:
      return {kind + " is UTF-16 text!", 1};
    case FailureKind::kNotUtf8:
      return {kind + " is not UTF-8 text!", 1};
    case FailureKind::kBadVersion:
      return {kind + " is version " + detail + "!", 1};
    case FailureKind::kBadLayout:
      return {
          "Bad layout " + quoted + " line " + std::to_string(failure.count) + ": " + detail + "!",
          1};
    case FailureKind::kBothLayouts:
      return {"Give either --layout or an output kind, not both!", 1};
    case FailureKind::kCouldNotOpen:
      return {"Could not open " + quoted + "!", 1, Message::kScreen, true};
    case FailureKind::kBadSetting:
      return {failure.subject + " must not contain control characters!", 1};
    case FailureKind::kSettingCodePage:
      return {failure.subject + " holds a character that code page " +
                  std::to_string(failure.count) + " lacks!",
              1};
    case FailureKind::kWriteFailed:
      // The old file is still in place.
      return {"Could not write " + quoted + "!", 255};
    case FailureKind::kUntrustedLayout:
      return {"Layout file " + quoted + " can be changed by others!", 1};
    case FailureKind::kBadBbsdevDrp:
      return {"BBSDEV_DRP must name a BBSDEV.DRP!", 1};
    case FailureKind::kOutOfMemory:
      // Nothing was put in place: every old file is as it was.
      return {"Out of memory!", 255};
    case FailureKind::kRunNeedsCommand:
      return {"--run needs -- and the door's command!", 1};
    case FailureKind::kRunNotConverting:
      return {"--run cannot be given with --explain or --json!", 1};
    case FailureKind::kConnectNeedsRun:
      return {"--comm=connect needs --run!", 1};
    case FailureKind::kBadConnectTimeout:
      return {"--connect-timeout must be a number from 1 to 600!", 1};
    case FailureKind::kBadPlaceholder:
      return {"Unknown placeholder " + quoted + " in the door's command!", 1};
    case FailureKind::kFdNeedsConnection:
      return {"{fd} needs a connection: give --comm!", 1};
    case FailureKind::kNotASocket:
      return {"socket " + failure.subject + " is not an open socket!", 1};
    case FailureKind::kCouldNotConnect:
      return {"Could not connect to " + failure.subject + "!", 1};
    case FailureKind::kUntrustedProgram:
      return {"Door program " + quoted + " can be changed by others!", 1};
    case FailureKind::kReadBackNeedsRun:
      return {"--read-back needs --run!", 1};
    case FailureKind::kCouldNotStart:
      // As shells give it: 127 for a program not found, 126 for one that cannot be run.
      return {"Could not start " + quoted + "!", static_cast<int>(failure.count)};
  }
  return {"", 1};
}

std::string logged(const doorutil::Failure& failure) {
  const std::string text = message_of(failure).text;
  return failure.reason.empty() ? text : text + " (" + failure.reason + ")";
}

std::string second_line(const doorutil::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kSwitchNotFound:
    case FailureKind::kMissingKind:
      return doorutil::plain_text(failure.detail);
    case FailureKind::kCantOpen:
      // Beside a missing input, the other layout's file; else why it could not be opened.
      if (failure.missing || !failure.detail.empty()) return doorutil::plain_text(failure.detail);
      return failure.reason;
    case FailureKind::kCouldNotOpen:
    case FailureKind::kWriteFailed:
    case FailureKind::kCouldNotConnect:
    case FailureKind::kCouldNotStart:
      return failure.reason;
    default:
      return {};
  }
}

int report(const doorutil::Failure& failure, doorutil::Console& console, bool screen_only) {
  constexpr int kRed = 4;
  constexpr int kBlack = 0;
  constexpr int kGrey = 7;
  const Message m = message_of(failure);
  const std::string second = second_line(failure);
  const std::string end(doorutil::platform::text_line_end());
  // In ANSI mode the caller's screen gets the message on standard output, and standard error,
  // which a board may log, gets it plain.
  if (console.ansi_ok() != 0)
    console.screen_plain(m.text + end + (second.empty() ? "" : second + end));
  if (m.channel == Message::kStdout && !screen_only) {
    console.print(m.text + "\r\n");
    if (!second.empty()) console.print(second + "\r\n");
    return m.status;
  }
  const int colour = m.channel == Message::kStdout ? kGrey : kRed;
  console.prt(colour, kBlack, m.blink ? 1 : 0, m.text);
  // The screen's lines end as the platform's text does; standard output's in ANSI mode are
  // CR LF, as every line written there.
  if (!second.empty())
    console.prt(kGrey, kBlack, 0, (console.ansi_ok() != 0 ? "\n" : end) + second);
  return m.status;
}

}  // namespace converter
