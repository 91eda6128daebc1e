// The platform interface on POSIX systems (Linux, macOS, the BSDs).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorutil/access_list.h"
#include "doorutil/environment.h"
#include "doorutil/platform.h"
#include "doorutil/text.h"

namespace doorutil::platform {
namespace {

bool stdout_closed = false;

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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

// Opening a directory only to look names up in it needs search permission alone where the
// system can say so; elsewhere it needs read permission too.
#if defined(O_SEARCH)
constexpr int kSearchFlags = O_SEARCH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#elif defined(O_PATH)
constexpr int kSearchFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kSearchFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
// The sticky bit is an XSI name; its value is the same on every system that has it.
#ifdef S_ISVTX
constexpr mode_t kStickyBit = S_ISVTX;
#else
constexpr mode_t kStickyBit = 01000;
#endif
// As many links as the kernels allow in one path.
constexpr int kMaxLinks = 40;

// Why a log is not written outside a private directory.
constexpr const char* kSharedLogReason = "a directory others can write";

bool owned_by_us(uid_t uid) {
  return uid == ::geteuid() || uid == 0;
}

// Only the user running the program and root can add, remove or rename the names of a directory
// of this owner and mode, as far as the directory itself decides it.
bool private_itself(const struct stat& dir) {
  return owned_by_us(dir.st_uid) && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Who besides the running user and root may have chosen what a name in a directory leads to:
// the writers of the directory itself and of every directory above it.
struct Writers {
  bool others = false;        // one is writable by others, or could not be looked at
  std::vector<gid_t> groups;  // of those writable by their group
  std::vector<uid_t> owners;  // of those owned by another user

  bool any() const { return others || !groups.empty() || !owners.empty(); }
  void add(const struct stat& dir) {
    if (private_itself(dir)) return;
    if ((dir.st_mode & S_IWOTH) != 0) others = true;
    if ((dir.st_mode & S_IWGRP) != 0) groups.push_back(dir.st_gid);
    if (!owned_by_us(dir.st_uid)) owners.push_back(dir.st_uid);
  }
  void add(const Writers& w) {
    others = others || w.others;
    groups.insert(groups.end(), w.groups.begin(), w.groups.end());
    owners.insert(owners.end(), w.owners.begin(), w.owners.end());
  }
  // Whether each of them may read (S_IROTH) or search (S_IXOTH) a file or directory of this
  // owner and mode: by the owner bits where it is the writer's own, by the group bits where it
  // is of the writer's group, else by the other bits. Others may be anyone.
  bool could(const struct stat& object, mode_t other_bit) const {
    const mode_t mode = object.st_mode;
    if (others && (mode & other_bit) == 0) return false;
    for (gid_t g : groups) {
      if ((mode & (object.st_gid == g ? other_bit << 3 : other_bit)) == 0) return false;
    }
    for (uid_t u : owners) {
      if ((mode & (object.st_uid == u ? other_bit << 6 : other_bit)) == 0) return false;
    }
    return true;
  }
};

// The writers a directory adds for a child of it: none where a sticky directory of the running
// user or root holds a child of theirs, which nobody else can rename or remove there. The owner
// of a sticky directory may rename anything in it, so another user's sticky directory counts as
// any other of theirs.
void add_parent(Writers& w, const struct stat& parent, const struct stat& child) {
  if ((parent.st_mode & kStickyBit) != 0 && owned_by_us(parent.st_uid) &&
      owned_by_us(child.st_uid)) {
    return;
  }
  w.add(parent);
}

// What is above a directory: who besides the running user and root may have chosen what its
// name leads to, and the directories they pass to reach it, from the first one whose names they
// could change down to this one (none while there are no writers).
struct Above {
  Writers writers;
  std::vector<struct stat> reach;

  // One step down, from `parent` into its `child`.
  void descend(const struct stat& parent, const struct stat& child) {
    add_parent(writers, parent, child);
    if (!writers.any()) return;
    if (reach.empty()) reach.push_back(parent);
    reach.push_back(child);
  }
};

// A file's or directory's owner and mode as its access list makes them.
bool stat_of(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0) return false;
  st.st_mode = (st.st_mode & ~static_cast<mode_t>(0777)) | access_mode(fd, st.st_mode & 0777);
  return true;
}

// A directory held open, with the owner and mode that tell who may change its names, and who may
// change those of the directories above it.
struct Dir {
  Fd fd;
  struct stat st {};
  Above above;

