// What the Windows platform files share: the system's headers, Winsock 2's before windows.h;
// UTF-8 and UTF-16, the wide form of a path, and a system error's reason.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
// After Winsock.
#include <windows.h>

#include <string>
#include <string_view>

namespace doorutil::platform::windows {

std::wstring widen(std::string_view utf8);
// The wide form of a path for the file calls: past the old 260-character limit it is made
// absolute and given the "\\?\" prefix, which lifts the limit. Messages keep the path as built.
std::wstring file_path(std::string_view path);
// The reason of a system error as the C library of POSIX systems names it, for the log; empty
// where it has no such name.
std::string system_reason(DWORD error);

}  // namespace doorutil::platform::windows
