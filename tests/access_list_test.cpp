// Linux access lists as the trust rules count them: named users and groups are "others".
#include "doorutil/access_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace doorutil::platform {
namespace {

struct Entry {
  std::uint16_t tag;
  std::uint16_t perm;
  std::uint32_t id;
};

// The bytes Linux keeps in system.posix_acl_access.
std::string list_of(const std::vector<Entry>& entries, std::uint32_t version = 2) {
  std::string out;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(version, 4);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

constexpr std::uint16_t kUserObj = 1, kUser = 2, kGroupObj = 4, kGroup = 8, kMask = 16, kOther = 32;

TEST(AccessList, NamedEntriesCountAsOthers) {
  struct Case {
    const char* what;
    mode_t mode;  // as stat shows it: the group bits are the mask
    std::vector<Entry> entries;
    mode_t judged;
  };
  for (const Case& c : std::vector<Case>{
           {"a named writer",
            0775,
            {{kUserObj, 7, 0}, {kUser, 7, 4242}, {kGroupObj, 5, 0}, {kMask, 7, 0}, {kOther, 5, 0}},
            0757},
           {"a named group writer",
            0775,
            {{kUserObj, 7, 0}, {kGroupObj, 5, 0}, {kGroup, 7, 4343}, {kMask, 7, 0}, {kOther, 5, 0}},
            0757},
           {"a mask without write",
            0755,
            {{kUserObj, 7, 0}, {kUser, 7, 4242}, {kGroupObj, 5, 0}, {kMask, 5, 0}, {kOther, 5, 0}},
            0755},
           {"a named reader",
            0755,
            {{kUserObj, 7, 0}, {kUser, 5, 4242}, {kGroupObj, 5, 0}, {kMask, 5, 0}, {kOther, 5, 0}},
            0755},
           {"a named user who may not read",
            0644,
            {{kUserObj, 6, 0}, {kUser, 0, 4242}, {kGroupObj, 4, 0}, {kMask, 4, 0}, {kOther, 4, 0}},
            0640},
           {"the owning group's entry under the mask",
            0674,
            {{kUserObj, 6, 0}, {kUser, 4, 4242}, {kGroupObj, 0, 0}, {kMask, 7, 0}, {kOther, 4, 0}},
            0604},
       }) {
    EXPECT_EQ(access_mode_of_list(c.mode, list_of(c.entries)), c.judged) << c.what;
  }
  // No list: the mode bits alone.
  EXPECT_EQ(access_mode_of_list(0750, ""), 0750u);
  // A list that cannot be read: writable by others, readable by nobody else.
  for (const std::string& bad : {list_of({{kUserObj, 7, 0}}, 3),
                                 std::string("\x02\x00\x00\x00\x01", 5), list_of({{0x40, 7, 0}})}) {
    EXPECT_EQ(access_mode_of_list(0755, bad), 0752u) << testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace doorutil::platform