  // Nobody but the running user and root can add, remove or rename its names, or those of any
  // directory above it: a name there cannot change between a check and its use. Judged from the
  // owners and mode bits alone.
  bool is_private() const { return private_itself(st) && !above.writers.any(); }
  Writers writers() const {
    Writers w = above.writers;
    w.add(st);
    return w;
  }
  // Whether every writer of this directory and of those above could reach a file of this owner
  // and mode here and read it: each directory from the first shared one down searched, the file
  // read. A file in a private directory swapped in is out of their reach.
  bool writers_could_read(const struct stat& file) const {
    const Writers w = writers();
    if (!w.any()) return true;
    if (above.writers.any()) {
      for (const struct stat& d : above.reach) {
        if (!w.could(d, S_IXOTH)) return false;
      }
    } else if (!w.could(st, S_IXOTH)) {
      return false;
    }
    return w.could(file, S_IROTH);
  }
  // In a shared directory with the sticky bit, only the names of the user running the program,
  // of the directory's owner and of root are used.
  bool foreign(const struct stat& name) const {
    return !is_private() && (st.st_mode & kStickyBit) != 0 && name.st_uid != ::geteuid() &&
           name.st_uid != st.st_uid && name.st_uid != 0;
  }
};

// The directory `name` of `at`, never through a link, with nothing known of what is above it.
std::optional<Dir> open_dir_at(int at, const char* name) {
  Dir d;
  d.fd = Fd(::openat(at, name, kSearchFlags));
  if (!d.fd.ok() || !stat_of(d.fd.get(), d.st)) return std::nullopt;
  return d;
}

// The directory `name` of `parent`, never through a link: shared when `parent` or anything above
// it is, but for the sticky rule. A ".." is entered as any other name.
std::optional<Dir> enter(const Dir& parent, const char* name) {
  std::optional<Dir> d = open_dir_at(parent.fd.get(), name);
  if (!d) return d;
  d->above = parent.above;
  d->above.descend(parent.st, d->st);
  return d;
}

// What is above the directory `start`, found by walking up its real parents with "..", whose
// parent of the root is the root itself. A parent that cannot be opened counts as writable by
// others.
Above above_of(const Dir& start) {
  std::vector<struct stat> chain = {start.st};  // the start, then each parent up to the root
  std::optional<Dir> here = open_dir_at(start.fd.get(), ".");
  Above a;
  for (int depth = 0; here; ++depth) {
    std::optional<Dir> up = open_dir_at(here->fd.get(), "..");
    if (!up || depth > 4096) {
      a.writers.others = true;
      a.reach = {start.st};
      return a;
    }
    if (up->st.st_dev == here->st.st_dev && up->st.st_ino == here->st.st_ino) break;
    chain.push_back(up->st);
    here = std::move(up);
  }
  // From the root down: each parent judged against the child below it.
  for (std::size_t i = chain.size() - 1; i > 0; --i) a.descend(chain[i], chain[i - 1]);
  return a;
}

// The current directory, with what is above it looked up once per run.
std::optional<Dir> current_dir() {
  static std::optional<std::pair<struct stat, Above>> known;
  std::optional<Dir> d = open_dir_at(AT_FDCWD, ".");
  if (!d) return d;
  if (!known || known->first.st_dev != d->st.st_dev || known->first.st_ino != d->st.st_ino) {
    known.emplace(d->st, above_of(*d));
  }
  d->above = known->second;
  return d;
}

std::optional<Dir> root_dir() {
  return open_dir_at(AT_FDCWD, "/");  // nothing is above it
}

std::optional<Dir> duplicate(const Dir& d) {
  Dir copy;
  copy.fd = Fd(::fcntl(d.fd.get(), F_DUPFD_CLOEXEC, 3));
  if (!copy.fd.ok()) return std::nullopt;
  copy.st = d.st;
  copy.above = d.above;
  return copy;
}

// The target of the link `name` of `dir`, counted as one of `links`. Called only where `dir` is
// private: nobody else can put another link in its place between the look at it and the read.
bool read_link(const Dir& dir, const std::string& name, int& links, std::string& target) {
  if (++links > kMaxLinks) return false;
  char buffer[4096];
  const ssize_t n = ::readlinkat(dir.fd.get(), name.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// The components of a path, last first, so the next one is taken from the back.
void push_components(std::string_view path, std::vector<std::string>& todo) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > begin) todo.emplace_back(path.substr(begin, end - begin));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

// The directory `path` names, from `here` (from the root for an absolute path, for which `here`
// may be empty), entered one component at a time and never through a link, but for a link that
// sits in a private directory, whose target is walked by the same rule.
std::optional<Dir> walk(std::optional<Dir> here, std::string_view path, int& links) {
  if (path.starts_with('/')) here = root_dir();
  std::vector<std::string> todo;
  push_components(path, todo);
  while (here && !todo.empty()) {
    const std::string name = std::move(todo.back());
    todo.pop_back();
    if (name == ".") continue;
    if (std::optional<Dir> next = enter(*here, name.c_str())) {
      here = std::move(next);
      continue;
    }
    struct stat st {};
    std::string target;
    if (::fstatat(here->fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(st.st_mode) || !here->is_private() || !read_link(*here, name, links, target)) {
      return std::nullopt;
    }
    if (target.starts_with('/')) here = root_dir();
    push_components(target, todo);
  }
  return here;
}

// The directory of /I or /O: from the current directory, or from the root.
std::optional<Dir> open_path(std::string_view path, int& links) {
  return walk(path.starts_with('/') ? std::nullopt : current_dir(), path, links);
}

// Where a name of a directory leads. Links are followed only where they sit in a private
// directory; a name the trust rules exclude is kUntrusted.
struct Located {
  enum State { kFound, kMissing, kUntrusted, kBroken };
  State state = kBroken;
  Dir dir;  // the directory that holds `base`
  std::string base;
  struct stat st {};  // of `base` itself, not followed
};

Located locate(const Dir& start, std::string name, int links) {
  Located r;
  std::optional<Dir> copy = duplicate(start);
  if (!copy) return r;
  r.dir = std::move(*copy);
  r.base = std::move(name);
  for (;;) {
    if (::fstatat(r.dir.fd.get(), r.base.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) != 0) {
      r.state = errno == ENOENT ? Located::kMissing : Located::kBroken;
      r.st = {};  // nothing there: the oldest of times
      return r;
    }
    if (r.dir.foreign(r.st)) {
      r.state = Located::kUntrusted;
      return r;
    }
    if (!S_ISLNK(r.st.st_mode)) {
      r.state = Located::kFound;
      return r;
    }
    std::string target;
    if (!r.dir.is_private()) {
      r.state = Located::kUntrusted;
      return r;
    }
    if (!read_link(r.dir, r.base, links, target)) return r;
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
      r.base = std::move(target);
      continue;
    }
    if (slash + 1 == target.size()) return r;  // names a directory
    std::optional<Dir> next = walk(target.starts_with('/') ? std::nullopt : duplicate(r.dir),
                                   slash == 0 ? "/" : target.substr(0, slash), links);
    if (!next) {
      r.state = Located::kUntrusted;
      return r;
    }
    r.dir = std::move(*next);
    r.base = target.substr(slash + 1);
  }
}

// Calls `f` with each name of an opened directory but "." and "..". False when the directory
// cannot be listed to its end.
template <class F>
bool for_each_name(int dir, F f) {
  // A handle of its own, so the listing does not share the caller's position.
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return false;
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") f(name);
  }
  ::closedir(d);
  return error == 0;
}

// Every spelling of `name` in a directory, in this order: `name` itself, its upper-case form,
// then any other spelling in byte order. Only those names are kept, so a huge directory costs
// no memory (and only names of the right length are upper-cased). False when the directory
// cannot be listed to its end.
bool spellings(int dir, std::string_view name, std::vector<std::string>& found) {
  const std::string upper = allcaps(name);
  const bool listed = for_each_name(dir, [&](std::string_view entry) {
    if (entry.size() == name.size() && allcaps(entry) == upper) found.emplace_back(entry);
  });
  const auto rank = [&](const std::string& s) { return s == name ? 0 : s == upper ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  return listed;
}

std::timespec modified(const struct stat& st) {
#ifdef __APPLE__
  return st.st_mtimespec;
#else
  return st.st_mtim;
#endif
}

bool newer(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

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

Candidate candidate(const Dir& dir, const std::string& name, int links) {
  Candidate c;
  const Located l = locate(dir, name, links);
  c.time = modified(l.st);
  if (l.state == Located::kUntrusted) c.left_out = true;
  if (l.state != Located::kFound || !S_ISREG(l.st.st_mode)) return c;
  // Non-blocking, so a FIFO put there meanwhile cannot hang the run; never through a link put
  // there after the look-up. Every check below is made on what was opened.
  Fd fd(::openat(l.dir.fd.get(), l.base.c_str(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (!fd.ok() || !stat_of(fd.get(), st) || !S_ISREG(st.st_mode)) {
    c.error = !fd.ok() ? errno : 0;
    return c;
  }
  // In a shared directory, a second link to a file may be anyone's way to another file.
  if (!l.dir.is_private() && st.st_nlink > 1) c.left_out = true;
  if (l.dir.foreign(st)) c.left_out = true;
  if (c.left_out) return c;
  // Whoever could have chosen what answers to the name must be able to reach and read it
  // themselves: a file of root's renamed into place is not read for them, nor one in a private
  // directory of root's swapped in.
  if (!l.dir.writers_could_read(st)) {
    c.unreadable = true;
    return c;
  }
  c.time = modified(st);
  c.fd = std::move(fd);
  return c;
}

// Holds every asynchronous signal that can be held while temporary files exist (a dropped
// carrier sends SIGHUP). One that arrives meanwhile takes its action when they are released.
// Faults of the program itself cannot be held.
class SignalHold {
 public:
  SignalHold() = default;
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  ~SignalHold() {
    if (held_) ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  void hold() {
    if (held_) return;
    sigset_t set;
    sigfillset(&set);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&set, sig);
#ifdef SIGTRAP
    sigdelset(&set, SIGTRAP);
#endif
#ifdef SIGSYS
    sigdelset(&set, SIGSYS);
#endif
    held_ = ::sigprocmask(SIG_BLOCK, &set, &previous_) == 0;
  }

 private:
  bool held_ = false;
  sigset_t previous_{};
};

// A name no other file has: the target's name behind a dot, and six random characters.
std::string temporary_name(std::string_view base) {
  static std::uint64_t state = 0;
  if (state == 0) {
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
            static_cast<std::uint64_t>(now.tv_nsec) ^
            (static_cast<std::uint64_t>(::getpid()) << 42) ^ 1;
  }
  std::string name = ".";
  name += base;
  name += '.';
  name +=
      random_letters(state, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 6);
  return name;
}

Fd create_temporary(int dir, std::string_view base, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = temporary_name(base);
    const int fd =
        ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return Fd(fd);
    if (errno != EEXIST) break;
  }
  temp.clear();
  return Fd();
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Whether the running user may write a file of this owner and mode, as the mode bits say. Root
// may write any file.
bool may_write(const struct stat& st) {
  const uid_t uid = ::geteuid();
  if (uid == 0) return true;
  if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
  bool member = st.st_gid == ::getegid();
  if (!member) {
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
    const int got = groups.empty() ? 0 : ::getgroups(count, groups.data());
    member = got > 0 &&
             std::find(groups.begin(), groups.begin() + got, st.st_gid) != groups.begin() + got;
  }
  return (st.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

// One spelling of an output file, checked and ready to be replaced.
struct Replacement {
  std::string shown;  // the spelling as messages name it
  Located target;
  std::string temp;  // the temporary file beside the target, once created
  int error = 0;     // why it could not be written
};

// Checks where the spelling `name` of `dir` leads and whether it may be replaced there.
bool plan_replacement(const Dir& dir, const std::string& name, int links, Located& target) {
  target = locate(dir, name, links);
  if (target.state == Located::kMissing) return true;
  // A file the user could not open for writing is not replaced behind its back.
  return target.state == Located::kFound && S_ISREG(target.st.st_mode) && may_write(target.st);
}

// Whether an old file may lend its owner, group and mode to the new one: always in a private
// directory. In a shared one only a door's own directory, written by neither group nor others,
// and its owner's file of one link: a file with more links, or any file in a sticky or
// group-writable directory, may be a link to someone else's file made there.
bool lends(const Located& target) {
  if (target.state != Located::kFound) return false;
  if (target.dir.is_private()) return true;
  return (target.dir.st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         target.st.st_uid == target.dir.st.st_uid && target.st.st_nlink == 1;
}

// Writes the temporary file of one replacement: where the old file lends them, its permission
// bits (never set-user-ID, set-group-ID or sticky) and, as root, its owner and group, so a door
// running as that user can still read it; else the mode of a new file.
ReplaceStatus write_temporary(Replacement& r, std::string_view content) {
  const int dir = r.target.dir.fd.get();
  Fd fd = create_temporary(dir, r.target.base, r.temp);
  if (!fd.ok()) {
    r.error = errno;
    return ReplaceStatus::kOpenFailed;
  }
  const bool exists = lends(r.target);
  const mode_t mode = exists ? r.target.st.st_mode & 0777 : new_file_mode();
  bool ok = true;
  if (exists && ::geteuid() == 0)
    ok = ::fchown(fd.get(), r.target.st.st_uid, r.target.st.st_gid) == 0;
  ok = ok && ::fchmod(fd.get(), mode) == 0 && write_all(fd.get(), content);
  if (!ok) r.error = errno;
  if (::close(fd.release()) != 0 && ok) {
    r.error = errno;
    ok = false;
  }
  return ok ? ReplaceStatus::kOk : ReplaceStatus::kWriteFailed;
}

void remove_temporaries(std::vector<Replacement>& plan) {
  for (Replacement& r : plan) {
    if (!r.temp.empty()) ::unlinkat(r.target.dir.fd.get(), r.temp.c_str(), 0);
    r.temp.clear();
  }
}
}  // namespace

void init_process() {
  // A closed pipe or a full file-size limit makes the write fail; the failure is reported.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // Occupy the slot so no file opened later becomes standard output by accident.
      ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (fd == 1) stdout_closed = true;
    }
  }
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool write_stdout(std::string_view bytes) {
  return !stdout_closed && write_all(1, bytes);
}
bool write_stderr(std::string_view bytes) {
  return write_all(2, bytes);
}
bool stderr_is_terminal() {
  return ::isatty(2) == 1;
}

void write_screen(ScreenAttr attr, std::string_view text, bool colour) {
  if (!colour) {
    write_all(2, text);
    return;
  }
  std::string out = screen_sgr(attr);
  out += text;
  out += kSgrReset;
  write_all(2, out);
}

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> terminal_type() {
  return get_env(env::kTerm);
}

std::optional<std::string> drop_file_text(std::string utf8) {
  return utf8;  // the bytes as given
}

unsigned drop_file_code_page() {
  return 0;  // bytes as given: no code page to lack a character
}

Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::int64_t now_seconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::pair<std::string, std::string> split_file_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(slash == 0 ? std::string_view("/") : path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

std::string_view serial_connection() {
  return "serial";
}

// Case matters on these file systems: directories are used exactly as given.
std::string prepare_directory(std::string dir) {
  return dir;
}

std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool path_exists(std::string_view path) {
  struct stat st;
  return ::lstat(std::string(path).c_str(), &st) == 0;
}

std::string_view manual_hint() {
  return "man chainconv";
}

std::string_view text_line_end() {
  return "\n";
}

bool slash_arguments_may_be_paths() {
  return true;
}

InputOpen open_drop_file(std::string_view dir, std::string_view name) {
  InputOpen result{std::nullopt, join_path(dir, name), false, {}};
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  std::vector<std::string> names;
  // Nothing is read from a directory that could not be listed in full: a spelling may be missed.
  // A directory that does not exist holds no spelling of the name.
  if (!d) {
    result.missing = errno == ENOENT;
    result.reason = std::strerror(errno);
    return result;
  }
  if (!spellings(d->fd.get(), name, names)) return result;
  if (names.empty()) {
    result.missing = true;
    result.reason = std::strerror(ENOENT);
    return result;
  }

  // The most recently modified spelling, judged by what each name finally leads to; on equal
  // times the earlier spelling in the list wins. A name the trust rules exclude takes no part.
  std::optional<std::size_t> best;
  Candidate chosen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Candidate c = candidate(*d, names[i], links);
    if (c.left_out) continue;
    // A spelling that takes part in the choice and that its writers could not read refuses the
    // run: it may have been put there to be chosen, or to hide another.
    if (c.unreadable) {
      result.path = join_path(dir, names[i]);
      return result;
    }
    if (!best || newer(c.time, chosen.time)) {
      best = i;
      chosen = std::move(c);
    }
  }
  if (!best) return result;
  result.path = join_path(dir, names[*best]);
  if (chosen.fd.ok()) result.file.emplace(chosen.fd.release());
  if (chosen.error != 0) result.reason = std::strerror(chosen.error);
  return result;
}

LogResult append_log(std::string_view path, std::string_view line) {
  LogResult result;
  const auto [dir, name] = split_file_path(path);
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  if (!d || name.empty()) {
    result.reason = std::strerror(name.empty() ? ENOENT : errno);
    return result;
  }
  const Located l = locate(*d, name, links);
  // Appending writes through whatever the name leads to: a file of root's renamed to the log's
  // name would get the line. Only where nobody else can change the names is that ruled out.
  if (l.state == Located::kUntrusted || !l.dir.is_private()) {
    result.reason = kSharedLogReason;
    return result;
  }
  // A directory or another kind of file there, or a name that could not be looked at.
  if (l.state != Located::kMissing && (l.state != Located::kFound || !S_ISREG(l.st.st_mode))) {
    const bool directory = l.state == Located::kFound && S_ISDIR(l.st.st_mode);
    result.reason = std::strerror(l.state != Located::kFound ? EIO : directory ? EISDIR : EINVAL);
    return result;
  }
  const int flags = l.state == Located::kMissing ? O_CREAT | O_EXCL : O_NONBLOCK | O_NOCTTY;
  Fd fd(::openat(l.dir.fd.get(), l.base.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | flags,
                 0600));
  struct stat st {};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) {
    result.reason = std::strerror(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.reason = std::strerror(EINVAL);
    return result;
  }
  // A line cut short before (a full disk) is ended first, so this one starts a line of its own.
  std::string text;
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd.get(), &last, 1, st.st_size - 1) != 1) last = '\n';
  if (last != '\n') text = "\n";
  text += line;
  // One write, so that runs appending at once never interleave within a line.
  ssize_t n = 0;
  do {
    n = ::write(fd.get(), text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(text.size())) {
    result.reason = std::strerror(n < 0 ? errno : ENOSPC);
    return result;
  }
  result.ok = true;
  return result;
}

InputOpen open_trusted_file(std::string_view dir, std::string_view name) {
  InputOpen result{std::nullopt, join_path(dir, name), false, {}};
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  if (!d) {
    result.reason = std::strerror(errno);
    return result;
  }
  const Located l = locate(*d, std::string(name), links);
  if (l.state == Located::kMissing) {
    result.missing = true;
    result.reason = std::strerror(ENOENT);
    return result;
  }
  if (l.state == Located::kUntrusted || (l.state == Located::kFound && !l.dir.is_private())) {
    result.untrusted = true;
    return result;
  }
  if (l.state != Located::kFound || !S_ISREG(l.st.st_mode)) return result;
  Fd fd(::openat(l.dir.fd.get(), l.base.c_str(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (!fd.ok() || !stat_of(fd.get(), st) || !S_ISREG(st.st_mode)) {
    if (!fd.ok()) result.reason = std::strerror(errno);
    return result;
  }
  if (!owned_by_us(st.st_uid) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_nlink != 1) {
    result.untrusted = true;
    return result;
  }
  result.file.emplace(fd.release());
  return result;
}

std::string local_time_iso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[40];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return {};
  std::string out(text);
  // "+0100" as ISO 8601 writes it in full: "+01:00".
  if (out.size() >= 5) out.insert(out.size() - 2, ":");
  return out;
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

long InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

ReplaceResult write_drop_file(std::string_view dir, std::string_view name,
                              std::string_view content) {
  ReplaceResult result{ReplaceStatus::kOpenFailed, join_path(dir, name), {}};
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  if (!d) {
    result.reason = std::strerror(errno);
    return result;
  }
  // The name itself first, then every other spelling, so that no door finds a stale copy. A
  // directory that cannot be listed in full may hide one: nothing is replaced then.
  std::vector<std::string> names;
  if (!spellings(d->fd.get(), name, names)) {
    result.status = ReplaceStatus::kWriteFailed;
    return result;
  }
  if (names.empty() || names.front() != name) names.insert(names.begin(), std::string(name));

  // Every spelling is checked before any is replaced, so a refusal replaces nothing.
  std::vector<Replacement> plan(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    plan[i].shown = join_path(dir, names[i]);
    if (!plan_replacement(*d, names[i], links, plan[i].target)) {
      result.path = plan[i].shown;
      // A directory, or a file the user may not write; a name the trust rules refuse has no
      // reason of the system's.
      const Located& t = plan[i].target;
      if (t.state == Located::kFound && S_ISDIR(t.st.st_mode))
        result.reason = std::strerror(EISDIR);
      if (t.state == Located::kFound && S_ISREG(t.st.st_mode))
        result.reason = std::strerror(EACCES);
      return result;
    }
  }
  // Then every temporary file is written, and only then put in place.
  SignalHold hold;
  hold.hold();
  for (Replacement& r : plan) {
    result.status = write_temporary(r, content);
    if (result.status != ReplaceStatus::kOk) {
      result.path = r.shown;
      if (r.error != 0) result.reason = std::strerror(r.error);
      remove_temporaries(plan);
      return result;
    }
  }
  for (Replacement& r : plan) {
    const int at = r.target.dir.fd.get();
    if (::renameat(at, r.temp.c_str(), at, r.target.base.c_str()) != 0) {
      result.status = ReplaceStatus::kWriteFailed;
      result.path = r.shown;
      result.reason = std::strerror(errno);
      remove_temporaries(plan);
      return result;
    }
    r.temp.clear();
  }
  result.path = plan.front().shown;
  result.status = ReplaceStatus::kOk;
  return result;
}

}  // namespace doorutil::platform
