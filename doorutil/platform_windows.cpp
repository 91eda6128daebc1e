// The platform interface on Windows: DOS semantics as the board's own system has them (upper
// case directories and names, backslashes, case-blind names), wide file calls with long-path
// support, and console colours by attribute.
// First: the system's headers in the order they need.
#include "doorutil/platform_windows.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doorutil/platform.h"
#include "doorutil/text.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace doorutil::platform {
namespace windows {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The reason of a system error as the C library of POSIX systems names it, for the log.
std::string system_reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    default:
      return {};
  }
}

// The wide form of a path for the file calls: past the old 260-character limit it is made
// absolute and given the "\\?\" prefix, which lifts the limit. Messages keep the path as built.
std::wstring file_path(std::string_view path) {
  std::wstring wide = widen(path);
  if (wide.size() < 240) return wide;
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(got);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace windows

namespace {

using windows::file_path;
using windows::system_reason;
using windows::widen;

std::string narrow(std::wstring_view wide, UINT code_page = CP_UTF8) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!::WriteFile(h, bytes.data(), chunk, &n, nullptr) || n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

// Bytes to a standard handle: converted to UTF-16 for a console, as they are elsewhere.
bool write_handle(DWORD which, std::string_view bytes) {
  const HANDLE h = ::GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  if (is_console(h)) {
    const std::wstring wide = widen(bytes);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD n = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (!::WriteConsoleW(h, wide.data() + done, chunk, &n, nullptr) || n == 0) return false;
      done += n;
    }
    return true;
  }
  return write_all(h, bytes);
}

// Ctrl-C, Ctrl-Break and closing the console window are held while a temporary file exists;
// the one that came meanwhile ends the process once the files are in place.
std::atomic<bool> interrupted{false};
HANDLE work_done = nullptr;

BOOL WINAPI hold_interrupt(DWORD event) {
  interrupted = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns: wait until the files are in place.
    if (work_done != nullptr) ::WaitForSingleObject(work_done, 5000);
  }
  return TRUE;
}

class InterruptHold {
 public:
  InterruptHold() {
    work_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(hold_interrupt, TRUE);
  }
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;
  ~InterruptHold() {
    if (work_done != nullptr) ::SetEvent(work_done);
    ::SetConsoleCtrlHandler(hold_interrupt, FALSE);
    // As the console's own handler would end it.
    if (interrupted) ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }
};

// A name no other file has, beside the target.
std::wstring temporary_path(const std::wstring& target) {
  static std::uint64_t state = 0;
  if (state == 0) {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    state = static_cast<std::uint64_t>(now.QuadPart) ^
            (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^ 1;
  }
  // Names are case-blind here: upper case and digits only.
  const std::string letters = random_letters(state, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 6);
  std::wstring path = target + L".";
  path.append(letters.begin(), letters.end());
  return path + L".TMP";
}

// A scanner, an indexer or a door that still holds the old file: retried for about a second.
bool move_into_place(const std::wstring& temp, const std::wstring& target) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt >= 20) {
      return false;
    }
    ::Sleep(50);
  }
}

ReplaceStatus replace(const std::string& path, std::string_view content, std::string& reason) {
  const std::wstring target = file_path(path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // Wine would replace a read-only file where Windows refuses; refuse it the same everywhere.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      reason = attributes & FILE_ATTRIBUTE_DIRECTORY ? "Is a directory"
                                                     : system_reason(ERROR_ACCESS_DENIED);
      return ReplaceStatus::kOpenFailed;
    }
  }
  InterruptHold hold;
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = temporary_path(target);
    h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    reason = system_reason(::GetLastError());
    return ReplaceStatus::kOpenFailed;
  }
  bool ok = write_all(h, content);
  ok = ::CloseHandle(h) != 0 && ok;
  ok = ok && move_into_place(temp, target);
  if (!ok) {
    reason = system_reason(::GetLastError());
    ::DeleteFileW(temp.c_str());
    return ReplaceStatus::kWriteFailed;
  }
  return ReplaceStatus::kOk;
}

}  // namespace

void init_process() {
  // ANSI mode writes escape sequences to standard output; a console shows them as colours only
  // with virtual terminal processing.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
    ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

std::vector<std::string> arguments(int, char**) {
  // The UTF-16 command line, so that any directory name arrives whole.
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  if (argv == nullptr) return args;
  for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i]));
  ::LocalFree(argv);
  return args;
}

bool write_stdout(std::string_view bytes) {
  return write_handle(STD_OUTPUT_HANDLE, bytes);
}
bool write_stderr(std::string_view bytes) {
  return write_handle(STD_ERROR_HANDLE, bytes);
}
bool stderr_is_terminal() {
  // Not _isatty, which is also true for NUL.
  return is_console(::GetStdHandle(STD_ERROR_HANDLE));
}

void write_screen(ScreenAttr attr, std::string_view text, bool colour) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!colour || !::GetConsoleScreenBufferInfo(err, &info)) {
    write_handle(STD_ERROR_HANDLE, text);
    return;
  }
  ::SetConsoleTextAttribute(err, static_cast<WORD>(console_attribute(attr)));
  write_handle(STD_ERROR_HANDLE, text);
  ::SetConsoleTextAttribute(err, info.wAttributes);
}

std::optional<std::string> get_env(const char* name) {
  // The wide call sees what was set through the API, which the C runtime's copy can miss.
  const std::wstring wide_name = widen(name);
  ::SetLastError(ERROR_SUCCESS);
  const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (n == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), n);
  value.resize(got);
  return narrow(value);
}

