// What an extended access control list adds to a file's mode bits, on the systems where the
// program reads one. The POSIX layer judges every owner and mode through this, so a writer or
// reader that only the list names is not missed. One source file per kind of system:
// access_list_linux.cpp reads Linux's POSIX ACLs; access_list_none.cpp, elsewhere, reads none.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace doorutil::platform {

// The mode of the open file or directory `fd`, whose mode bits are `mode`, as its access list
// makes it: every named user and group, with the list's mask applied, counted among "others"
// (their write added to the other bits, their read and search required there), and the group
// bits those of the owning group's entry under the mask. A file without an extended list keeps
// its mode. When the list cannot be read, the file counts as writable by others and readable by
// nobody else.
mode_t access_mode(int fd, mode_t mode);

// The same from the list's bytes as Linux stores them (system.posix_acl_access): a version,
// then entries of tag, permissions and id, little-endian. Malformed bytes count as unreadable.
mode_t access_mode_of_list(mode_t mode, std::string_view list);

}  // namespace doorutil::platform
