// A failure travels up as a value; the converter turns it into its message and exit status in
// one place (converter/report.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace doorutil {

enum class FailureKind {
  kSwitchNotFound,   // a plain argument where a switch belongs; `subject` is the argument
  kMissingKind,      // no output kind switch, nor --layout, on the command line
  kBadNode,          // a /N without a node number from 1 to 999
  kBadInputKind,     // a /F without one of the input kinds
  kBadLayoutName,    // a --from or --to that names no layout; `subject` is the option's name
  kBadDoordropIni,   // a DOORDROP_INI that does not name a .INI file
  kBadDorinfoNames,  // a --dorinfo-names that names no rule
  kCantOpen,         // the input cannot be opened or read; `subject` is the path
  kTooFewLines,      // the input has too few lines; `subject` is the path, `count` the lines
  kTooShort,         // a binary input has too few bytes: `count` of the `detail` it needs
  kUtf16,            // the input is UTF-16 text; `subject` is the path
  kNotUtf8,          // a BBSDEV.DRP is not UTF-8 text, or has a byte order mark
  kBadVersion,       // a BBSDEV.DRP's major version is not 1; `detail` is its line 1
  kBadComm,          // a --comm that is not stdio, socket:N, serial:N or connect:PORT
  kBadDosPath,       // a --dos-path that is not /prefix=D:\path
  kBadMaxMinutes,    // a --max-minutes that is not 1 to 32767
  kBadLayout,        // a --layout file that is no layout; `subject`, line `count`, `detail`
  kBothLayouts,      // --layout and an output kind switch
  kCouldNotOpen,     // an output file cannot be created; `subject` is the path
  kWriteFailed,      // an output file could not be written, closed or put in place
  kBadSetting,       // a placeholder setting holds a control character; `subject` is its name
  kSettingCodePage,  // a setting holds a character the drop files' code page (`count`) lacks
  kUntrustedLayout,  // a --layout file others could change; `subject` is the path
  kBadBbsdevDrp,     // BBSDEV_DRP names a file that is not a BBSDEV.DRP
  kOutOfMemory,      // the run ran out of memory
  // Starting the door (--run).
  kRunNeedsCommand,    // --run without "--" and a command after it
  kRunNotConverting,   // --run beside --explain or --json
  kConnectNeedsRun,    // --comm=connect without --run
  kBadConnectTimeout,  // a --connect-timeout that is not 1 to 600
  kBadPlaceholder,     // an unknown {name} in the door's command; `subject` is "{name}"
  kFdNeedsConnection,  // {fd} where the caller has no descriptor or handle
  kNotASocket,         // a socket handed to the door that is not an open one; `subject` is N
  kCouldNotConnect,    // --comm=connect failed; `subject` is ADDRESS:PORT, `reason` why
  kUntrustedProgram,   // the door's program could be changed by others; `subject` is the path
  kCouldNotStart,      // the door's program was not found (`count` 127) or could not be run
                       // (126); `subject` is the program as given, `reason` why
  kReadBackNeedsRun,   // --read-back without --run
};

struct Failure {
  FailureKind kind;
  std::string subject;
  std::size_t count = 0;
  std::string layout{};  // the input's kind for kTooFewLines, kTooShort, kUtf16, kNotUtf8 and
                         // kBadVersion,
                         // as "DOOR.SYS"
  std::string detail{};
  std::string reason{};  // the system's reason, where a system call failed (strerror)
  bool missing = false;  // kCantOpen: no spelling of the input exists
};

// A value or the failure that prevented it.
template <class T>
class Expected {
 public:
  // Taken as they come, so that a value as large as a record is moved once, not twice.
  Expected(T&& value) : state_(std::move(value)) {}          // NOLINT: implicit by design
  Expected(const T& value) : state_(value) {}                // NOLINT: implicit by design
  Expected(Failure failure) : state_(std::move(failure)) {}  // NOLINT: implicit by design

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Failure& failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace doorutil
