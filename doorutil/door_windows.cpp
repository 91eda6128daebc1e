// The door on Windows: the board's port connected to, the program found on PATH, and the door
// started with the caller's handle as the one it inherits, and waited for.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/platform.h"
#include "doorutil/platform_windows.h"
#include "doorutil/socket_address.h"
#include "doorutil/text.h"
#include "doorutil/win_quote.h"

namespace doorutil::platform {

using windows::file_path;
using windows::system_reason;
using windows::widen;

namespace {

// Winsock, started once for the run.
bool winsock() {
  // The static's initializer runs once, even with several threads calling, so a failed start is
  // remembered and each later call returns false without trying again.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// Codes without wording of their own keep their number: 10013 becomes "Winsock error 10013".
std::string socket_reason(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "Connection refused";
    case WSAETIMEDOUT:
      return "Connection timed out";
    case WSAENETUNREACH:
      return "Network is unreachable";
    case WSAEHOSTUNREACH:
      return "No route to host";
    case WSAEADDRNOTAVAIL:
      return "Cannot assign requested address";
    default:
      return "Winsock error " + std::to_string(error);
  }
}

HANDLE handle_of(std::int64_t n) {
  // Cast through intptr_t so that the integer has a pointer's width before it becomes a handle.
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(n));
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // The attributes are invalid when the path names nothing or can't be queried. A directory is
  // refused too, so a folder called DOOR.EXE is not taken for a program.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && name.find_first_of("\\/", dot) == std::string_view::npos;
}

// `path` as it is, or with the first of PATHEXT's extensions that names a file, for a name
// without an extension of its own.
std::optional<std::string> program_file(const std::string& path) {
  if (is_file(file_path(path))) return path;
  // A name with an extension is tried only as it stands: a missing DOOR.EXE is not looked for as
  // DOOR.EXE.COM.
  if (has_extension(split_file_path(path).second)) return std::nullopt;
  const std::string extensions = get_env("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD");
  std::size_t start = 0;
  // With ".COM;.EXE", DOOR is tried as DOOR.COM, then DOOR.EXE. The last entry sets start to size
  // + 1, which ends the loop; empty entries are skipped by the end > start test.
  while (start <= extensions.size()) {
    std::size_t end = extensions.find(';', start);
    if (end == std::string::npos) end = extensions.size();
    const std::string candidate = path + extensions.substr(start, end - start);
    if (end > start && is_file(file_path(candidate))) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

bool ends_with_blind(std::string_view text, std::string_view end) {
  // The size is compared first, as the subtraction would wrap around for a text shorter than the
  // ending.
  return text.size() >= end.size() && same_case_blind(text.substr(text.size() - end.size()), end);
}

// While the door runs, Ctrl-C and Ctrl-Break reach it through the console they share, and
// chainconv waits for its end.
BOOL WINAPI while_door_runs(DWORD event) {
  // TRUE marks the event as handled, which keeps the default handler from ending this process
  // while it waits. Other events, such as the console closing, go on to the next handler.
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// A handle the door inherits: an inheritable duplicate of a standard one, closed afterwards.
struct Inherited {
  HANDLE handle = nullptr;
  // False for the caller's own handle, which stays open after the run.
  bool owned = false;
};

}  // namespace

bool ip_literal(std::string_view text, bool ipv6) {
  // Port 0 is only a placeholder; what counts is whether the text parses as an address of the
  // family asked for.
  return socket_address(std::string(text), ipv6, 0).has_value();
}

// Connects without blocking so that select can bound the wait, then makes the socket blocking
// again. On success the caller owns the returned socket; every failure after its creation closes
// it.
Connected connect_tcp(const std::string& address, bool ipv6, int port, int timeout_seconds) {
  if (!winsock()) return Connected{std::nullopt, "Winsock could not be started"};
  const std::optional<SocketAddress> to = socket_address(address, ipv6, port);
  if (!to) return Connected{std::nullopt, "not an IP address"};
  // Inheritable (no WSA_FLAG_NO_HANDLE_INHERIT), as the door inherits it; no other program is
  // started with handles.
  const SOCKET s = ::WSASocketW(to->family(), SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
  if (s == INVALID_SOCKET) return Connected{std::nullopt, socket_reason(::WSAGetLastError())};
  // The error code is an argument, so it is read before closesocket runs and could replace it.
  const auto failed = [&](int error) {
    ::closesocket(s);
    return Connected{std::nullopt, socket_reason(error)};
  };
  u_long non_blocking = 1;
  if (::ioctlsocket(s, FIONBIO, &non_blocking) != 0) return failed(::WSAGetLastError());
  if (::connect(s, to->get(), to->size) != 0) {
    // WSAEWOULDBLOCK means only that the connection is under way; any other error is final.
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return failed(::WSAGetLastError());
    fd_set writable;
    fd_set failing;
    FD_ZERO(&writable);
    FD_ZERO(&failing);
    FD_SET(s, &writable);
    // Winsock reports a failed connection attempt in the exception set, not the writable one.
    // Without this a refusal would look like a timeout.
    FD_SET(s, &failing);
    timeval limit{timeout_seconds, 0};
    // Winsock ignores the first argument.
    const int ready = ::select(0, nullptr, &writable, &failing, &limit);
    if (ready == 0) return failed(WSAETIMEDOUT);
    if (ready < 0) return failed(::WSAGetLastError());
    // A ready socket may have connected or failed; SO_ERROR tells which, with 0 for connected.
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
      return failed(::WSAGetLastError());
    }
    if (error != 0) return failed(error);
  }
  // The mode belongs to the socket itself, so a door that inherits it would otherwise get
  // non-blocking reads and writes.
  u_long blocking = 0;
  if (::ioctlsocket(s, FIONBIO, &blocking) != 0) return failed(::WSAGetLastError());
  return Connected{static_cast<std::int64_t>(s), {}};
}

bool private_directory(std::string_view) {
  return true;
}

bool is_open_socket(std::int64_t handle) {
  if (!winsock() || handle <= 0) return false;
  int type = 0;
  int length = sizeof type;
  // The query fails for a handle that is not a socket, such as a file's. It does not tell whether
  // the socket is connected.
  return ::getsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE,
                      reinterpret_cast<char*>(&type), &length) == 0;
}

Program find_program(std::string_view name) {
  const std::string given(name);
  // Owners and access lists are not judged here, as for a layout file. A bare name is looked up
  // in PATH alone: never first in the current directory, as CreateProcess would.
  if (given.find_first_of("\\/:") != std::string::npos) {
    if (const auto file = program_file(given)) return Program{Program::kFound, *file, {}};
    return Program{Program::kMissing, given, "No such file or directory"};
  }
  const std::string search = get_env("PATH").value_or("");
  std::size_t start = 0;
  while (start <= search.size()) {
    std::size_t end = search.find(';', start);
    if (end == std::string::npos) end = search.size();
    std::string dir = search.substr(start, end - start);
    start = end + 1;
    // An entry may be quoted as a whole: "C:\My Doors" loses its quotes before the name is joined
    // to it.
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
      dir = dir.substr(1, dir.size() - 2);
    if (dir.empty()) continue;
    if (const auto file = program_file(join_path(dir, given))) {
      return Program{Program::kFound, *file, {}};
    }
  }
  return Program{Program::kMissing, given, "not found in PATH"};
}

DoorEnd run_door(const Program& program, const std::vector<std::string>& args,
                 std::optional<std::int64_t> handle) {
  if (program.state != Program::kFound) {
    // The shell's convention: 127 for a program not found, 126 for one found but not runnable.
    return DoorEnd{false, program.state == Program::kMissing ? 127 : 126, program.reason};
  }
  std::wstring application;
  std::string command;
  // The arguments after args[0], which is the name the door is given for itself; empty args give
  // an empty span.
  const std::span<const std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (ends_with_blind(program.path, ".bat") || ends_with_blind(program.path, ".cmd")) {
    // A batch file runs in cmd.exe, the system's own, not one the environment names.
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return DoorEnd{false, 126, system_reason(::GetLastError())};
    application = std::wstring(system, n) + L"\\cmd.exe";
    const auto line = batch_command(program.path, rest);
    if (!line) return DoorEnd{false, 126, "a batch file's argument holds a line break"};
    command = "cmd.exe " + *line;
  } else {
    application = file_path(program.path);
    command = runtime_quoted(args.empty() ? program.path : args[0]);
    for (const std::string& arg : rest) command += " " + runtime_quoted(arg);
  }
  // A buffer of its own, because CreateProcessW may write to the command line it is passed.
  std::wstring line = widen(command);

  // The door inherits its standard handles and the caller's, and nothing else.
  std::vector<Inherited> inherited;
  const HANDLE self = ::GetCurrentProcess();
  STARTUPINFOEXW info{};
  // The size of the extended structure, as EXTENDED_STARTUPINFO_PRESENT requires.
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* standard[] = {&info.StartupInfo.hStdInput, &info.StartupInfo.hStdOutput,
                        &info.StartupInfo.hStdError};
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  // Each copy is a new handle value, so the list holds no value twice even when output and error
  // are the same handle.
  for (int i = 0; i < 3; ++i) {
    const HANDLE h = ::GetStdHandle(which[i]);
    HANDLE copy = nullptr;
    if (h != nullptr && h != INVALID_HANDLE_VALUE &&
        ::DuplicateHandle(self, h, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
      inherited.push_back({copy, true});
      *standard[i] = copy;
    }
  }
  if (handle && *handle > 0 &&
      ::SetHandleInformation(handle_of(*handle), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    inherited.push_back({handle_of(*handle), false});
  }
  // The attribute list keeps a pointer to this array, so it must live until the process has been
  // created.
  std::vector<HANDLE> list;
  for (const Inherited& i : inherited) list.push_back(i.handle);
  const auto close_copies = [&] {
    for (const Inherited& i : inherited) {
      if (i.owned) ::CloseHandle(i.handle);
    }
  };

  // The first call is meant to fail; it only reports the size of the buffer needed.
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!::InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size)) {
    close_copies();
    return DoorEnd{false, 126, system_reason(::GetLastError())};
  }
  const bool listed =
      list.empty() ||
      ::UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  list.data(), list.size() * sizeof(HANDLE), nullptr, nullptr);
  PROCESS_INFORMATION process{};
  ::SetConsoleCtrlHandler(while_door_runs, TRUE);
  const BOOL started =
      listed && ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr,
                                 list.empty() ? FALSE : TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                 nullptr, &info.StartupInfo, &process);
  // Taken before the cleanup calls, which may change the last error.
  const DWORD error = started ? 0 : ::GetLastError();
  ::DeleteProcThreadAttributeList(info.lpAttributeList);
  // The door has its own handles by now. Copies kept open during the wait could hold back the end
  // of file on a pipe.
  close_copies();
  if (!started) {
    ::SetConsoleCtrlHandler(while_door_runs, FALSE);
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    std::string reason = system_reason(error);
    if (reason.empty()) reason = "Windows error " + std::to_string(error);
    return DoorEnd{false, missing ? 127 : 126, reason};
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::SetConsoleCtrlHandler(while_door_runs, FALSE);
  // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
  return DoorEnd{true, static_cast<int>(code), {}};
}

}  // namespace doorutil::platform
