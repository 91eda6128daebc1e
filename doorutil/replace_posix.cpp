// Replacing a drop file on POSIX: every spelling of its name checked first, a temporary file
// written beside each, and each renamed over the old one, with interruptions held meanwhile.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/platform.h"
#include "doorutil/text.h"
#include "doorutil/trust_posix.h"

namespace doorutil::platform {
namespace {

using posix::Dir;
using posix::Fd;
using posix::locate;
using posix::Located;
using posix::open_path;
using posix::write_all;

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
  if (!posix::spellings(d->fd.get(), name, names)) {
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
