// The trust rules on POSIX, shared by the POSIX platform files: who besides the running user and
// root may have chosen what a name leads to, and so what is followed, read, appended to or lent
// from there. Every object is checked and then used through the one handle it was checked by.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doorutil::platform::posix {

// A file descriptor, closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Every byte written, a write cut short by a signal resumed; false on an error.
bool write_all(int fd, std::string_view bytes);

// The running user or root.
bool owned_by_us(uid_t uid);

// A file's or directory's owner and mode as its access list makes them.
bool stat_of(int fd, struct stat& st);

// Who besides the running user and root may have chosen what a name in a directory leads to:
// the writers of the directory itself and of every directory above it.
struct Writers {
  bool others = false;        // one is writable by others, or could not be looked at
  std::vector<gid_t> groups;  // of those writable by their group
  std::vector<uid_t> owners;  // of those owned by another user

  bool any() const { return others || !groups.empty() || !owners.empty(); }
  void add(const struct stat& dir);
  void add(const Writers& w);
  // Whether each of them may read (S_IROTH) or search (S_IXOTH) a file or directory of this
  // owner and mode: by the owner bits where it is the writer's own, by the group bits where it
  // is of the writer's group, else by the other bits. Others may be anyone.
  bool could(const struct stat& object, mode_t other_bit) const;
};

// What is above a directory: who besides the running user and root may have chosen what its
// name leads to, and the directories they pass to reach it, from the first one whose names they
// could change down to this one (none while there are no writers).
struct Above {
  Writers writers;
  std::vector<struct stat> reach;

  // One step down, from `parent` into its `child`.
  void descend(const struct stat& parent, const struct stat& child);
};

// A directory held open, with the owner and mode that tell who may change its names, and who may
// change those of the directories above it.
struct Dir {
  Fd fd;
  struct stat st {};
  Above above;

  // Nobody but the running user and root can add, remove or rename its names, or those of any
  // directory above it: a name there cannot change between a check and its use. Judged from the
  // owners and mode bits alone.
  bool is_private() const;
  Writers writers() const;
  // Whether every writer of this directory and of those above could reach a file of this owner
  // and mode here and read it: each directory from the first shared one down searched, the file
  // read. A file in a private directory swapped in is out of their reach.
  bool writers_could_read(const struct stat& file) const;
  // In a shared directory with the sticky bit, only the names of the user running the program,
  // of the directory's owner and of root are used.
  bool foreign(const struct stat& name) const;
};

// The directory of /I or /O: from the current directory, or from the root, entered one
// component at a time and never through a link, but for a link that sits in a private
// directory, whose target is walked by the same rule. `links` counts the links followed.
std::optional<Dir> open_path(std::string_view path, int& links);

// Where a name of a directory leads. Links are followed only where they sit in a private
// directory; a name the trust rules exclude is kUntrusted.
struct Located {
  enum State { kFound, kMissing, kUntrusted, kBroken };
  State state = kBroken;
  Dir dir;  // the directory that holds `base`
  std::string base;
  struct stat st {};  // of `base` itself, not followed
};
Located locate(const Dir& start, std::string name, int links);

// Every spelling of `name` in a directory, in this order: `name` itself, its upper-case form,
// then any other spelling in byte order. False when the directory cannot be listed to its end.
bool spellings(int dir, std::string_view name, std::vector<std::string>& found);

// When a file was last modified, and whether one time is later than another.
std::timespec modified(const struct stat& st);
bool newer(const std::timespec& a, const std::timespec& b);

// A spelling of the input file: left out of the choice, or its time and, when it can be read,
// the descriptor to read it through.
struct Candidate {
  int error = 0;  // why the file could not be opened
  bool left_out = false;
  // Opened in a shared directory, but not readable by everyone who may have put it there.
  bool unreadable = false;
  std::timespec time{};
  Fd fd;
};
// The read rule: the spelling `name` of `dir`, opened without blocking and as it was looked at.
Candidate candidate(const Dir& dir, const std::string& name, int links);

// A file whose content decides what is written (a --layout), opened as trusted only as a
// program is: in a private directory, a regular file of the running user's or root's, of one
// link, that neither group nor others may write. Nothing where it is not; `untrusted` says
// whether that was the reason.
Fd open_as_program(const Located& l, bool& untrusted, int& error);

// The log rule: appended to only where nobody else can change the names.
bool may_append(const Located& l);
// Why a log is not written outside a private directory.
inline constexpr const char* kSharedLogReason = "a directory others can write";

// Whether an old output may lend its owner, group and mode to the new one.
bool lends(const Located& target);

}  // namespace doorutil::platform::posix
