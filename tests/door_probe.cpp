// A door for the tests of --run. It shows what it was started with and uses the caller's
// connection as a door would:
//   door_probe talk STATUS DROPFILE WHERE  lists its open descriptors on standard output
//       ("fds: 0 1 2 5"; "fds: ?" on Windows), takes the caller's handle from the drop file
//       (WHERE is line:N or key:NAME) or from an argument (fd:N), writes "door on N" through it,
//       and exits with STATUS;
//   door_probe args ARG...                 writes each argument as "[ARG]" on a line of its own;
//   door_probe edit FILE N DELTA           adds DELTA to the number on line N of FILE, as a door
//       that takes time off a caller does;
//   door_probe wait MARKER                 creates MARKER, then waits up to 30 seconds for a
//       signal to end it, and exits 0 when none did;
//   door_probe die SIGNAL                  is killed by that signal (POSIX);
//   door_probe has HANDLE                  writes "door" through HANDLE and says whether it
//       could: whether HANDLE is open in it (Windows).
#ifdef _WIN32
#include <winsock2.h>
// After Winsock.
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The handle the drop file or the argument names; empty when there is none.
std::string handle_at(const std::string& file, const std::string& where) {
  if (where.rfind("fd:", 0) == 0) return where.substr(3);
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (where.rfind("line:", 0) == 0) {
    const int wanted = std::atoi(where.c_str() + 5);
    for (int n = 1; std::getline(in, line); ++n) {
      if (n == wanted) return trimmed(line);
    }
    return {};
  }
  const std::string key = where.substr(4) + "=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return trimmed(line.substr(key.size()));
  }
  return {};
}

bool talk(const std::string& handle) {
  const std::string text = "door on " + handle + "\n";
#ifdef _WIN32
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  const auto s = static_cast<SOCKET>(std::stoull(handle));
  if (::send(s, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size())) {
    return true;
  }
  // Wine's send() does not take a socket another process made, though the handle is the one
  // inherited: written as a file handle, as door kits of the console's age do.
  DWORD n = 0;
  return ::WriteFile(reinterpret_cast<HANDLE>(s), text.data(), static_cast<DWORD>(text.size()), &n,
                     nullptr) &&
         n == text.size();
#else
  return ::write(std::stoi(handle), text.data(), text.size()) == static_cast<ssize_t>(text.size());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "talk" && argc >= 5) {
#ifdef _WIN32
    std::cout << "fds: ?\n";
#else
    // Before anything is opened here.
    std::string fds = "fds:";
    for (int fd = 0; fd < 1024; ++fd) {
      if (::fcntl(fd, F_GETFD) != -1) fds += " " + std::to_string(fd);
    }
    std::cout << fds << "\n";
#endif
    const std::string handle = handle_at(argv[3], argv[4]);
    if (handle.empty() || !talk(handle)) {
      std::cout << "no connection at " << argv[4] << "\n";
      return 99;
    }
    return std::atoi(argv[2]);
  }
  if (mode == "edit" && argc == 5) {
    std::ifstream in(argv[2], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::size_t start = 0;
    for (int n = 1; n < std::atoi(argv[3]); ++n) start = text.find("\r\n", start) + 2;
    const std::size_t end = text.find("\r\n", start);
    const long value = std::atol(text.substr(start, end - start).c_str()) + std::atol(argv[4]);
    text.replace(start, end - start, std::to_string(value));
    std::ofstream(argv[2], std::ios::binary) << text;
    return 0;
  }
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) std::cout << "[" << argv[i] << "]\n";
    return 0;
  }
  if (mode == "wait" && argc == 3) {
    std::ofstream(argv[2]) << "started\n";
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
  }
#ifdef _WIN32
  if (mode == "has" && argc == 3) {
    DWORD n = 0;
    const auto h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(argv[2])));
    std::cout << (::WriteFile(h, "door\n", 5, &n, nullptr) ? "open" : "closed") << "\n";
    return 0;
  }
#else
  if (mode == "die" && argc == 3) {
    ::signal(std::atoi(argv[2]), SIG_DFL);
    ::raise(std::atoi(argv[2]));
  }
#endif
  std::cerr << "door_probe: bad arguments\n";
  return 98;
}
