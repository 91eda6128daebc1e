// Access lists on Linux: the POSIX ACL that the kernel keeps in system.posix_acl_access.
#include <errno.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "doorutil/access_list.h"

namespace doorutil::platform {
namespace {

constexpr std::uint32_t kVersion = 2;
constexpr unsigned kUserObj = 0x01;
constexpr unsigned kUser = 0x02;
constexpr unsigned kGroupObj = 0x04;
constexpr unsigned kGroup = 0x08;
constexpr unsigned kMask = 0x10;
constexpr unsigned kOther = 0x20;
constexpr std::size_t kEntrySize = 8;

unsigned little(std::string_view bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// What a list that cannot be read leaves: writable by others, and read or searched by nobody
// but the owner and group.
mode_t unknown(mode_t mode) {
  return (mode & ~static_cast<mode_t>(07)) | S_IWOTH;
}

const char kName[] = "system.posix_acl_access";

// The list's bytes in `list`: empty for none. False when it cannot be read.
bool read_list(int fd, std::string& list) {
  char buffer[4096];
  ssize_t n = ::fgetxattr(fd, kName, buffer, sizeof buffer);
  if (n < 0 && errno == EBADF) {
    // A directory opened only to search it: the list is read through the descriptor's name,
    // or through a descriptor that may read it.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    n = ::getxattr(proc.c_str(), kName, buffer, sizeof buffer);
    if (n < 0 && errno != ENODATA && errno != ENOTSUP) {
      const int again = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (again < 0) return false;
      n = ::fgetxattr(again, kName, buffer, sizeof buffer);
      ::close(again);
    }
  }
  if (n < 0) return errno == ENODATA || errno == ENOTSUP;
  list.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

mode_t access_mode_of_list(mode_t mode, std::string_view list) {
  if (list.empty()) return mode;
  if (list.size() < 4 || (list.size() - 4) % kEntrySize != 0 || little(list, 0, 4) != kVersion) {
    return unknown(mode);
  }
  unsigned group_obj = (mode >> 3) & 07;
  unsigned mask = 07;
  unsigned named_any = 0;   // permissions any named entry has
  unsigned named_all = 07;  // permissions every named entry has
  bool named = false;
  for (std::size_t at = 4; at < list.size(); at += kEntrySize) {
    const unsigned tag = little(list, at, 2);
    const unsigned perm = little(list, at + 2, 2) & 07;
    switch (tag) {
      case kUser:
      case kGroup:
        named = true;
        named_any |= perm;
        named_all &= perm;
        break;
      case kGroupObj:
        group_obj = perm;
        break;
      case kMask:
        mask = perm;
        break;
      case kUserObj:
      case kOther:
        break;
      default:
        return unknown(mode);
    }
  }
  mode_t out = mode & ~static_cast<mode_t>(077);
  out |= static_cast<mode_t>((group_obj & mask) << 3);
  unsigned other = mode & 07;
  if (named) {
    other |= named_any & mask & 02;    // a named writer writes as others do
    other &= (named_all & mask) | 02;  // and reads and searches only what every one may
  }
  return out | static_cast<mode_t>(other);
}

mode_t access_mode(int fd, mode_t mode) {
  std::string list;
  if (!read_list(fd, list)) return unknown(mode);
  return access_mode_of_list(mode, list);
}

}  // namespace doorutil::platform
