#include "base/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The descriptor of this process that a name such as /dev/stdout, /dev/fd/3 or
// /proc/self/fd/1 stands for, or -1. Such a stream may lead to a regular file (a redirection);
// replacing that file would cut it off from the shell that opened it, and opening it anew
// would start a second write position at its beginning.
int OpenStreamDescriptor(const std::string& path) {
  const std::string ownFolder = "/proc/" + std::to_string(getpid()) + "/fd";
  std::string p = path;
  for (int hop = 0; hop < 8; ++hop) {
    const std::string folder = ParentOf(p), name = NameOf(p);
    if ((folder == "/dev/fd" || folder == "/proc/self/fd" || folder == ownFolder) && IsNumber(name) && name.size() < 9)
      return std::stoi(name);
    char link[PATH_MAX];
    const ssize_t length = readlink(p.c_str(), link, sizeof link - 1);
    if (length <= 0) return -1;
    const std::string next(link, std::size_t(length));
    p = next[0] == '/' ? next : folder + "/" + next;
  }
  return -1;
}

// Runs the body and counts the write as done only once the stream is flushed and closed
// without error: a full disk often shows only at the last buffer.
// errno is left at the first error's value.
bool WriteAndClose(std::FILE* out, const std::function<bool(std::FILE*)>& body, bool sync) {
  errno = 0;
  bool ok = false;
  try {
    ok = body(out);
  } catch (...) {
    std::fclose(out);
    throw;
  }
  ok = ok && std::fflush(out) == 0 && !std::ferror(out);
  if (ok && sync) ok = fsync(fileno(out)) == 0;
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(out) != 0 && ok) ok = false, error = errno;
  errno = error;
  return ok;
}

// Removes a temporary file without losing the errno of the failure that made it useless.
void Discard(const std::string& temporary) {
  const int error = errno;
  unlink(temporary.c_str());
  errno = error;
}

// Our own stream is written through its descriptor, after what was printed to it already.
WriteOutcome WriteInPlace(const std::string& path, int stream, const std::function<bool(std::FILE*)>& body) {
  if (stream == fileno(stdout)) std::fflush(stdout);
  const int fd = stream >= 0 ? fcntl(stream, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return WriteOutcome::NotOpened;
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
    return WriteOutcome::NotOpened;
  }
  return WriteAndClose(out, body, false) ? WriteOutcome::Written : WriteOutcome::NotWritten;
}

// The temporary files open at this moment, for RemoveTemporaryFilesNow. A signal may arrive
// at any point, so a slot is claimed, filled and only then marked live, and the handler reads
// nothing but live slots; each has room for any path the system accepts.
struct TemporarySlot {
  enum : int { Free, Filling, Live };
  std::atomic<int> State{Free};
  char Path[PATH_MAX + 1];
};
TemporarySlot TemporarySlots[16];

// The slot that now holds `path`, or -1 when every slot is taken (the file is then only not
// removed by a signal).
int RegisterTemporary(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  for (int i = 0; i < int(std::size(TemporarySlots)); ++i) {
    TemporarySlot& slot = TemporarySlots[i];
    int expected = TemporarySlot::Free;
    if (!slot.State.compare_exchange_strong(expected, TemporarySlot::Filling)) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.State.store(TemporarySlot::Live, std::memory_order_release);
    return i;
  }
  return -1;
}

void UnregisterTemporary(int slot) {
  if (slot >= 0) TemporarySlots[slot].State.store(TemporarySlot::Free, std::memory_order_release);
}

// The first bytes of a name, at most `limit`, cut where no character of UTF-8 is split.
std::string NameStart(const std::string& name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// A new name beside the target, created exclusively so no other file is ever opened. It is a
// fixed prefix, the process and a counter, then the start of the target's name so a user who
// sees one knows what it was for: short enough beside every legal name (255 bytes at most).
int CreateTemporary(const std::string& target, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = ParentOf(target) + "/.tvx" + std::to_string(getpid()) + ".";
  const std::string name = NameStart(NameOf(target), 64);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + std::to_string(counter++) + "." + name;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Where a chain of links given as an output ends: the first name on it that is no link, which
// may not exist yet. A link's relative target is taken from the link's own folder. Nothing, with
// errno ELOOP, for a chain that goes round or runs on without end.
std::optional<std::string> FollowLinks(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char link[PATH_MAX];
    const ssize_t length = readlink(p.c_str(), link, sizeof link);
    if (length <= 0 || std::size_t(length) >= sizeof link) return p;
    const std::string next(link, std::size_t(length));
    p = next[0] == '/' ? next : ParentOf(p) + "/" + next;
  }
  errno = ELOOP;
  return std::nullopt;
}

}  // namespace

WriteOutcome WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& body) {
  // One of our own streams, by whatever name: written through its descriptor, which fails
  // when it is closed. Its name is never replaced by a file.
  if (const int stream = OpenStreamDescriptor(path); stream >= 0) return WriteInPlace(path, stream, body);
  // Through links the file they lead to is written, and every link stays.
  const std::optional<std::string> followed = FollowLinks(path);
  if (!followed) return WriteOutcome::NotOpened;
  const std::string& target = *followed;
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  // A directory takes the rename route too: the rename fails, and the directory stays.
  if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) return WriteInPlace(target, -1, body);

  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return WriteOutcome::NotOpened;
  const int slot = RegisterTemporary(temporary);
  const auto discard = [&temporary, slot] {
    Discard(temporary);
    UnregisterTemporary(slot);
  };
  if (exists && S_ISREG(existing.st_mode)) fchmod(fd, existing.st_mode & 07777);
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    close(fd);
    discard();
    return WriteOutcome::NotOpened;
  }
  bool ok = false;
  try {
    ok = WriteAndClose(out, body, true);
  } catch (...) {
    discard();
    throw;
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) {
    UnregisterTemporary(slot);
    return WriteOutcome::Written;
  }
  discard();
  return WriteOutcome::NotWritten;
}

void RemoveTemporaryFilesNow() noexcept {
  for (TemporarySlot& slot : TemporarySlots)
    if (slot.State.load(std::memory_order_acquire) == TemporarySlot::Live) unlink(slot.Path);
}

WriteOutcome WriteFileSafely(const std::string& path, std::string_view bytes) {
  return WriteFileSafely(path, [bytes](std::FILE* out) {
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  });
}
