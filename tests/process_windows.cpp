// Runs the built program in a child process on Windows, as a door's start script would:
// arguments on a UTF-16 command line, standard output and error captured in files.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "process.h"

namespace testing_support {
namespace {

// The first conversion call only measures, the second fills the buffer. Empty text returns early
// because the API rejects a length of 0.
std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quoted(const std::wstring& arg) {
  // An empty argument must be quoted or it would vanish from the command line. Backslashes alone
  // need no quotes: C:\x passes as it is.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  // Backslashes are held back until the next character shows whether they precede a quote. For
  // a\"b the count is 1 at the quote, so 1 * 2 + 1 = 3 backslashes go out before it.
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled too, or the last
  // would escape it.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The TRUE makes the handle inheritable, without which the child could not use it as a standard
// stream.
HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
  RunResult result;
  const auto capture = std::filesystem::temp_directory_path() /
                       ("chainconv-run-" + std::to_string(::GetCurrentProcessId()) + "-" +
                        std::to_string(::GetTickCount64()));
  std::filesystem::create_directories(capture);
  const auto out_path = capture / "out";
  const auto err_path = capture / "err";

  // CreateProcessW gets no separate application name below, so it takes the program from the first
  // token here; quoting keeps a path with spaces whole.
  std::wstring command = quoted(widen(program));
  for (const std::string& arg : options.args) command += L" " + quoted(widen(arg));
  // The child's environment: what the test gives, and what Windows itself needs.
  std::wstring env;
  for (const wchar_t* keep : {L"SystemRoot", L"PATH", L"TEMP", L"TMP"}) {
    wchar_t value[32768];
    const DWORD n = ::GetEnvironmentVariableW(keep, value, 32768);
    // An unset variable yields 0 and is left out.
    if (n > 0 && n < 32768) env += std::wstring(keep) + L"=" + std::wstring(value, n) + L'\0';
  }
  for (const std::string& e : options.env) env += widen(e) + L'\0';
  // Each entry ends in a NUL and one more ends the block: A=1 alone becomes A=1, NUL, NUL.
  env += L'\0';

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  si.hStdOutput = inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
  si.hStdError = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION pi{};
  const std::wstring cwd = options.cwd.empty() ? std::wstring() : options.cwd.wstring();
  // The command line is passed as a writable buffer because CreateProcessW may modify it.
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env.data(),
                                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  ::CloseHandle(si.hStdInput);
  ::CloseHandle(si.hStdOutput);
  ::CloseHandle(si.hStdError);
  // When the start fails, `status` keeps its -1.
  if (started) {
    const DWORD wait =
        ::WaitForSingleObject(pi.hProcess, static_cast<DWORD>(options.timeout_seconds) * 1000);
    if (wait == WAIT_TIMEOUT) {
      ::TerminateProcess(pi.hProcess, 1);
      ::WaitForSingleObject(pi.hProcess, INFINITE);
      // A terminated child reports exit code 1, so this flag is what tells a timeout from an
      // ordinary failure.
      result.timed_out = true;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    result.status = static_cast<int>(code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  // With an error code argument, a removal that fails does not throw and the result is still
  // returned.
  std::error_code ec;
  std::filesystem::remove_all(capture, ec);
  return result;
}

}  // namespace testing_support
