// Setting and removing environment variables of the test process itself.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace testing_support {

#ifdef _WIN32
inline std::wstring wide_ascii(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}
// Through the API, which is what the program reads.
inline void set_env(const std::string& name, const std::string& value) {
  ::SetEnvironmentVariableW(wide_ascii(name).c_str(), wide_ascii(value).c_str());
}
inline void unset_env(const std::string& name) {
  ::SetEnvironmentVariableW(wide_ascii(name).c_str(), nullptr);
}
#else
inline void set_env(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}
inline void unset_env(const std::string& name) {
  ::unsetenv(name.c_str());
}
#endif

}  // namespace testing_support