std::optional<std::string> terminal_type() {
  return std::nullopt;  // TERM means nothing to the Windows console
}

std::optional<std::string> drop_file_text(std::string utf8) {
  // DOS doors read the OEM code page; a character it lacks is refused, never replaced.
  const std::wstring wide = widen(utf8);
  if (wide.empty()) return std::string();
  BOOL lacking = FALSE;
  const int n = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      static_cast<int>(wide.size()), nullptr, 0, nullptr, &lacking);
  if (n <= 0 || lacking) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        out.data(), n, nullptr, &lacking);
  if (lacking) return std::nullopt;
  return out;
}

unsigned drop_file_code_page() {
  return ::GetOEMCP();
}

Date today() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return Date{t.wYear, t.wMonth, t.wDay};
}

std::int64_t now_seconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::pair<std::string, std::string> split_file_path(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, slash == 0 ? 1 : slash)), std::string(path.substr(slash + 1))};
}

std::string_view serial_connection() {
  return "winserial";
}

// DOS semantics: directories upper case, as the board's own system wants them.
std::string prepare_directory(std::string dir) {
  caps(dir);
  return dir;
}

std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  return path;
}

bool path_exists(std::string_view path) {
  return ::GetFileAttributesW(file_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string_view manual_hint() {
  return "chainconv.txt";
}

std::string_view text_line_end() {
  return "\r\n";
}

bool slash_arguments_may_be_paths() {
  return false;  // "/" starts a switch, as on DOS
}

InputOpen open_drop_file(std::string_view dir, std::string_view name) {
  InputOpen result{std::nullopt, join_path(dir, allcaps(name)), false, {}};
  const HANDLE h = ::CreateFileW(file_path(result.path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    result.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    result.reason = system_reason(error);
    return result;
  }
  InputFile file(reinterpret_cast<std::intptr_t>(h));
  // A device such as NUL or CON opens too; only a file on disk is read.
  if (::GetFileType(h) != FILE_TYPE_DISK) return result;
  result.file.emplace(std::move(file));
  return result;
}

InputOpen open_trusted_file(std::string_view dir, std::string_view name) {
  // Owners and access lists are not judged here: the file is opened as a drop file is.
  return open_drop_file(dir, name);
}

LogResult append_log(std::string_view path, std::string_view line) {
  LogResult result;
  const HANDLE h = ::CreateFileW(
      file_path(std::string(path)).c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    result.reason = system_reason(::GetLastError());
    return result;
  }
  bool ok = ::GetFileType(h) == FILE_TYPE_DISK;
  // A line cut short before (a full disk) is ended first, so this one starts a line of its own.
  std::string text;
  LARGE_INTEGER size{};
  if (ok && ::GetFileSizeEx(h, &size) && size.QuadPart > 0) {
    OVERLAPPED at{};
    const long long last = size.QuadPart - 1;
    at.Offset = static_cast<DWORD>(last & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(last >> 32);
    char byte = '\n';
    DWORD got = 0;
    if (::ReadFile(h, &byte, 1, &got, &at) && got == 1 && byte != '\n') text = "\n";
  }
  text += line;
  DWORD written = 0;
  ok = ok && ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
       written == text.size();
  if (!ok) result.reason = system_reason(::GetLastError());
  result.ok = ::CloseHandle(h) && ok;
  return result;
}

std::string local_time_iso8601(std::int64_t seconds) {
  // Seconds since 1970 as the 100-nanosecond ticks since 1601 of a FILETIME.
  constexpr std::int64_t kSince1601 = 11644473600;
  if (seconds < 0 || seconds > 253402300799) return {};
  const auto ticks = static_cast<ULONGLONG>(seconds + kSince1601) * 10000000ULL;
  const FILETIME utc_file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc;
  SYSTEMTIME t;
  FILETIME local_file;
  if (!::FileTimeToSystemTime(&utc_file, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &t) ||
      !::SystemTimeToFileTime(&t, &local_file)) {
    return {};
  }
  const ULONGLONG local_ticks =
      (static_cast<ULONGLONG>(local_file.dwHighDateTime) << 32) | local_file.dwLowDateTime;
  // Local time less UTC, in minutes.
  long offset = static_cast<long>(
      (static_cast<long long>(local_ticks) - static_cast<long long>(ticks)) / 600000000LL);
  const char sign = offset < 0 ? '-' : '+';
  long bias = offset < 0 ? -offset : offset;
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02ld:%02ld", t.wYear, t.wMonth,
                t.wDay, t.wHour, t.wMinute, t.wSecond, sign, bias / 60, bias % 60);
  return text;
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

InputFile::~InputFile() {
  const auto h = reinterpret_cast<HANDLE>(handle_);
  if (h != INVALID_HANDLE_VALUE && h != nullptr) ::CloseHandle(h);
}

long InputFile::read(char* buffer, std::size_t size) {
  DWORD n = 0;
  const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, chunk, &n, nullptr)) return -1;
  return static_cast<long>(n);
}

ReplaceResult write_drop_file(std::string_view dir, std::string_view name,
                              std::string_view content) {
  // Names are case-blind here: the upper-case name is the one file of every spelling.
  ReplaceResult result;
  result.path = join_path(dir, allcaps(name));
  result.status = replace(result.path, content, result.reason);
  return result;
}

}  // namespace doorutil::platform
