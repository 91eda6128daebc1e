// The trust rules on POSIX, read whole here: a directory's writers and what is above it, the
// walk of /I and /O, where a name leads, and the rules for reading, the log, a layout file and
// lending an old output's owner and mode.
#include "doorutil/trust_posix.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorutil/access_list.h"
#include "doorutil/text.h"

namespace doorutil::platform::posix {
namespace {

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

// Only the user running the program and root can add, remove or rename the names of a directory
// of this owner and mode, as far as the directory itself decides it.
bool private_itself(const struct stat& dir) {
  return owned_by_us(dir.st_uid) && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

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

}  // namespace

bool owned_by_us(uid_t uid) {
  return uid == ::geteuid() || uid == 0;
}

bool stat_of(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0) return false;
  st.st_mode = (st.st_mode & ~static_cast<mode_t>(0777)) | access_mode(fd, st.st_mode & 0777);
  return true;
}

void Writers::add(const struct stat& dir) {
  if (private_itself(dir)) return;
  if ((dir.st_mode & S_IWOTH) != 0) others = true;
  if ((dir.st_mode & S_IWGRP) != 0) groups.push_back(dir.st_gid);
  if (!owned_by_us(dir.st_uid)) owners.push_back(dir.st_uid);
}

void Writers::add(const Writers& w) {
  others = others || w.others;
  groups.insert(groups.end(), w.groups.begin(), w.groups.end());
  owners.insert(owners.end(), w.owners.begin(), w.owners.end());
}

bool Writers::could(const struct stat& object, mode_t other_bit) const {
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

void Above::descend(const struct stat& parent, const struct stat& child) {
  add_parent(writers, parent, child);
  if (!writers.any()) return;
  if (reach.empty()) reach.push_back(parent);
  reach.push_back(child);
}

bool Dir::is_private() const {
  return private_itself(st) && !above.writers.any();
}

Writers Dir::writers() const {
  Writers w = above.writers;
  w.add(st);
  return w;
}

bool Dir::writers_could_read(const struct stat& file) const {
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

bool Dir::foreign(const struct stat& name) const {
  return !is_private() && (st.st_mode & kStickyBit) != 0 && name.st_uid != ::geteuid() &&
         name.st_uid != st.st_uid && name.st_uid != 0;
}

namespace {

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

}  // namespace

std::optional<Dir> open_path(std::string_view path, int& links) {
  return walk(path.starts_with('/') ? std::nullopt : current_dir(), path, links);
}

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

Fd open_as_program(const Located& l, bool& untrusted, int& error) {
  untrusted = l.state == Located::kUntrusted || (l.state == Located::kFound && !l.dir.is_private());
  if (untrusted || l.state != Located::kFound || !S_ISREG(l.st.st_mode)) return Fd();
  Fd fd(::openat(l.dir.fd.get(), l.base.c_str(),
                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (!fd.ok() || !stat_of(fd.get(), st) || !S_ISREG(st.st_mode)) {
    error = !fd.ok() ? errno : 0;
    return Fd();
  }
  if (!owned_by_us(st.st_uid) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_nlink != 1) {
    untrusted = true;
    return Fd();
  }
  return fd;
}

// Appending writes through whatever the name leads to: a file of root's renamed to the log's
// name would get the line. Only where nobody else can change the names is that ruled out.
bool may_append(const Located& l) {
  return l.state != Located::kUntrusted && l.dir.is_private();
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

}  // namespace doorutil::platform::posix
